#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

#include "lang/tr.h"
#include "widget/bindings.h"
#include "widget/list_row_cell.h"
#include "widget/text_lines.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kIconSize = 10;
constexpr int kIconGap = 2;
// Titles start where their cells' texts start. A title may run to its
// column's end: the next column's inset keeps it apart from the next title.
constexpr int kCellInset = ListRowCell::kCellInset;
constexpr int kEndGap = 0;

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
  return textBlockWidth(lines, text_->fontMetrics(), after);
}

// The icon follows the last line, so a short last line leaves it room.
QStringList SortTitle::linesOf(int lines, int after) const {
  if (lines < 2) return {text()};
  return narrowestTwoLines(text(), text_->fontMetrics(), after);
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

SortListHeader::SortListHeader(QList<Column> columns, const QProperty<bool>& isDark,
                               QWidget* parent)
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

QList<int> SortListHeader::fitColumnWidths(QList<ListColumnWidth> columns, int width,
                                           const QFontMetrics& cells) const {
  const auto room = [&cells](const char* text) {
    return text != nullptr ? ListRowCell::cellWidthForText(QLatin1String(text), cells) : 0;
  };
  QList<ListColumnWidth> needs = columns;
  for (ListColumnWidth& column : needs) column.least = std::max(column.least, room(column.whole));
  int wishes = 0;
  for (const ListColumnWidth& column : needs) wishes += column.roomFor != nullptr ? 1 : 0;
  // Titles on one line with their icons, else on two, each with every cut
  // text whole; then the last of those texts are cut one by one (the
  // pointer shows them whole); and only then do titles lose their icons.
  const auto fits = [&](int lines, bool icon, int kept) {
    int wish = 0;
    for (int i = 0; i < columns.size(); ++i) {
      const int title =
          i < titles_.size() && titles_[i] != nullptr ? titles_[i]->leastWidth(lines, icon) : 0;
      const bool whole = needs[i].roomFor != nullptr && wish++ < kept;
      columns[i].least = std::max({needs[i].least, title, whole ? room(needs[i].roomFor) : 0});
    }
    return leastWidthsFit(columns, width);
  };
  for (int kept = wishes; kept >= 0; --kept) {
    for (const int lines : {1, 2}) {
      if (fits(lines, true, kept)) return listColumnWidths(columns, width);
    }
  }
  for (const int lines : {1, 2}) {
    if (fits(lines, false, 0)) return listColumnWidths(columns, width);
  }
  return listColumnWidths(needs, width);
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
