#pragma once

#include <QProperty>

class QWidget;

namespace kiv::ui {

// Whether the pointer is over `widget`: true from the moment it enters until
// it leaves (or the widget is hidden under it), for as long as the widget
// lives. The mark is the widget's own (a view's state, which nothing else
// reads); bind the widget's looks to it.
const QProperty<bool>& makeHoverMark(QWidget* widget);

// The same, written into a mark that a view model keeps.
void bindHover(QWidget* widget, QProperty<bool>& mark);

}  // namespace kiv::ui
