// The update and bulletin overlays in the real root page, against the
// stand-in provider, hosted as the root page's layer table hosts its
// overlays: over the whole page, shown exactly while their flag is true.
// Their HTML shows pictures through the image cache only and opens web
// links only.
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/view/home_message_view.h"
#include "pages/home/view/home_page_layers.h"
#include "pages/home/view/home_update_view.h"
#include "standin/provider_defaults.h"
#include "support/dialogs_root_fixture.h"
#include "support/qstring_printer.h"
#include "widget/bindings.h"
#include "widget/html_view.h"

namespace kiv::ui {
namespace {

using Json = nlohmann::ordered_json;

// The root page's own overlay of the layer.
template <class View>
View* overlayOf(HomePage* page, Layer layer) {
  // qobject_cast gives null for a missing layer view as well as for a view of another class, so
  // the one check below covers both.
  auto* view = qobject_cast<View*>(page->layerView(layer));
  EXPECT_NE(view, nullptr);
  return view;
}

// Clicks the middle of the first link in the view's text.
void clickLink(HtmlView* view, const QString& anchorText) {
  // find() selects the first match and returns a null cursor when the text is absent. The
  // assertion then leaves only this helper, so the calling test goes on without a click.
  QTextCursor cursor = view->document()->find(anchorText);
  ASSERT_FALSE(cursor.isNull()) << anchorText.toStdString();
  // One character past the start puts the caret between the first two letters, inside the anchor
  // and not on its edge. For "two" in "Body two" the match starts at 5 and the caret goes to 6.
  cursor.setPosition(cursor.selectionStart() + 1);
  const QPoint at = view->cursorRect(cursor).center();
  // cursorRect() answers in viewport coordinates, so the click has to go to the viewport and not
  // to the view around it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

class UpdateViewTest : public DialogsRootTest {
 protected:
  HomeUpdateView* hostWith(bool forced, const QString& notes = {}) {
    Json offer = standin::updateOfferRecord(forced);
    // Empty notes leave the record's own text in place, which the forced test reads its version
    // line from.
    if (!notes.isEmpty()) offer["desc"] = notes.toStdString();
    offer["down_url"] = "https://www.kivproxy.example/download";
    // The offer has to be set before the request below, because the reply is made from it.
    provider_.standin().account().content.setUpdateOffer(offer);
    auto* view = overlayOf<HomeUpdateView>(root_->homePage(), Layer::UpdateView);
    controller_->providerData->checkUpdateRequest();
    // The answer arrives through the event loop, so the overlay is not up yet when
    // checkUpdateRequest() returns.
    EXPECT_TRUE(waitUntil([&] { return view->isVisible(); }));
    return view;
  }
};

TEST_F(UpdateViewTest, ForcedUpdateStaysWhateverIsPressed) {
  auto* view = hostWith(true);
  EXPECT_EQ(view->geometry(), root_->homePage()->rect());
  EXPECT_EQ(view->panel()->size(), HomeUpdateView::kPanelSize);
  EXPECT_TRUE(view->notes()->toPlainText().contains("KIV S5 Proxy 2.0.0"));
  for (const char* button : {"CloseButton", "LaterButton", "UpdateButton"}) {
    QTest::mouseClick(child<QAbstractButton>(view, button), Qt::LeftButton);
    EXPECT_TRUE(view->isVisible()) << button;
    EXPECT_EQ(toast(), "Please update it before using") << button;
  }
  // Three presses leave exactly one address, so the close and later buttons opened nothing.
  EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl("https://www.kivproxy.example/download")});
}

TEST_F(UpdateViewTest, LooksTheSameInBothThemes) {
  // The notes carry a link so that link colour is compared along with the text and the panel.
  auto* view =
      hostWith(false, "<p>Faster binding, <a href=\"https://kivproxy.example/n\">notes</a></p>");
  const QImage light = view->panel()->grab().toImage();
  controller_->chrome.setDark(true);
  EXPECT_EQ(view->panel()->grab().toImage(), light);
  controller_->chrome.setDark(false);
}

TEST_F(UpdateViewTest, OptionalUpdateGoesByEachWayOut) {
  auto* view = hostWith(false);
  for (const char* button : {"CloseButton", "LaterButton", "UpdateButton"}) {
    // Each press below hides the overlay, so every later round has to raise it again. Setting the
    // flag is enough and needs no second offer from the provider.
    controller_->chrome.open(RootPageChrome::Overlay::Update);
    QTest::mouseClick(child<QAbstractButton>(view, button), Qt::LeftButton);
    EXPECT_FALSE(view->isVisible()) << button;
  }
  EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl("https://www.kivproxy.example/download")});
}

