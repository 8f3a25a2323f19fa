/*
 * Stacks the conditions block over a form for the first port, the number of ports and the switch
 * time. Each field is bound to its text in the settings view model, and what the user types goes
 * to AutoProxyPart, so this widget keeps no values of its own. The labels are created empty and
 * get their texts from retranslate, at the end of construction and at every language change.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_widget.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_filter_widget.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

// Between the conditions block and the port form.
constexpr int kDividerHeight = 13;
constexpr int kFormSpacing = 10;

}  // namespace

IspproxyAutoproxyWidget::IspproxyAutoproxyWidget(const RootPageChrome& chrome,
                                                 AutoProxyPart& autoProxy,
                                                 HomeSearchViewModel& search, RootMenusPart& menus,
                                                 HomeSettingViewModel& settings, QWidget* parent)
    : QWidget(parent), autoProxy_(autoProxy), settings_(settings) {
  setObjectName(QStringLiteral("IspproxyAutoproxyWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(11, 13, 11, 0);
  layout->setSpacing(0);
  filter_ = new IspproxyAutoproxyFilterWidget(chrome, autoProxy, search, menus, this);
  layout->addWidget(filter_);
  layout->addSpacing(kDividerHeight);
  layout->addWidget(buildPortForm());
  // The stretch takes up the spare height, so the block and the form stay at the top.
  layout->addStretch(1);
  // The drop-downs stand over the port form.
  filter_->raise();
  // Must follow buildPortForm, since it writes to the labels and fields made there.
  retranslate();
}

// The labels and fields are children of box, and the two row layouts pass to its layout through
// addLayout, so deleting box frees the whole form.
QWidget* IspproxyAutoproxyWidget::buildPortForm() {
  HomeSettingViewModel& form = settings_;
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("AutoProxyPortForm"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kFormSpacing);

  auto* rangeRow = new QHBoxLayout();
  rangeRow->setSpacing(kFormSpacing);
  beginLabel_ = new QLabel(box);
  beginField_ = makeNumberField(QStringLiteral("AutoBeginPortField"), kPortFieldWidth, box);
  // Any text may go in: the auto-proxy part turns what is not a port into 65535.
  bindText(beginField_, form.autoBeginPortController);
  // textEdited reports only the user's typing. Text set through setText does not send it, so a
  // value written by code does not come back to the part as an edit.
  connect(beginField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { autoProxy_.editAutoBeginPort(text); });
  countLabel_ = new QLabel(box);
  countField_ = makeNumberField(QStringLiteral("AutoPortNumField"), kPortFieldWidth, box);
  // The pattern has to match the whole text: "12" goes in and "12a" is refused. The star also lets
  // the field be empty, so the user can clear it before typing a new number. The validator sets no
  // upper limit.
  countField_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), countField_));
  bindText(countField_, form.autoPortNumController);
  connect(countField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { autoProxy_.editAutoPortNum(text); });
  rangeRow->addWidget(beginLabel_);
  rangeRow->addWidget(beginField_);
  rangeRow->addSpacing(kFormSpacing * 2);
  rangeRow->addWidget(countLabel_);
  rangeRow->addWidget(countField_);
  rangeRow->addStretch(1);
  layout->addLayout(rangeRow);

  auto* switchRow = new QHBoxLayout();
  switchRow->setSpacing(kFormSpacing);
  switchLabel_ = new QLabel(box);
  switchField_ = makeNumberField(QStringLiteral("AutoSwitchTimeField"), kSwitchFieldWidth, box);
  // Digits or nothing, as for the number of ports; a minus sign or a decimal point cannot be
  // typed, so the field takes whole minutes.
  switchField_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), switchField_));
  bindText(switchField_, form.autoSwitchTimeController);
  connect(switchField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { autoProxy_.editAutoSwitchTime(text); });
  // The unit is a fixed text, which is why it is a local label that retranslate does not touch.
  auto* minutes = new QLabel(QStringLiteral("(min)"), box);
  minutes->setObjectName(QStringLiteral("AutoSwitchUnit"));
  switchRow->addWidget(switchLabel_);
  switchRow->addWidget(switchField_);
  switchRow->addWidget(minutes);
  switchRow->addStretch(1);
  layout->addLayout(switchRow);

  tip_ = new QLabel(box);
  tip_->setObjectName(QStringLiteral("AutoProxyTip"));
  tip_->setWordWrap(true);
  // Aligned to the top, so when the height limit set in resizeEvent cuts a long tip, its first
  // lines are the ones that stay.
  tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(tip_);
  return box;
}

QLineEdit* IspproxyAutoproxyWidget::makeNumberField(const QString& name, int width,
                                                    QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setFixedWidth(width);
  return field;
}

// Two lines of the tip at most, in whatever font the theme gave it.
void IspproxyAutoproxyWidget::resizeEvent(QResizeEvent* event) {
  // With a line spacing of 16 pixels the limit is 32, and a tip that wraps to a third line is cut
  // there.
  tip_->setMaximumHeight(tip_->fontMetrics().lineSpacing() * 2);
  QWidget::resizeEvent(event);
}

void IspproxyAutoproxyWidget::changeEvent(QEvent* event) {
  // The texts were copied into the widgets as plain strings, so they stay in the old language
  // until they are set again.
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void IspproxyAutoproxyWidget::retranslate() {
  beginLabel_->setText(trKey("Begin Port:"));
  countLabel_->setText(trKey("Port Num:"));
  switchLabel_->setText(trKey("Autoswitchtime"));
  for (QLineEdit* field : {beginField_, countField_, switchField_}) {
    field->setPlaceholderText(trKey("Enter"));
  }
  tip_->setText(trKey("Tip"));
}

}  // namespace kiv::ui
