#pragma once

#include <QProperty>

class QWidget;

namespace kiv::ui {

// Hover marks that the user sees are the controller's flags: this writes
// `mark` true while the pointer is over the widget and false when it leaves
// (or the widget is hidden under it), for as long as the widget lives.
void bindHover(QWidget* widget, QProperty<bool>& mark);

}  // namespace kiv::ui
