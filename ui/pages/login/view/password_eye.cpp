/*
 * Lays a tool button over the end of a line edit by giving the field its own layout.
 */
#include "pages/login/view/password_eye.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace kiv::ui {

QToolButton* addEyeButton(QLineEdit* field) {
  auto* eye = new QToolButton(field);
  eye->setObjectName(QStringLiteral("EyeButton"));
  eye->setCursor(Qt::PointingHandCursor);
  eye->setIconSize({18, 18});
  auto* inside = new QHBoxLayout(field);
  inside->setContentsMargins(0, 0, 6, 0);
  inside->addStretch(1);
  inside->addWidget(eye);
  // Measured after the icon size is set, so the reserved width fits the 18-pixel icon.
  field->setTextMargins(0, 0, eye->sizeHint().width(), 0);
  return eye;
}

}  // namespace kiv::ui
