#pragma once

#include <QWidget>

namespace kiv::ui {

// An overlay of the root page that dims the whole window and holds one
// panel of a fixed size in its middle. The dim layer takes no tap of its
// own: a tap there reaches the root page, which closes the menus.
// Styled by object name: the layer as "<name>", the panel as "<name>Panel".
class DimmedOverlay : public QWidget {
  Q_OBJECT
 public:
  DimmedOverlay(const QString& name, QSize panelSize, QWidget* parent = nullptr);

  QWidget* panel() const { return panel_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* panel_;
};

}  // namespace kiv::ui
