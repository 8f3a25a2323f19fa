#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

#include "lang/tr.h"
#include "widget/bindings.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kIconSize = 14;
constexpr int kIconGap = 4;
// Cell texts start this far in from their column's edge, titles too.
constexpr int kCellInset = 10;

}  // namespace

SortTitle::SortTitle(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("SortTitle"));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("SortTitleText"));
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

void SortTitle::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  placeParts();
}

void SortTitle::placeParts() {
  // The title's words come first: in a column too narrow for both, the
  // icon gives way (the title still sorts), then the text is cut.
  const int room = std::max(0, width() - kCellInset - kIconGap);
  const QFontMetrics metrics = text_->fontMetrics();
  const int full = metrics.horizontalAdvance(text()) + 1;
  const bool iconFits = hasIcon_ && full + kIconGap + kIconSize <= room;
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
  const int textWidth = std::min(room, metrics.horizontalAdvance(shown) + 1);
  text_->setText(shown);
  text_->setGeometry(kCellInset, 0, textWidth, height());
  icon_->move(kCellInset + textWidth + kIconGap, (height() - kIconSize) / 2);
  icon_->setVisible(iconFits);
}

int SortTitle::fullWidth(bool withIcon) const {
  const int text = kCellInset + text_->fontMetrics().horizontalAdvance(this->text()) + 1;
  return text + kIconGap + (withIcon && hasIcon_ ? kIconSize + kIconGap : 0);
}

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
  for (const bool withIcon : {true, false}) {
    for (int i = 0; i < columns.size() && i < titles_.size(); ++i) {
      columns[i].least = titles_[i] != nullptr ? titles_[i]->fullWidth(withIcon) : 0;
    }
    if (leastWidthsFit(columns, width)) break;
  }
  return listColumnWidths(columns, width);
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
