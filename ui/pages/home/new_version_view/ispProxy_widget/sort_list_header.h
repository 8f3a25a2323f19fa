#pragma once

#include <QAbstractButton>
#include <QList>
#include <QProperty>
#include <QWidget>

#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"

class QFontMetrics;
class QLabel;

namespace kiv::ui {

// One title of a list header: its text, on one line or, where the column
// is too narrow for that, on two; after it the two-way sort icon when the
// title sorts, and any control the list puts after it.
class SortTitle : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SortTitle(QWidget* parent = nullptr);
  void setTitle(const QString& text);
  void setSortIcon(const QIcon& icon);
  // A control after the text and the icon (the today list's help icon): it
  // is always shown, so its room always counts.
  void setTrailer(QWidget* trailer);
  // The least width that shows the whole text on `lines` lines (1 or 2),
  // with the sort icon when `withIcon`.
  int leastWidth(int lines, bool withIcon) const;

  // As the title is laid out now: its text's lines (an ellipsis marks a
  // cut), where each line stands, and where the icon stands (empty when
  // hidden).
  QStringList shownLines() const;
  QList<QRect> lineRects() const;
  QRect iconRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The room the icon (when `withIcon`) and the trailer take after the text.
  int afterText(bool withIcon) const;
  // The width of the lines with `after` more after the last one.
  int blockWidth(const QStringList& lines, int after) const;
  // The text on `lines` lines (1 or 2): the whole text, or split where its
  // block, with `after` after the last line, is narrowest.
  QStringList linesOf(int lines, int after) const;
  void placeParts();

  QLabel* text_;
  QLabel* icon_;
  QWidget* trailer_ = nullptr;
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

  SortListHeader(QList<Column> columns, const QProperty<bool>& isDark, QWidget* parent = nullptr);

  // The widths of `columns` across `width`, each column wide enough for its
  // whole title with its sort icon, on one line or else on two, and for
  // what its cells need (`least` and `whole`, measured in `cells`), and,
  // where the list has room for all of it, for their `roomFor` texts too.
  // Only in a list too narrow for that do icons give way.
  QList<int> fitColumnWidths(QList<ListColumnWidth> columns, int width,
                             const QFontMetrics& cells) const;
  // Column widths from the left edge, one per column.
  void setColumnWidths(const QList<int>& widths);
  // The title of a column; none for a blank one.
  SortTitle* titleAt(int column) const { return titles_.value(column); }
  int columnCount() const { return static_cast<int>(titles_.size()); }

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
