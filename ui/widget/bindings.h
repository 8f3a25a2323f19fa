#pragma once

#include <QObject>
#include <QProperty>

#include <functional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kiv::ui {

class TextEditingController;

// Views hold no state: they mirror the controller's observable values. These
// helpers tie a widget to a value for as long as the widget lives. What they
// register is owned by the widget (or `owner`), so nothing is left behind
// when it is deleted and nothing fires into a deleted widget; a value that
// dies first simply stops notifying.

namespace detail {
// Keeps the property notifiers of one binding; a child of the bound object.
class BindingHolder final : public QObject {
 public:
  explicit BindingHolder(QObject* owner) : QObject(owner) {}
  std::vector<QPropertyNotifier> notifiers;
};
}  // namespace detail

// Calls `apply` now and again whenever one of `properties` changes, for as
// long as `owner` lives. For what the helpers below do not cover:
//   bindCall(button, [=] { button->setIcon(themeIcon("eye", c->isDark.value())); }, c->isDark);
// A binding only reads, so a part's read-only view of its state (a const
// property) binds as well as a property of the view's own.
template <class... Properties>
void bindCall(QObject* owner, const std::function<void()>& apply, const Properties&... properties) {
  static_assert(sizeof...(Properties) > 0, "bind to at least one property");
  apply();
  auto* holder = new detail::BindingHolder(owner);
  (holder->notifiers.push_back(QPropertyNotifier(properties, apply)), ...);
}

// Whether a text field drops CJK unified ideographs (U+4E00 to U+9FA5) as they
// are typed or pasted: e-mail, password, code and location fields do.
enum class CjkIdeographs { Kept, Dropped };

// The field shows the controller's text and writes every edit of the user
// back. Dropped ideographs leave the caret where it was relative to the
// text around it; a text set by the controller puts the caret at its end.
void bindText(QLineEdit* field, TextEditingController& text,
              CjkIdeographs ideographs = CjkIdeographs::Kept);
// The same for a text of several lines; nothing is filtered.
void bindText(QPlainTextEdit* field, TextEditingController& text);

void bindVisible(QWidget* widget, const QProperty<bool>& flag);
void bindEnabled(QWidget* widget, const QProperty<bool>& flag);
// One way: a click changes the button, and the view tells the controller.
void bindChecked(QAbstractButton* button, const QProperty<bool>& flag);

// Sets the dynamic property `name` to the flag and re-polishes the widget,
// so that style sheet rules such as `QLineEdit[focused="true"]` follow it.
void bindStyleFlag(QWidget* widget, const char* name, const QProperty<bool>& flag);
// Sets a style flag once; for flags that follow no property.
void setStyleFlag(QWidget* widget, const char* name, bool on);

}  // namespace kiv::ui
