/*
 * Shows the progress or result of a port check in a small overlay and asks the provider for its
 * messages when the tip opens. The text is derived from two properties of TodayListPart, and a
 * change of either one runs retranslate(), the same method a language change uses. The view keeps
 * no state of the check itself, so closing it merely informs DialogsPart.
 */
#include "pages/home/view/home_tip_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/view/overlay_title_bar.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"

namespace kiv::ui {

HomeTipView::HomeTipView(const RootPageChrome& chrome, DialogsPart& dialogs,
                         ProviderDataPart& providerData, TodayListPart& today, QWidget* parent)
    : TitledOverlay(
          QStringLiteral("HomeTipView"), kPanelSize, chrome.isDark(),
          [&dialogs] { dialogs.closePortCheckTip(); }, parent),
      chrome_(chrome),
      dialogs_(dialogs),
      providerData_(providerData),
      today_(today) {
  QVBoxLayout* layout = panelLayout();

  message_ = new QLabel(panel());
  message_->setObjectName(QStringLiteral("TipMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setContentsMargins(14, 0, 14, 0);
  layout->addWidget(message_, 1);

  okButton_ = new QPushButton(QStringLiteral("OK"), panel());
  okButton_->setObjectName(QStringLiteral("TipOkButton"));
  okButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(okButton_, "primary", true);
  // Takes the same path as the title bar's close icon, so both ways out leave the same state
  // behind.
  connect(okButton_, &QPushButton::clicked, this, [this] { dialogs_.closePortCheckTip(); });
  layout->addWidget(okButton_);

  // Both properties are listed because retranslate() reads both; leaving one out would keep a
  // stale message on screen when only that one changes.
  bindCall(
      message_, [this] { retranslate(); }, today_.isDetecting(), today_.detectResultText());
  // Each opening asks for the bulletins again, as the bulletin dialog does.
  bindCall(
      this,
      [this] {
        // The property changes on closing as well, so the check limits the request to openings.
        if (chrome_.isOpen(RootPageChrome::Overlay::PortCheckTip).value())
          providerData_.GetHomeMeeage();
      },
      chrome_.isOpen(RootPageChrome::Overlay::PortCheckTip));
}

void HomeTipView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  TitledOverlay::changeEvent(event);
}

// A running check wins over any earlier result. Once it has ended, an empty result stands for
// success and gets the translated success text, while a non-empty one is shown exactly as
// TodayListPart supplies it.
void HomeTipView::retranslate() {
  titleBar()->setTitle(trKey("Tips"));
  const QString result = today_.detectResultText().value();
  message_->setText(today_.isDetecting().value() ? trKey("Detecting, please wait...")
                    : result.isEmpty()           ? trKey("The network proxy is successfully used.")
                                                 : result);
}

}  // namespace kiv::ui
