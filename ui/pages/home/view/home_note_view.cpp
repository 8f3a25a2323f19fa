/*
 * Adds a single text field to the shared confirm overlay and routes its buttons to the favourites
 * part. The field is bound to the remark controller, so confirming passes no text along.
 */
#include "pages/home/view/home_note_view.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "widget/bindings.h"

namespace kiv::ui {

HomeNoteView::HomeNoteView(const RootPageChrome& chrome, DialogFields& fields,
                           FavoritesPart& favorites, QWidget* parent)
    : TipsConfirmOverlay(QStringLiteral("HomeNoteView"), kPanelSize, chrome, parent) {
  field_ = new QLineEdit(panel());
  field_->setObjectName(QStringLiteral("RemarkField"));
  field_->setFixedSize(242, 36);
  bindText(field_, fields.remarkController);
  field_->setPlaceholderText(trKey("Please enter remarks"));
  // The equal stretches above and below keep the field centred in height.
  body()->addStretch(1);
  body()->addWidget(field_);
  body()->addStretch(1);

  // The handlers hold `favorites` by reference, so it must outlive this view.
  connect(confirmButton(), &QPushButton::clicked, this,
          [&favorites] { favorites.confirmRemark(); });
  // The two buttons are cast to their common base so that one loop can connect both to the same
  // action.
  for (QAbstractButton* close : {static_cast<QAbstractButton*>(cancelButton()),
                                 static_cast<QAbstractButton*>(closeIcon())}) {
    connect(close, &QAbstractButton::clicked, this,
            [&favorites] { favorites.closeRemarkEditor(); });
  }
}

void HomeNoteView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    field_->setPlaceholderText(trKey("Please enter remarks"));
  }
  TipsConfirmOverlay::changeEvent(event);
}

}  // namespace kiv::ui
