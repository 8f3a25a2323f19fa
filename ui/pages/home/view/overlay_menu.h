#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QPushButton;

namespace kiv::ui {

// A small menu of the root page: a column of rows, each a text with a hover
// highlight over its whole width that acts on a single tap. It marks no row
// as current. The gaps around the rows belong to the page's background, so
// a tap there closes the menus like any other background tap.
class OverlayMenu : public QFrame {
  Q_OBJECT
 public:
  OverlayMenu(const QString& objectName, QWidget* parent);

  // A row whose text comes from `text`, asked again when the menu shows and
  // when the language changes (looked-up texts and values such as the
  // device's address alike). With `shown`, the row is there only while it
  // says so, asked at the same times.
  void addRow(const QString& objectName, std::function<QString()> text, std::function<void()> tap,
              std::function<bool()> shown = {});

  // The menu's height with rows of that height.
  int heightFor(int rowHeight) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Row {
    QPushButton* button;
    std::function<QString()> text;
    std::function<bool()> shown;
  };
  static bool isShown(const Row& row) { return !row.shown || row.shown(); }
  void relabel();

  QList<Row> rows_;
};

}  // namespace kiv::ui
