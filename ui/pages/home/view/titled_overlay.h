#pragma once

#include <QProperty>

#include <functional>

#include "pages/home/view/dimmed_overlay.h"

class QVBoxLayout;

namespace kiv::ui {

class OverlayTitleBar;

// A dimmed overlay whose panel is a column headed by a title bar; the bar's
// close icon runs `close`, which closes the overlay. The overlay adds its
// own rows under the bar.
class TitledOverlay : public DimmedOverlay {
  Q_OBJECT
 public:
  TitledOverlay(const QString& name, QSize panelSize, const QProperty<bool>& isDark,
                std::function<void()> close, QWidget* parent = nullptr);

 protected:
  QVBoxLayout* panelLayout() const { return panelLayout_; }
  OverlayTitleBar* titleBar() const { return titleBar_; }

 private:
  QVBoxLayout* panelLayout_;
  OverlayTitleBar* titleBar_;
};

}  // namespace kiv::ui
