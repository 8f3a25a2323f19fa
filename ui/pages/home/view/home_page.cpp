#include "pages/home/view/home_page.h"

namespace kiv::ui {

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HomePage"));
  setAutoFillBackground(true);
}

}  // namespace kiv::ui
