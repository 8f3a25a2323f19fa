/*
 * Lays out the bulletin dialog and keeps its rows in step with the provider's message list. A
 * change of that list runs syncRows(), which adds or drops rows and refills them. A tap sends the
 * row's number to the provider, whose messageDetail() property then feeds the HTML view at the
 * right. The view holds no read marks or selection itself, so taps, "read all" and closing are all
 * passed on as requests.
 */
#include "pages/home/view/home_message_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/html_view.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kHeaderHeight = 40;
// Of these 200 pixels a row spends 12 and 8 on its side margins, 8 on the dot and 8 on the gap,
// which leaves 164. The text width of 144 keeps 20 of those free.
constexpr int kListWidth = 200;
constexpr int kDotSize = 8;
// The room the row's texts have beside the dot, clear of the scroll bar.
constexpr int kRowTextWidth = 144;
constexpr int kRowTextLines = 2;

// The text in at most `lines` lines of `width`, broken between words where
// it can, the last line cut with an ellipsis when the text goes on.
QString clampedToLines(const QString& text, const QFont& font, int width, int lines) {
  // `lines` must be 1 or more: with 0 the test for the last line would never match and the text
  // would come back uncut.
  QTextLayout layout(text, font);
  QStringList shown;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // With `lines` at 2, the first line is added as broken, and the second pass finds one line
    // shown and takes all the remaining text. A text that ends sooner leaves the loop through an
    // invalid line and gets no ellipsis.
    if (shown.size() == lines - 1) {
      // Everything left goes in, not just this line's part, so that elidedText() can tell that the
      // text goes on. simplified() turns line breaks and runs of spaces into single spaces, which
      // keeps the result on one line.
      const QString rest = text.mid(line.textStart()).simplified();
      shown.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
      break;
    }
    // Trimmed because the space at which a line breaks still belongs to that line.
    shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return shown.join(QLatin1Char('\n'));
}

}  // namespace

// One bulletin in the list: the unread dot, the title and the subtitle. A
// tap reports the row's number.
class MessageRow : public QFrame {
 public:
  MessageRow(std::function<void()> tapped, QWidget* parent)
      : QFrame(parent), tapped_(std::move(tapped)) {
    setObjectName(QStringLiteral("MessageRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(8);
    dot_ = new QLabel(this);
    dot_->setObjectName(QStringLiteral("UnreadDot"));
    dot_->setFixedSize(kDotSize, kDotSize);
    // A read row keeps its texts where they were.
    QSizePolicy keep = dot_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    dot_->setSizePolicy(keep);
    // Aligned to the top, so the dot stays beside the title's first line when the texts wrap.
    row->addWidget(dot_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("MessageTitle"));
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("MessageSubtitle"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
  }

  // "Title" and "Subtitle" stand in for missing texts, as written.
  void fill(const HomeMessageModel& message) {
    // The labels need their styled fonts before clampedToLines() measures with them; otherwise the
    // breaks could be worked out for another font.
    ensurePolished();
    title_->setText(clampedToLines(message.title.value_or(QStringLiteral("Title")), title_->font(),
                                   kRowTextWidth, kRowTextLines));
    subtitle_->setText(clampedToLines(message.subtitle.value_or(QStringLiteral("Subtitle")),
                                      subtitle_->font(), kRowTextWidth, kRowTextLines));
    dot_->setVisible(!message.isRead);
  }

 protected:
  // A tap counts only if the left button is released inside the row, so dragging off the row
  // before letting go cancels it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      // The call can change the message list and so retire this very row through syncRows(). That
      // is why nothing after it touches the row's members.
      tapped_();
    }
  }
  // Accepting the press makes this row the receiver of the matching release; an ignored press
  // would go on to the parent.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  std::function<void()> tapped_;
  QLabel* dot_;
  QLabel* title_;
  QLabel* subtitle_;
};

HomeMessageView::HomeMessageView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                                 ProviderPagesPart& pages, ImageCache& images, QWidget* parent)
    : DimmedOverlay(QStringLiteral("HomeMessageView"), kPanelSize, parent),
      chrome_(chrome),
      providerData_(providerData),
      pages_(pages),
      images_(images) {
  // header() and listColumn() create the buttons, the title and rowsLayout_, so both have to run
  // before the bindings, syncRows() and retranslate() below use them.
  auto* layout = new QVBoxLayout(panel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header());

  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  body->addWidget(listColumn());
  auto* divider = new QFrame(panel());
  divider->setObjectName(QStringLiteral("ColumnDivider"));
  divider->setFixedWidth(1);
  body->addWidget(divider);
  detail_ = new HtmlView(images_, panel());
  detail_->setObjectName(QStringLiteral("MessageDetail"));
  connect(detail_, &HtmlView::linkTapped, this,
          [this](const QUrl& url) { pages_.jumpBrowser(url.toString()); });
  body->addWidget(detail_, 1);
  layout->addLayout(body, 1);

  bindCall(
      this,
      [this] {
        const bool dark = chrome_.isDark().value();
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark));
      },
      chrome_.isDark());
  // The links take the theme's colour when the text is laid out.
  bindCall(
      detail_,
      [this] {
        // The colour goes first, because setting it after the text would leave the links laid out
        // in the old one. A theme change alone therefore sets the same body again.
        detail_->setLinkColor(themeColor(ThemeColor::Accent, chrome_.isDark().value()));
        detail_->setHtml(providerData_.messageDetail().value());
      },
      providerData_.messageDetail(), chrome_.isDark());
  connect(&providerData_.messageList(), &ObservableListBase::revisionChanged, this,
          &HomeMessageView::syncRows);
  // Shows the bulletins that are already there; the connection reports only later changes.
  syncRows();
  retranslate();
}