TEST_F(UpdateViewTest, NotesShowWebPicturesAndOpenOnlyWebLinks) {
  const QString picture =
      QString::fromStdString(provider_.standin().accountApiUrl()) + "/assets/ip-price.svg";
  auto* view =
      hostWith(false, QStringLiteral("<p><img src=\"%1\"> <img src=\"file:///etc/hostname\">"
                                     " <a href=\"file:///etc/passwd\">local</a>"
                                     " <a href=\"https://www.kivproxy.example/notes\">web</a>"
                                     "<script>document.write('ran')</script></p>")
                          .arg(picture));
  HtmlView* notes = view->notes();
  // The picture loads after the overlay is shown, and a non-null resource in the document is the
  // sign that it arrived. Waiting here also gives the file picture time to load, so its absence
  // below means more than a slow start.
  ASSERT_TRUE(waitUntil([&] {
    return !notes->document()->resource(QTextDocument::ImageResource, QUrl(picture)).isNull();
  }));
  EXPECT_TRUE(notes->document()
                  ->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname"))
                  .isNull());
  // The script's source holds the word too, so this fails both if the script runs and if its text
  // is shown as content.
  EXPECT_FALSE(notes->toPlainText().contains("ran"));

  // The local link is clicked first. Had it opened, its address would stand ahead of the web one
  // in the list compared below.
  clickLink(notes, "local");
  clickLink(notes, "web");
  EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl("https://www.kivproxy.example/notes")});
  EXPECT_TRUE(view->isVisible());
}

// Starts each test with three bulletins that differ in what they leave out: the first is complete,
// the second has no title or subtitle, and the third has no body. Nothing is shown yet; each test
// picks its own way to open the overlay.
class MessageViewTest : public DialogsRootTest {
 protected:
  void SetUp() override {
    DialogsRootTest::SetUp();
    provider_.standin().account().content.setBulletins(Json::array(
        {{{"id", 1}, {"title", "First"}, {"subtitle", "one"}, {"describe", "<p>Body one</p>"}},
         {{"id", 2},
          {"describe", "<p>Body <a href=\"https://www.kivproxy.example/b\">two</a></p>"}},
         {{"id", 3}, {"title", "Third"}, {"subtitle", "three"}}}));
    view_ = overlayOf<HomeMessageView>(root_->homePage(), Layer::MessageView);
  }

  // Gives the read state in row order. isVisibleTo(row) asks whether the dot would show if its row
  // did, so the answer does not depend on the overlay being open.
  QStringList dots() const {
    QStringList shown;
    for (QWidget* row : view_->rows()) {
      shown.append(row->findChild<QLabel*>("UnreadDot")->isVisibleTo(row) ? "unread" : "read");
    }
    return shown;
  }
  QString titleOf(int row) const {
    return view_->rows().at(row)->findChild<QLabel*>("MessageTitle")->text();
  }

  // Borrowed from the root page and looked up afresh in each SetUp.
  HomeMessageView* view_ = nullptr;
};

