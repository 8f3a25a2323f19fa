#pragma once

// What a customer sees of a list's header at the window's size: every title
// whole on at most two lines inside its column, every sortable title's icon
// beside its text, and a port column with room for the widest port.

#include <gtest/gtest.h>

#include <QToolButton>

#include <algorithm>

#include "lang/tr.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "widget/list_row_cell.h"
#include "widget/row_table.h"

namespace kiv::test {

inline void expectTitlesWhole(const ui::SortListHeader& header) {
  for (int column = 0; column < header.columnCount(); ++column) {
    const ui::SortTitle* title = header.titleAt(column);
    if (title == nullptr) continue;
    SCOPED_TRACE(title->text().toStdString());
    const QStringList lines = title->shownLines();
    EXPECT_LE(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')),
              QString(title->text()).remove(QLatin1Char(' ')))
        << "whole: " << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(header.rect().contains(title->geometry()));
    const QList<QRect> lineRects = title->lineRects();
    const auto clear = [&](QRect part) {
      return title->rect().contains(part) &&
             std::none_of(lineRects.begin(), lineRects.end(),
                          [&](QRect line) { return line.intersects(part); });
    };
    for (const QRect& line : lineRects) EXPECT_TRUE(title->rect().contains(line));
    if (title->property("sortable").toBool()) {
      EXPECT_FALSE(title->iconRect().isEmpty()) << "the sort icon shows";
      EXPECT_TRUE(clear(title->iconRect()));
    }
    for (const QToolButton* trailer : title->findChildren<QToolButton*>()) {
      EXPECT_TRUE(clear(trailer->geometry())) << "the help icon shows";
    }
  }
}

// The rows' port columns (titled "Port" or "BindPort") hold a whole port.
inline void expectWholePorts(const ui::SortListHeader& header, const ui::RowTable& rows) {
  const int port =
      ui::ListRowCell::cellWidthForText(QLatin1String(ui::kWidestPort), rows.fontMetrics());
  for (int column = 0; column < header.columnCount(); ++column) {
    const ui::SortTitle* title = header.titleAt(column);
    if (title == nullptr ||
        (title->text() != ui::trKey("Port") && title->text() != ui::trKey("BindPort")))
      continue;
    EXPECT_GE(rows.columnWidth(column), port) << title->text().toStdString() << " holds 65535";
  }
}

}  // namespace kiv::test
