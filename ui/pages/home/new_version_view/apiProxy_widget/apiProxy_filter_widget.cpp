/*
 * Lays out the extraction-link form and connects it in both directions. What the user types, picks
 * or clicks goes to the API-link part; what the form shows comes from the search view model's text
 * controllers and its data type index, so the widget keeps no form values of its own. Each build
 * method returns one row, which addRow puts beside its label in the grid. Translated texts are set
 * in retranslate alone, which therefore has to run after all rows and the tip exist.
 */
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_filter_widget.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/location_field.h"

namespace kiv::ui {
namespace {

constexpr int kPortFieldWidth = 110;
// Serves the engine's port field too, not just the line count.
constexpr int kCountFieldWidth = 90;

QPushButton* button(const QString& name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

ApiProxyFilterWidget::ApiProxyFilterWidget(const RootPageChrome& chrome, ApiLinkPart& apiLink,
                                           HomeSearchViewModel& search, RootMenusPart& menus,
                                           QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      apiLink_(apiLink),
      search_(search),
      fields_(search, menus, chrome, QStringLiteral("Api"),
              [&apiLink](LocationLevel level, const QString& now) {
                // The capture refers to the part itself and not to the constructor's parameter, so
                // the callback stays valid after construction for as long as the part lives.
                apiLink.editApiLocation(level, now);
              }) {
  setObjectName(QStringLiteral("ApiProxyFilterWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(13, 13, 13, 10);
  layout->setSpacing(10);
  // Must exist before the first addRow, which writes into it. It joins the outer layout only once
  // it is filled.
  grid_ = new QGridLayout();
  grid_->setHorizontalSpacing(8);
  grid_->setVerticalSpacing(10);
  grid_->setColumnMinimumWidth(0, kLabelWidth);
  grid_->setColumnStretch(1, 1);
  addRow(0, locationsLabel_, buildLocationRow());
  addRow(1, otherInfoLabel_, buildOtherInfoRow());
  addRow(2, portRangeLabel_, buildPortRow());
  addRow(3, dataTypeLabel_, buildDataTypeRow());
  addRow(4, websiteLabel_, buildLinkRow());
  layout->addLayout(grid_);
  tipLabel_ = makeLabel(QStringLiteral("ApiTip"), this);
  tipLabel_->setWordWrap(true);
  layout->addWidget(tipLabel_);
  // Last, because it dereferences labels, fields and buttons that the row builders and the lines
  // above create.
  retranslate();
}

// The label is taken by reference to the pointer, so the new QLabel ends up in the caller's
// member, where retranslate finds it. The contents arrive already built, because arguments are
// evaluated before the call.
void ApiProxyFilterWidget::addRow(int row, QLabel*& label, QWidget* contents) {
  label = makeLabel(QStringLiteral("ApiRowLabel"), this);
  grid_->addWidget(label, row, 0);
  grid_->addWidget(contents, row, 1);
}

QWidget* ApiProxyFilterWidget::buildLocationRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  fields_.addTo(layout, search_.apiPicker,
                {LocationLevel::Country, LocationLevel::State, LocationLevel::City}, row);
  layout->addStretch(1);
  return row;
}

QWidget* ApiProxyFilterWidget::buildOtherInfoRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  // Uses the same picker as the location row: the five levels form one selection that is merely
  // split over two rows.
  fields_.addTo(layout, search_.apiPicker, {LocationLevel::Isp, LocationLevel::Postal}, row);
  clearButton_ = clearFiltersButton(QStringLiteral("ApiClearFiltersButton"), chrome_.isDark(), row);
  connect(clearButton_, &QToolButton::clicked, this, [this] { apiLink_.clearApiFilters(); });
  layout->addWidget(clearButton_);
  layout->addStretch(1);
  return row;
}

// Of the three fields in this row, the start port and the line count send their edits on; the
// engine's port is display only.
QWidget* ApiProxyFilterWidget::buildPortRow() {
  HomeSearchViewModel& s = search_;
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  startPortField_ = makeNumberField(QStringLiteral("ApiStartPortField"), s.apiStartPortController,
                                    kPortFieldWidth, row);
  // textEdited fires for the user's typing and not for setText, so a text written by the program
  // does not come back as an edit.
  connect(startPortField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { apiLink_.editApiStartPort(text); });
  extractNumLabel_ = makeLabel(QStringLiteral("ApiInlineLabel"), row);
  extractNumField_ = makeNumberField(QStringLiteral("ApiExtractNumField"),
                                     s.apiExtractNumController, kCountFieldWidth, row);
  connect(extractNumField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { apiLink_.editApiExtractNum(text); });
  auto* limit = makeLabel(QStringLiteral("ApiExtractLimit"), row);
  // Reads the same in each language, so it is set once here and left out of retranslate.
  limit->setText(QStringLiteral("<=1000"));
  apiPortLabel_ = makeLabel(QStringLiteral("ApiInlineLabel"), row);
  apiPortField_ =
      makeNumberField(QStringLiteral("ApiPortField"), s.apiPortController, kCountFieldWidth, row);
  // Disabled, hence no edit handler: the field just shows what its controller holds.
  apiPortField_->setEnabled(false);

  layout->addWidget(startPortField_);
  layout->addSpacing(8);
  layout->addWidget(extractNumLabel_);
  layout->addWidget(extractNumField_);
  layout->addWidget(limit);
  layout->addSpacing(8);
  layout->addWidget(apiPortLabel_);
  layout->addWidget(apiPortField_);
  layout->addStretch(1);
  return row;
}

QWidget* ApiProxyFilterWidget::buildDataTypeRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  // Replaces the spacing from filterRowLayout, to set the two choices clearly apart.
  layout->setSpacing(24);
  txtRadio_ = new QRadioButton(QStringLiteral("TXT"), row);
  txtRadio_->setObjectName(QStringLiteral("ApiTxtRadio"));
  jsonRadio_ = new QRadioButton(QStringLiteral("JSON"), row);
  jsonRadio_->setObjectName(QStringLiteral("ApiJsonRadio"));
  for (QRadioButton* radio : {txtRadio_, jsonRadio_}) {
    radio->setCursor(Qt::PointingHandCursor);
    layout->addWidget(radio);
  }
  layout->addStretch(1);
  // Type 1 is TXT and 2 is JSON, as in the binding below. clicked, unlike toggled, is not emitted
  // by setChecked, so the binding cannot trigger another choice.
  connect(txtRadio_, &QRadioButton::clicked, this, [this] { apiLink_.chooseApiDataType(1); });
  connect(jsonRadio_, &QRadioButton::clicked, this, [this] { apiLink_.chooseApiDataType(2); });
  QProperty<int>& index = search_.dataTypeIndex;
  // Sets the buttons from the index, whoever changed it. Radio buttons with one parent exclude
  // each other, and Qt ignores unchecking the checked one. Going from 1 to 2, the first call
  // therefore has no effect and the second moves the mark to JSON; going from 2 to 1, the first
  // call does it all.
  bindCall(
      row,
      [this, &index] {
        txtRadio_->setChecked(index.value() == 1);
        jsonRadio_->setChecked(index.value() == 2);
      },
      index);
  return row;
}

QWidget* ApiProxyFilterWidget::buildLinkRow() {
  auto* row = new QWidget(this);
  auto* layout = filterRowLayout(row);
  linkField_ = new QLineEdit(row);
  linkField_->setObjectName(QStringLiteral("ApiLinkField"));
  // The link is composed by the API-link part. Read-only still lets the user select and copy it,
  // which a disabled field would not.
  linkField_->setReadOnly(true);
  bindText(linkField_, search_.apiLinkController);
  // A long link is read from its start.
  connect(&search_.apiLinkController, &TextEditingController::textChanged, linkField_,
          [this] { linkField_->setCursorPosition(0); });
  // The handler above runs on later changes only; a link that is already in the controller needs
  // the same step once.
  linkField_->setCursorPosition(0);
  generateButton_ = button(QStringLiteral("GenerateLinkButton"), row);
  // Sets Generate apart from Copy and Open for the style sheet.
  setStyleFlag(generateButton_, "primary", true);
  copyButton_ = button(QStringLiteral("CopyLinkButton"), row);
  openButton_ = button(QStringLiteral("OpenLinkButton"), row);
  connect(generateButton_, &QPushButton::clicked, this, [this] { apiLink_.generateApiLink(); });
  connect(copyButton_, &QPushButton::clicked, this, [this] { apiLink_.copyApiLink(); });
  connect(openButton_, &QPushButton::clicked, this, [this] { apiLink_.openApiLink(); });
  // The link takes all the width that the buttons leave.
  layout->addWidget(linkField_, 1);
  layout->addWidget(generateButton_);
  layout->addWidget(copyButton_);
  layout->addWidget(openButton_);
  return row;
}

// Binds the field to its controller for display. Sending edits on is left to the caller, since not
// every number field accepts them.
QLineEdit* ApiProxyFilterWidget::makeNumberField(const QString& name, TextEditingController& text,
                                                 int width, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setFixedWidth(width);
  bindText(field, text);
  return field;
}

QLabel* ApiProxyFilterWidget::makeLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

// Qt sends LanguageChange when a translator is installed or removed; the texts were set as plain
// strings, so they must be looked up again.
void ApiProxyFilterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void ApiProxyFilterWidget::retranslate() {
  locationsLabel_->setText(trKey("Locations:"));
  otherInfoLabel_->setText(trKey("Other Info:"));
  portRangeLabel_->setText(trKey("Port Range:"));
  dataTypeLabel_->setText(trKey("Data Type:"));
  websiteLabel_->setText(trKey("Website:"));
  extractNumLabel_->setText(trKey("Extract Number:"));
  apiPortLabel_->setText(trKey("API Port:"));
  // The placeholder shows only while a field is empty, so a number already entered is not
  // disturbed.
  for (QLineEdit* field : {startPortField_, extractNumField_, apiPortField_}) {
    field->setPlaceholderText(trKey("Enter"));
  }
  clearButton_->setText(trKey("Clearfilters"));
  generateButton_->setText(trKey("Generate Link"));
  copyButton_->setText(trKey("Copy Link"));
  openButton_->setText(trKey("Open Link"));
  tipLabel_->setText(
      trKey("Tip: In API mode, when the proxy IP is successfully obtained, the account IP "
            "balance will be deducted."));
}

}  // namespace kiv::ui
