#pragma once

#include <QAbstractButton>
#include <QList>
#include <QProperty>
#include <QWidget>

#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"

class QLabel;

namespace kiv::ui {

// One title of a list header: its text, and after it the two-way sort icon
// when the title sorts.
class SortTitle : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SortTitle(QWidget* parent = nullptr);
  void setTitle(const QString& text);
  void setSortIcon(const QIcon& icon);
  // The width that shows the whole text, with the icon when `withIcon`.
  int fullWidth(bool withIcon) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The text, cut with an ellipsis where the column is too narrow for it
  // and its icon, and the icon right after it.
  void placeParts();

  QLabel* text_;
  QLabel* icon_;
  bool hasIcon_ = false;
};

// The header row of a list: a title over every column, at the widths the
// list gives its rows (setColumnWidths), so each title stands over its
// cells. A press on a sortable title reports the title's sort code; the icon
// after it does not change with the order. The same row serves the line,
// today and favourite lists with their own columns.
class SortListHeader : public QWidget {
  Q_OBJECT
 public:
  struct Column {
    // The title's key in the text tables; none for a blank column.
    const char* titleKey = nullptr;
    // The code a press passes; 0 for a title that does not sort.
    int sortCode = 0;
  };

  // Unless the list fixes another height before it sets the widths.
  static constexpr int kHeight = 40;

  SortListHeader(QList<Column> columns, QProperty<bool>& isDark, QWidget* parent = nullptr);

  // The widths of `columns` across `width`, each column wide enough for its
  // whole title and sort icon, or else for its whole title, when the list
  // has room for that.
  QList<int> fitColumnWidths(QList<ListColumnWidth> columns, int width) const;
  // Column widths from the left edge, one per column.
  void setColumnWidths(const QList<int>& widths);
  // The title of a column; none for a blank one.
  SortTitle* titleAt(int column) const { return titles_.value(column); }

 signals:
  void sortPressed(int code);
  // The titles' texts changed (a new language): the list fits its columns
  // again.
  void titlesChanged();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QList<Column> columns_;
  QList<SortTitle*> titles_;
};

}  // namespace kiv::ui
