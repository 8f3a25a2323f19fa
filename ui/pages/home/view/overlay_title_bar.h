#pragma once

#include <QProperty>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace kiv::ui {

// The top row of an overlay panel: its title at the left and a close icon
// at the right, which runs `close`. The icon follows the theme.
class OverlayTitleBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;

  OverlayTitleBar(const QProperty<bool>& isDark, std::function<void()> close,
                  QWidget* parent = nullptr);

  void setTitle(const QString& text);
  QLabel* title() const { return title_; }
  QToolButton* closeButton() const { return closeButton_; }

 private:
  QLabel* title_;
  QToolButton* closeButton_;
};

}  // namespace kiv::ui
