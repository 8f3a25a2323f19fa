// The view bindings on real widgets: text both ways with and without the
// ideograph filter, flags that follow a property, and nothing that outlives
// the widget it was made for.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProperty>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include "support/qstring_printer.h"
#include "utils/text_editing_controller.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

// What an input method sends when it commits text: typing and pasting
// through it look alike to the field.
void commit(QLineEdit* field, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(field, &event);
}

struct TextCase {
  const char* name;
  CjkIdeographs ideographs;
  QString before;
  int caret;
  QString typed;
  QString after;
  int caretAfter;
};
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class TextBinding : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextBinding, UserEditsReachTheControllerFiltered) {
  const TextCase& c = GetParam();
  QWidget window;
  auto* field = new QLineEdit(&window);
  TextEditingController text;
  text.setText(c.before);
  bindText(field, text, c.ideographs);
  window.show();
  field->setFocus();
  ASSERT_EQ(field->text(), c.before);

  field->setCursorPosition(c.caret);
  commit(field, c.typed);
  EXPECT_EQ(field->text(), c.after);
  EXPECT_EQ(text.text(), c.after);
  EXPECT_EQ(field->cursorPosition(), c.caretAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextBinding,
    ::testing::Values(TextCase{"kept_ideograph", CjkIdeographs::Kept, "ab", 1,
                               QString::fromUtf8("中"), QString::fromUtf8("a中b"), 2},
                      TextCase{"dropped_ideograph", CjkIdeographs::Dropped, "ab", 1,
                               QString::fromUtf8("中"), "ab", 1},
                      TextCase{"dropped_inside_a_paste_keeps_the_caret_after_it",
                               CjkIdeographs::Dropped, "abcd", 2, QString::fromUtf8("x中y文z"),
                               "abxyzcd", 5},
                      // A text the controller set may hold ideographs; typing before one
                      // must leave the caret right after what was typed.
                      TextCase{"ideograph_after_the_caret", CjkIdeographs::Dropped,
                               QString::fromUtf8("a中b"), 1, "x", "axb", 2},
                      TextCase{"kana_hangul_and_edges_of_the_range_pass", CjkIdeographs::Dropped,
                               "", 0, QString::fromUtf8("かな한\u4dff\u9fa6\u4e00\u9fa5"),
                               QString::fromUtf8("かな한\u4dff\u9fa6"), 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBinding, ControllerChangesReachTheFieldWithTheCaretAtTheEnd) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  TextEditingController text;
  bindText(field, text, CjkIdeographs::Dropped);
  text.setText("alice@example.com");
  EXPECT_EQ(field->text(), "alice@example.com");
  EXPECT_EQ(field->cursorPosition(), 17);

  // The field is gone: the controller's text lives on and changes freely.
  delete field;
  text.setText("bob@example.com");
  EXPECT_EQ(text.text(), "bob@example.com");
}

// One flag binding: makes a widget under `parent`, binds it to a read-only
// handle of the flag (as the flag's owner hands it out), and reads back what
// the widget shows.
struct FlagCase {
  const char* name;
  std::function<QWidget*(QWidget* parent, const QProperty<bool>& flag)> bind;
  std::function<bool(QWidget*)> shows;
};
std::ostream& operator<<(std::ostream& out, const FlagCase& c) { return out << c.name; }

class FlagBinding : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagBinding, FollowsThePropertyWhileTheWidgetLives) {
  QWidget parent;
  // The style flag is seen through a rule that matches it.
  parent.setStyleSheet(R"(QLabel[warn="true"] { color: #ff0000; })");
  QProperty<bool> flag{false};
  QPointer<QWidget> widget = GetParam().bind(&parent, flag);
  EXPECT_FALSE(GetParam().shows(widget));
  flag = true;
  EXPECT_TRUE(GetParam().shows(widget));
  flag = false;
  EXPECT_FALSE(GetParam().shows(widget));

  delete widget;
  ASSERT_TRUE(widget.isNull());
  flag = true;  // must not reach the deleted widget
  EXPECT_TRUE(parent.findChildren<QObject*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlagBinding,
    ::testing::Values(FlagCase{"visible",
                               [](QWidget* parent, const QProperty<bool>& flag) {
                                 auto* w = new QLabel(parent);
                                 bindVisible(w, flag);
                                 return w;
                               },
                               [](QWidget* w) { return !w->isHidden(); }},
                      FlagCase{"enabled",
                               [](QWidget* parent, const QProperty<bool>& flag) {
                                 auto* w = new QLineEdit(parent);
                                 bindEnabled(w, flag);
                                 return w;
                               },
                               [](QWidget* w) { return w->isEnabled(); }},
                      FlagCase{"checked",
                               [](QWidget* parent, const QProperty<bool>& flag) {
                                 auto* w = new QCheckBox(parent);
                                 bindChecked(w, flag);
                                 return w;
                               },
                               [](QWidget* w) { return static_cast<QCheckBox*>(w)->isChecked(); }},
                      FlagCase{"style_flag",
                               [](QWidget* parent, const QProperty<bool>& flag) {
                                 auto* w = new QLabel(parent);
                                 bindStyleFlag(w, "warn", flag);
                                 return w;
                               },
                               [](QWidget* w) {
                                 return w->palette().color(QPalette::WindowText) ==
                                        QColor(0xff, 0, 0);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BindCall, RunsNowAndOnEveryChangeOfAnyPropertyUntilTheOwnerGoes) {
  auto owner = std::make_unique<QObject>();
  QProperty<bool> dark{false};
  QProperty<int> count{0};
  int calls = 0;
  // One of them through a read-only handle, as a part hands its state out.
  bindCall(
      owner.get(), [&] { ++calls; }, std::as_const(dark), count);
  EXPECT_EQ(calls, 1);
  dark = true;
  count = 3;
  EXPECT_EQ(calls, 3);
  count = 3;  // no change, no call
  EXPECT_EQ(calls, 3);

  owner.reset();
  dark = false;
  EXPECT_EQ(calls, 3);
}

TEST(BindCall, APropertyThatDiesFirstIsLetGo) {
  QObject owner;
  auto flag = std::make_unique<QProperty<bool>>(false);
  int calls = 0;
  bindCall(
      &owner, [&] { ++calls; }, *flag);
  bindCall(
      &owner, [&] { ++calls; }, std::as_const(*flag));
  flag.reset();  // the owner's bindings must not touch it again, not even when the owner goes
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kiv::ui
