#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "lang/tr.h"
#include "widget/bindings.h"
#include "widget/list_row_cell.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kIconSize = 10;
constexpr int kIconGap = 2;
// Titles start where their cells' texts start, and keep this much free at
// their column's end.
constexpr int kCellInset = ListRowCell::kCellInset;
constexpr int kEndGap = 2;

}  // namespace

SortTitle::SortTitle(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("SortTitle"));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("SortTitleText"));
  text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text_->setTextFormat(Qt::PlainText);
  icon_ = new QLabel(this);
  icon_->setFixedSize(kIconSize, kIconSize);
  icon_->hide();
  for (QLabel* label : {text_, icon_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SortTitle::setTitle(const QString& text) {
  setText(text);
  setToolTip(text);
  placeParts();
}

void SortTitle::setSortIcon(const QIcon& icon) {
  icon_->setPixmap(icon.pixmap(kIconSize, kIconSize));
  hasIcon_ = !icon.isNull();
  placeParts();
}

void SortTitle::setTrailer(QWidget* trailer) {
  trailer_ = trailer;
  trailer_->setParent(this);
  trailer_->show();
  placeParts();
}

void SortTitle::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  placeParts();
}

int SortTitle::afterText(bool withIcon) const {
  int width = 0;
  if (withIcon && hasIcon_) width += kIconGap + kIconSize;
  if (trailer_ != nullptr) width += kIconGap + trailer_->width();
  return width;
}

int SortTitle::blockWidth(const QStringList& lines, int after) const {
  const QFontMetrics metrics = text_->fontMetrics();
  int widest = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int line = metrics.horizontalAdvance(lines[i]) + 1;
    widest = std::max(widest, line + (i + 1 == lines.size() ? after : 0));
  }
  return widest;
}

QStringList SortTitle::linesOf(int lines, int after) const {
  const QString whole = text();
  QStringList best{whole};
  if (lines < 2) return best;
  int bestWidth = blockWidth(best, after);
  // Where the line-breaking rules allow: after a blank, between CJK
  // characters. The icon follows the last line, so a short last line
  // leaves it room.
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, whole);
  for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < whole.size();
       at = breaks.toNextBoundary()) {
    const QStringList split{whole.left(at).trimmed(), whole.mid(at).trimmed()};
    if (const int width = blockWidth(split, after); width < bestWidth) {
      best = split;
      bestWidth = width;
    }
  }
  return best;
}

int SortTitle::leastWidth(int lines, bool withIcon) const {
  const int after = afterText(withIcon);
  return kCellInset + blockWidth(linesOf(lines, after), after) + kEndGap;
}

void SortTitle::placeParts() {
  // The title's words come first: one line with the icon, else two lines
  // with it; in a column too narrow for both, the icon gives way (the
  // title still sorts), and only then is the text cut.
  struct Layout {
    int lines;
    bool icon;
  };
  const Layout layouts[] = {{1, true}, {2, true}, {1, false}, {2, false}};
  Layout chosen{2, false};
  bool whole = false;
  for (const Layout& layout : layouts) {
    if ((layout.icon && !hasIcon_) || leastWidth(layout.lines, layout.icon) > width()) continue;
    chosen = layout;
    whole = true;
    break;
  }
  const int after = afterText(chosen.icon);
  QStringList lines = linesOf(chosen.lines, after);
  const QFontMetrics metrics = text_->fontMetrics();
  if (!whole) {
    const int room = std::max(0, width() - kCellInset - kEndGap - after);
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, room);
  }
  text_->setText(lines.join(QLatin1Char('\n')));
  text_->setGeometry(kCellInset, 0, std::max(0, width() - kCellInset), height());

  // The icon and the trailer follow the last line, in its middle.
  const QRect last = lineRects().constLast();
  int right = last.right() + 1;
  const auto follow = [&](QWidget* part) {
    part->move(right + kIconGap, last.center().y() - part->height() / 2 + 1);
    right += kIconGap + part->width();
  };
  icon_->setVisible(chosen.icon);
  if (chosen.icon) follow(icon_);
  if (trailer_ != nullptr) follow(trailer_);
}

QStringList SortTitle::shownLines() const { return text_->text().split(QLatin1Char('\n')); }

QList<QRect> SortTitle::lineRects() const {
  const QFontMetrics metrics = text_->fontMetrics();
  const QStringList lines = shownLines();
  const int spacing = metrics.lineSpacing();
  int top = (height() - spacing * int(lines.size())) / 2;
  QList<QRect> rects;
  for (const QString& line : lines) {
    rects.append({text_->x(), top, metrics.horizontalAdvance(line) + 1, spacing});
    top += spacing;
  }
  return rects;
}

QRect SortTitle::iconRect() const { return icon_->isVisible() ? icon_->geometry() : QRect(); }

void SortTitle::paintEvent(QPaintEvent*) {
  // The style sheet draws the background; the labels draw the rest.
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

SortListHeader::SortListHeader(QList<Column> columns, QProperty<bool>& isDark, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)) {
  setObjectName(QStringLiteral("SortListHeader"));
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(kHeight);
  for (const Column& column : columns_) {
    if (column.titleKey == nullptr) {
      titles_.append(nullptr);
      continue;
    }
    auto* title = new SortTitle(this);
    setStyleFlag(title, "sortable", column.sortCode != 0);
    if (column.sortCode != 0) {
      title->setCursor(Qt::PointingHandCursor);
      const int code = column.sortCode;
      connect(title, &SortTitle::clicked, this, [this, code] { emit sortPressed(code); });
    }
    titles_.append(title);
  }
  bindCall(
      this,
      [this, &isDark] {
        for (int i = 0; i < titles_.size(); ++i) {
          if (titles_[i] == nullptr || columns_[i].sortCode == 0) continue;
          titles_[i]->setSortIcon(themeIcon(QStringLiteral("sort-both"), isDark.value()));
        }
      },
      isDark);
  retranslate();
}

QList<int> SortListHeader::fitColumnWidths(QList<ListColumnWidth> columns, int width) const {
  // From the roomiest way to show the titles to the narrowest; the cells'
  // own needs stay in each.
  const QList<ListColumnWidth> cells = columns;
  const std::pair<int, bool> ways[] = {{1, true}, {2, true}, {1, false}, {2, false}};
  for (const auto& [lines, withIcon] : ways) {
    for (int i = 0; i < columns.size() && i < titles_.size(); ++i) {
      const int title = titles_[i] != nullptr ? titles_[i]->leastWidth(lines, withIcon) : 0;
      columns[i].least = std::max(cells[i].least, title);
    }
    if (leastWidthsFit(columns, width)) return listColumnWidths(columns, width);
  }
  return listColumnWidths(cells, width);
}

void SortListHeader::setColumnWidths(const QList<int>& widths) {
  int left = 0;
  for (int i = 0; i < titles_.size() && i < widths.size(); ++i) {
    if (titles_[i] != nullptr) titles_[i]->setGeometry(left, 0, widths[i], height());
    left += widths[i];
  }
}

void SortListHeader::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void SortListHeader::retranslate() {
  for (int i = 0; i < titles_.size(); ++i) {
    if (titles_[i] != nullptr) titles_[i]->setTitle(trKey(columns_[i].titleKey));
  }
  emit titlesChanged();
}

}  // namespace kiv::ui
