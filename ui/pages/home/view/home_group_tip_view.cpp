/*
 * Fills the inherited confirm overlay with a count line and a question, and forwards its buttons
 * to the batch-binding part. The handlers here do not hide the overlay; confirming and closing are
 * both left to that part. The count line follows bound properties, and each showing also makes a
 * call to the provider data part.
 */
#include "pages/home/view/home_group_tip_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "widget/bindings.h"

namespace kiv::ui {

HomeGroupTipView::HomeGroupTipView(const RootPageChrome& chrome, AccountPart& account,
                                   BatchBindingPart& batchBinding, ProviderDataPart& providerData,
                                   QWidget* parent)
    : TipsConfirmOverlay(QStringLiteral("HomeGroupTipView"), kPanelSize, chrome, parent),
      account_(account),
      batchBinding_(batchBinding),
      providerData_(providerData) {
  countLine_ = new QLabel(panel());
  countLine_->setObjectName(QStringLiteral("BatchCountLine"));
  question_ = new QLabel(panel());
  question_->setObjectName(QStringLiteral("BatchQuestion"));
  for (QLabel* line : {countLine_, question_}) {
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
  }
  // The equal stretches above and below centre the two lines vertically in the panel body.
  body()->addStretch(1);
  body()->addWidget(countLine_);
  body()->addWidget(question_);
  body()->addStretch(1);

  connect(confirmButton(), &QPushButton::clicked, this,
          [this] { batchBinding_.confirmBatchBind(); });
  // The two controls are different button classes, so both are cast to their common base to fit in
  // one list.
  for (QAbstractButton* close : {static_cast<QAbstractButton*>(cancelButton()),
                                 static_cast<QAbstractButton*>(closeIcon())}) {
    connect(close, &QAbstractButton::clicked, this, [this] { batchBinding_.closeBatchBindTip(); });
  }
  // The line is computed by a method, so the properties that should refresh it are listed by hand;
  // another input to that text would have to be added here.
  bindCall(
      countLine_, [this] { countLine_->setText(batchBinding_.batchBindCountLine()); },
      account_.isIpBilling(), batchBinding_.batchBindCountText());
  retranslate();
}

// This runs at every showing, not just the first, so the request is repeated each time the tip
// opens.
void HomeGroupTipView::showEvent(QShowEvent* event) {
  TipsConfirmOverlay::showEvent(event);
  providerData_.GetHomeMeeage();
}

void HomeGroupTipView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  TipsConfirmOverlay::changeEvent(event);
}

// The count line is set here as well because a language change alters neither of the properties it
// is bound to, and the old wording would remain.
void HomeGroupTipView::retranslate() {
  countLine_->setText(batchBinding_.batchBindCountLine());
  question_->setText(trKey("Do you want to continue?"));
}

}  // namespace kiv::ui