TEST_F(MessageViewTest, FromTheNoticeCardTheFirstBulletinIsSelected) {
  controller_->providerData->viewNoticeDetails();
  ASSERT_TRUE(waitUntil([&] { return view_->rows().size() == 3; }));
  EXPECT_TRUE(waitUntil([&] { return view_->detail()->toPlainText() == "Body one"; }));
  // Selecting a bulletin marks it read, so only the first dot has gone.
  EXPECT_EQ(dots(), (QStringList{"read", "unread", "unread"}));
  EXPECT_EQ(countOf("/api/bulletin"), 1) << "each showing fetches again";
  // Missing texts show as written, untranslated.
  EXPECT_EQ(titleOf(1), "Title");
  EXPECT_EQ(view_->rows().at(1)->findChild<QLabel*>("MessageSubtitle")->text(), "Subtitle");

  QTest::mouseClick(view_->rows().at(1), Qt::LeftButton);
  EXPECT_TRUE(view_->detail()->toPlainText().startsWith("Body two"));
  clickLink(view_->detail(), "two");
  EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl("https://www.kivproxy.example/b")});
  // The pane still holds "Body two" at this point, so an empty text proves that it was cleared.
  QTest::mouseClick(view_->rows().at(2), Qt::LeftButton);
  EXPECT_EQ(view_->detail()->toPlainText(), "") << "no body, an empty pane";
  EXPECT_EQ(dots(), (QStringList{"read", "read", "read"}));
}

TEST_F(MessageViewTest, OneClickReadSurvivesClosingAndARefetch) {
  controller_->menus->openMessages();
  ASSERT_TRUE(waitUntil([&] { return view_->rows().size() == 3; }));
  EXPECT_EQ(view_->detail()->toPlainText(), "") << "nothing selected from the top bar";
  // With nothing selected, opening the overlay alone marks nothing as read.
  EXPECT_EQ(dots(), (QStringList{"unread", "unread", "unread"}));
  QTest::mouseClick(child<QPushButton>(view_, "ReadAllButton"), Qt::LeftButton);
  EXPECT_EQ(dots(), (QStringList{"read", "read", "read"}));
  QTest::mouseClick(child<QToolButton>(view_, "CloseButton"), Qt::LeftButton);
  // The flag and the widget are checked apart: the button has to clear the flag, and the layer has
  // to follow it.
  EXPECT_FALSE(controller_->chrome.isOpen(RootPageChrome::Overlay::Messages).value());
  EXPECT_FALSE(view_->isVisible());

  // A new bulletin arrives with the next showing; the others stay read.
  provider_.standin().account().content.setBulletins(
      Json::array({{{"id", 4}, {"title", "Fourth"}},
                   {{"id", 1}, {"title", "First"}},
                   {{"id", 3}, {"title", "Third"}}}));
  controller_->menus->openMessages();
  // The count alone is not enough, since the request can be counted while the old rows still
  // stand. The new first title shows that the list was rebuilt.
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/bulletin") == 2 && titleOf(0) == "Fourth"; }));
  // Read state follows the bulletin's id and not its row: id 1 moved from row 0 to row 1 and stays
  // read, while id 4 now in row 0 is unread.
  EXPECT_EQ(dots(), (QStringList{"unread", "read", "read"}));
}

TEST_F(MessageViewTest, LongTitlesTakeTwoLinesAtMost) {
  // Replaces the three bulletins from SetUp before the first showing, so the list has a single
  // row.
  provider_.standin().account().content.setBulletins(Json::array(
      {{{"id", 9},
        {"title", "A very long bulletin title that goes on and on across many lines of the list"},
        {"subtitle", "short"}}}));
  controller_->menus->openMessages();
  ASSERT_TRUE(waitUntil([&] { return view_->rows().size() == 1; }));
  const QString title = titleOf(0);
  // The label's text carries its own line break, so one newline means two lines. The ellipsis
  // checked next shows that the rest was cut.
  EXPECT_EQ(title.count('\n'), 1) << title.toStdString();
  EXPECT_TRUE(title.endsWith(QChar(0x2026))) << title.toStdString();
}

}  // namespace
}  // namespace kiv::ui
