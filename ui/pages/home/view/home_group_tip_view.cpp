#include "pages/home/view/home_group_tip_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_data_part.h"
#include "widget/bindings.h"

namespace kiv::ui {

HomeGroupTipView::HomeGroupTipView(HomePageController& controller, QWidget* parent)
    : TipsConfirmOverlay(QStringLiteral("HomeGroupTipView"), kPanelSize, controller.chrome, parent),
      controller_(controller) {
  countLine_ = new QLabel(panel());
  countLine_->setObjectName(QStringLiteral("BatchCountLine"));
  question_ = new QLabel(panel());
  question_->setObjectName(QStringLiteral("BatchQuestion"));
  for (QLabel* line : {countLine_, question_}) {
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
  }
  body()->addStretch(1);
  body()->addWidget(countLine_);
  body()->addWidget(question_);
  body()->addStretch(1);

  connect(confirmButton(), &QPushButton::clicked, this,
          [this] { controller_.batchBinding->confirmBatchBind(); });
  for (QAbstractButton* close : {static_cast<QAbstractButton*>(cancelButton()),
                                 static_cast<QAbstractButton*>(closeIcon())}) {
    connect(close, &QAbstractButton::clicked, this,
            [this] { controller_.batchBinding->closeBatchBindTip(); });
  }
  bindCall(
      countLine_, [this] { countLine_->setText(controller_.batchBinding->batchBindCountLine()); },
      controller_.account->isIpBilling, controller_.batchBinding->batchBindCountText);
  retranslate();
}

void HomeGroupTipView::showEvent(QShowEvent* event) {
  TipsConfirmOverlay::showEvent(event);
  controller_.providerData->GetHomeMeeage();
}

void HomeGroupTipView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  TipsConfirmOverlay::changeEvent(event);
}

void HomeGroupTipView::retranslate() {
  countLine_->setText(controller_.batchBinding->batchBindCountLine());
  question_->setText(trKey("Do you want to continue?"));
}

}  // namespace kiv::ui