QWidget* HomeMessageView::header() {
  auto* bar = new QWidget(panel());
  bar->setObjectName(QStringLiteral("MessageHeader"));
  bar->setAttribute(Qt::WA_StyledBackground, true);
  bar->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 10, 0);
  row->setSpacing(8);
  title_ = new QLabel(bar);
  title_->setObjectName(QStringLiteral("MessageDialogTitle"));
  row->addWidget(title_, 1);
  readAllButton_ = new QPushButton(bar);
  readAllButton_->setObjectName(QStringLiteral("ReadAllButton"));
  readAllButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(readAllButton_, "small", true);
  // No dot is changed here: dots are redrawn only in syncRows(), when the list reports a change.
  connect(readAllButton_, &QPushButton::clicked, this, [this] { providerData_.readAllMessages(); });
  row->addWidget(readAllButton_);
  closeButton_ = new QToolButton(bar);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  // The button asks the provider part to close the dialog; the view does not hide itself.
  connect(closeButton_, &QToolButton::clicked, this, [this] { providerData_.closeMessageView(); });
  row->addWidget(closeButton_);
  return bar;
}

QWidget* HomeMessageView::listColumn() {
  auto* scroll = new QScrollArea(panel());
  scroll->setObjectName(QStringLiteral("MessageList"));
  scroll->setFixedWidth(kListWidth);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list takes the width of the scroll area. With the horizontal bar off, wider texts could
  // not be reached, which is why the rows clamp theirs.
  scroll->setWidgetResizable(true);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("MessageRows"));
  rowsLayout_ = new QVBoxLayout(list);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(0);
  // This stretch stays the last item, as syncRows() inserts each row before it.
  rowsLayout_->addStretch(1);
  scroll->setWidget(list);
  return scroll;
}

// The pointers are copied into a list of the base type; the rows still belong to the view.
QList<QWidget*> HomeMessageView::rows() const { return {rows_.begin(), rows_.end()}; }

// Rows are reused by position. Going from 3 bulletins to 5 makes rows 3 and 4, and going from 5 to
// 2 drops the last three; then every remaining row is refilled, since any record may have changed.
void HomeMessageView::syncRows() {
  const QList<HomeMessageModel>& messages = providerData_.messageList().value();
  QWidget* list = rowsLayout_->parentWidget();
  // Rows leave only from the end, so the number each one captured when it was made stays equal to
  // its index.
  while (rows_.size() > messages.size()) {
    MessageRow* gone = rows_.takeLast();
    // Hidden at once, because deleteLater() would leave it on show until control returns to the
    // event loop.
    gone->hide();
    // Not deleted at once: the tap being handled may be this row's.
    gone->deleteLater();
  }
  while (rows_.size() < messages.size()) {
    const int number = int(rows_.size());
    auto* row = new MessageRow([this, number] { providerData_.selectMessage(number); }, list);
    // Above the stretch that keeps the rows at the top.
    rowsLayout_->insertWidget(number, row);
    rows_.append(row);
  }
  for (qsizetype i = 0; i < messages.size(); ++i) rows_[i]->fill(messages.at(i));
  // Covers a list that changes while the dialog is open; while it is hidden, the selection waits
  // for showEvent().
  if (isVisible()) providerData_.autoSelectFirstMessage();
}

void HomeMessageView::showEvent(QShowEvent* event) {
  DimmedOverlay::showEvent(event);
  // Shown by the root page (not the window coming back): fetch again, and
  // select the first bulletin when the notice card asked for it.
  if (event->spontaneous()) return;
  // The selection is tried at once on the bulletins already held. If the list changes later while
  // the dialog is open, syncRows() tries again.
  providerData_.GetHomeMeeage();
  providerData_.autoSelectFirstMessage();
}

void HomeMessageView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  DimmedOverlay::changeEvent(event);
}

// Only the dialog's own labels are set here; the rows' texts come from the bulletin records.
void HomeMessageView::retranslate() {
  title_->setText(trKey("My Message"));
  readAllButton_->setText(trKey("One-Click Read"));
}

}  // namespace kiv::ui
