#pragma once

#include <QFrame>
#include <QProperty>
#include <QString>

#include <functional>

class QLineEdit;
class QToolButton;

namespace kiv::ui {

class TextEditingController;

// One location field of a form: a box with the text input (its hint shown
// while it is empty) and, at its right end, the arrow of its drop-down,
// pointing up while the drop-down is open. It mirrors the picker's text and
// flags and reports what the user does; CJK ideographs never get in.
class LocationField : public QFrame {
  Q_OBJECT
 public:
  // The values the field shows.
  struct Values {
    TextEditingController& text;
    QProperty<bool>& open;
    QProperty<bool>& arrowHovered;
    const QProperty<bool>& isDark;
    // Whether the arrow takes the accent colour under the pointer.
    bool tintsOnHover = true;
  };
  // What the user did.
  struct Actions {
    // Every change the user made, with the text as it now stands.
    std::function<void(const QString& text)> edited;
    // A press in the input.
    std::function<void()> tapped;
    std::function<void()> arrowTapped;
  };

  // `name` prefixes the object names: "<name>Box", "<name>Field", "<name>Arrow".
  LocationField(const QString& name, const char* hintKey, Values values, Actions actions,
                QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  QToolButton* arrow() const { return arrow_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  const char* hintKey_;
  Values values_;
  Actions actions_;
  QLineEdit* input_ = nullptr;
  QToolButton* arrow_ = nullptr;
};

}  // namespace kiv::ui
