// The API-extraction tab in the real root page of a signed-in user, against
// the stand-in provider: the link as the form composes it (defaults, each
// field and pick, the limits, the billing mode, the clearing), the form's
// drop-downs, its three buttons, and its look in both themes and the four
// languages. The pictures are saved under KIV_SHOT_DIR when it is set.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "common/shared_state.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_filter_widget.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"
#include "support/qstring_printer.h"
#include "support/recording_browser.h"
#include "support/root_page_fixture.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"
#include "widget/overlay_widget.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

const QString kRandoms = "&country=random&state=random&city=random&isp=random&zip=random";

// The helpers reach widgets by object name and drive them with mouse and key events, so the link
// is checked through the same handlers a user sets off. They are public because the table's
// functions get the fixture by reference, and a test class derived from it may not use protected
// members through such a reference.
class ApiProxyPaneTest : public RootPageTest {
 public:
  void SetUp() override {
    start(true);
    // The start's line list comes under the loading overlay, whose end would
    // also take away a toast this test looks for.
    ASSERT_TRUE(waitUntil([&] { return !c_->lines->lineList().value().isEmpty(); }));
    // The picks below look rows up by label, so the location tables must be loaded first. 23 is
    // the length of the fixture's city list with no filter on it, and resetForm() waits for the
    // same number.
    HomeSearchViewModel& s = *c_->homeSearchViewModel;
    ASSERT_TRUE(waitUntil([&] { return s.apiPicker.cityModels.size() == 23; }));
    // The pane has to be on show before a test clicks into it. A fatal failure in the checks that
    // follow keeps the test body from running, so pane_ is not null there.
    clickOn(find<IspProxyListTypeWidget>("IspProxyListTypeWidget")->tab(5));
    pane_ = find<ApiProxyWidget>("ApiProxyWidget");
    ASSERT_NE(pane_, nullptr);
    ASSERT_TRUE(pane_->isVisible());
  }

  // Searches all descendants of the pane and gives null unless both the object name and the widget
  // type match. The default type serves callers that need no more than a QWidget.
  template <class Widget = QWidget>
  Widget* child(const char* name) const {
    return pane_->findChild<Widget*>(QString::fromLatin1(name));
  }
  QLineEdit* input(LocationLevel level) const { return pane_->form()->field(level)->input(); }
  QString field(const char* name) const { return child<QLineEdit>(name)->text(); }
  QString link() const { return field("ApiLinkField"); }
  // The link after the engine's address and path.
  QString query() const {
    const QString start =
        "http://" + c_->apiLink->extractionAddress().value() + "/api/batch_get_ip";
    // A link with another start comes back whole behind a marker, so the failed comparison prints
    // the full link. Otherwise the address and path are cut off and the result begins with the
    // question mark, as in "?num=10&country=...".
    return link().startsWith(start) ? link().mid(start.size()) : "not at the engine: " + link();
  }

  void click(QWidget* widget) { clickOn(widget); }
  // Adds to what the field already holds, since nothing is selected or deleted first. The link
  // cases count on resetForm() having emptied the location fields; retype() is the one that
  // replaces a text.
  void type(LocationLevel level, const QString& text) {
    click(input(level));
    QTest::keyClicks(input(level), text);
  }
  // Replaces a field's text as a user does: select all, type over it (or
  // delete it).
  void retype(const char* name, const QString& text) {
    auto* edit = child<QLineEdit>(name);
    click(edit);
    // The selection comes after the click, because a click into the field would drop it and the
    // typed text would be inserted into the old one.
    edit->selectAll();
    // keyClicks() with an empty text sends no key at all, so the old text would stay. One
    // Backspace on the selection removes it and still goes through the field's own edit handling.
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(edit, text);
    }
  }
  // Reads the list's model and not the painted rows, so rows scrolled out of view are included.
  // The order is that of the narrowed list, which makes a position in the result usable as the row
  // for pickRow().
  QStringList rowsOf(LocationLevel level) const {
    QStringList rows;
    const QAbstractItemModel* model = pane_->dropDown(level)->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.append(model->index(row, 0).data().toString());
    }
    return rows;
  }
  void pickRow(LocationLevel level, int row) {
    QListView* list = pane_->dropDown(level)->list();
    const QModelIndex index = list->model()->index(row, 0);
    // visualRect() is in viewport coordinates, so for a row outside the visible part its centre
    // would lie outside the viewport and the click would miss. Scrolling must come before the
    // rectangle is asked for.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  }
  // Taps the field, types, and picks the row with that label.
  void pick(LocationLevel level, const QString& typed, const QString& label) {
    type(level, typed);
    // The row is looked up after the typing, because typing narrows the list and moves the rows.
    // The label must match exactly: typing "dal" leaves "dallas" among the rows, and a label that
    // is absent gives -1.
    const int row = int(rowsOf(level).indexOf(label));
    // A failed assertion leaves only this helper, not the test that called it. It keeps pickRow()
    // from being called with row -1.
    ASSERT_GE(row, 0) << label.toStdString() << " not in " << rowsOf(level).join(',').toStdString();
    pickRow(level, row);
    EXPECT_FALSE(pane_->dropDown(level)->isVisible()) << "a pick closes its drop-down";
  }

  // The form as a new start shows it, in IP billing.
  void resetForm() {
    // An open list lies over the rows below its field.
    click(child<QLabel>("ApiParameterHeading"));
    // One page serves the whole table, and the lock row leaves "0" in the shared state. Without
    // this it would carry over into the rows after it.
    services().shared.autoProxyAuthLock.reset();
    // Billing is put back before the fields are set, since a billing switch itself empties the
    // form. It is called only when needed, after a row that went over to traffic billing.
    if (!c_->account->isIpBilling().value()) c_->account->switchBillingMode(true);
    // Clearing leaves the start port, the count and the TXT/JSON choice as they are, so those
    // three are put back one by one below.
    click(child<QToolButton>("ApiClearFiltersButton"));
    retype("ApiStartPortField", "50000");
    retype("ApiExtractNumField", "10");
    click(child<QRadioButton>("ApiTxtRadio"));
    // A pick in the row before may have narrowed the city list. The full 23 rows show that the
    // cleared filters have reached it, so the next row can find its labels.
    ASSERT_TRUE(
        waitUntil([&] { return c_->homeSearchViewModel->apiPicker.cityModels.size() == 23; }));
  }
  Services& services() const { return root_->services(); }

  ApiProxyWidget* pane_ = nullptr;
};

// One row of the table: what the user does on a fresh form, then what must be seen. Field and link
// are checked apart because they can differ: 70000 leaves "0" in the port field while the link
// carries port=50000, whereas 400001 becomes 65535 in both.
struct LinkCase {
  const char* name;
  std::function<void(ApiProxyPaneTest&)> act;
  QString query;
  // The start-port and count fields as shown afterwards.
  QString startPort = "50000";
  QString count = "10";
};

TEST_F(ApiProxyPaneTest, TheLinkFollowsTheFieldsAsShown) {
  using L = LocationLevel;
  // The end of the link in IP billing, where auth is 0; the rows with traffic billing spell out
  // their own end with auth=1. Rows that change the type or the port do so too.
  const QString ip = "&t=txt&port=50000&auth=0";
  // The rows show which fields count as typed and which need a pick: a typed country goes into the
  // link as it stands, in its typed case, while a typed ISP leaves isp=random until a row of its
  // list is picked.
  const LinkCase cases[] = {
      {"a new start", [](auto&) {}, "?num=10" + kRandoms + ip},
      {"a typed country as typed", [](auto& t) { t.type(L::Country, "us"); },
       "?num=10&country=us&state=random&city=random&isp=random&zip=random" + ip},
      {"a picked state brings its country", [](auto& t) { t.pick(L::State, "tx", "TX"); },
       "?num=10&country=US&state=TX&city=random&isp=random&zip=random" + ip},
      {"a picked city brings its state and country",
       [](auto& t) { t.pick(L::City, "dal", "dallas"); },
       "?num=10&country=US&state=TX&city=dallas&isp=random&zip=random" + ip},
      {"a typed ISP stays out", [](auto& t) { t.type(L::Isp, "com"); }, "?num=10" + kRandoms + ip},
      {"a picked ISP reaches the link, encoded",
       [](auto& t) {
         // The field must show the name with its plain spaces, while in the link each space
         // becomes %20. Encoding belongs to the link alone and must not find its way back into the
         // field.
         t.pick(L::Isp, "com", "Comcast Cable Communications");
         EXPECT_EQ(t.input(L::Isp)->text(), "Comcast Cable Communications");
       },
       "?num=10&country=random&state=random&city=random&isp=Comcast%20Cable%20Communications&zip="
       "random" +
           ip},
      {"a picked zip", [](auto& t) { t.pick(L::Postal, "752", "75201"); },
       "?num=10&country=random&state=random&city=random&isp=random&zip=75201" + ip},
      {"a picked country drops what it empties",
       [](auto& t) {
         // ISP and zip are set first so that there is something to lose. The country is picked by
         // its label "[DE]", but the link gets the bare code DE, and both earlier picks are back
         // to random.
         t.pick(L::Isp, "com", "Comcast Cable Communications");
         t.pick(L::Postal, "752", "75201");
         t.pick(L::Country, "de", "[DE]");
         EXPECT_EQ(t.input(L::Postal)->text(), "");
       },
       "?num=10&country=DE&state=random&city=random&isp=random&zip=random" + ip},
      {"a picked state drops the ISP",
       [](auto& t) {
         // The order matters: with the ISP picked after the state there would be nothing to drop.
         // The link must end up with TX, the country it brings, and isp=random.
         t.pick(L::Isp, "com", "Comcast Cable Communications");
         t.pick(L::State, "tx", "TX");
       },
       "?num=10&country=US&state=TX&city=random&isp=random&zip=random" + ip},
      {"JSON", [](auto& t) { t.click(t.template child<QRadioButton>("ApiJsonRadio")); },
       "?num=10" + kRandoms + "&t=json&port=50000&auth=0"},
      {"count 1500 becomes 1", [](auto& t) { t.retype("ApiExtractNumField", "1500"); },
       "?num=1" + kRandoms + ip, "50000", "1"},
      {"letters never reach the count", [](auto& t) { t.retype("ApiExtractNumField", "2x5"); },
       "?num=25" + kRandoms + ip, "50000", "25"},
      {"port 70000 shows 0 and takes the default",
       [](auto& t) { t.retype("ApiStartPortField", "70000"); }, "?num=10" + kRandoms + ip, "0"},
      {"a sixth digit makes 65535", [](auto& t) { t.retype("ApiStartPortField", "400001"); },
       "?num=10" + kRandoms + "&t=txt&port=65535&auth=0", "65535"},
      {"a start port", [](auto& t) { t.retype("ApiStartPortField", "30000"); },
       "?num=10" + kRandoms + "&t=txt&port=30000&auth=0", "30000"},
      {"emptied count and port take the defaults",
       [](auto& t) {
         // Both fields stay empty on screen, as the two empty texts of this row say, while the
         // link falls back to port=50000 and num=10. The defaults are not written into the fields.
         t.retype("ApiStartPortField", "");
         t.retype("ApiExtractNumField", "");
       },
       "?num=10" + kRandoms + ip, "", ""},
      {"traffic billing", [](auto& t) { t.c_->account->switchBillingMode(false); },
       "?num=10" + kRandoms + "&t=txt&port=50000&auth=1"},
      {"the auto-proxy lock leaves the API link alone",
       [](auto& t) {
         // The lock holds "0" while billing is already on traffic, so the two disagree. The
         // country is typed last to have the link composed again with the lock in place; auth=1
         // then shows that this link goes by the billing mode, unlike the auto-proxy form's link.
         t.c_->account->switchBillingMode(false);
         t.services().shared.autoProxyAuthLock = "0";
         t.type(L::Country, "jp");
       },
       "?num=10&country=jp&state=random&city=random&isp=random&zip=random&t=txt&port=50000&"
       "auth=1"},
      {"clearing keeps port, count and type",
       [](auto& t) {
         // Everything the form can hold is moved off its default before the clearing. Afterwards
         // country and zip are random again, but num=5, t=json and port=40000 remain.
         t.type(L::Country, "us");
         t.pick(L::Postal, "752", "75201");
         t.retype("ApiStartPortField", "40000");
         t.retype("ApiExtractNumField", "5");
         t.click(t.template child<QRadioButton>("ApiJsonRadio"));
         t.click(t.template child<QToolButton>("ApiClearFiltersButton"));
       },
       "?num=5" + kRandoms + "&t=json&port=40000&auth=0", "40000", "5"},
      {"the billing switch empties the form",
       [](auto& t) {
         // A picked city, which also fills state and country, and a zip that is only typed: the
         // switch has to empty both kinds. The loop below looks at the five inputs themselves,
         // since an unpicked text could stay on screen without showing in the link.
         t.pick(L::City, "dal", "dallas");
         t.type(L::Postal, "75");
         t.c_->account->switchBillingMode(false);
         for (const auto level : {L::Country, L::State, L::City, L::Isp, L::Postal}) {
           EXPECT_EQ(t.input(level)->text(), "");
         }
       },
       "?num=10" + kRandoms + "&t=txt&port=50000&auth=1"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetForm();
    // Proves the starting point, so a leftover from the row before is reported as such and not as
    // a fault of this row's action. Being fatal, it ends the whole table, because later rows would
    // start from the same doubtful state.
    ASSERT_EQ(query(), "?num=10" + kRandoms + ip);
    c.act(*this);
    EXPECT_EQ(query(), c.query);
    EXPECT_EQ(field("ApiStartPortField"), c.startPort);
    EXPECT_EQ(field("ApiExtractNumField"), c.count);
    // This field shows the port of the engine's API, not the start port above it, so no row may
    // change it.
    EXPECT_EQ(field("ApiPortField"), QString::number(kEngineApiPort));
  }
}

TEST_F(ApiProxyPaneTest, DropDownsOpenUnderTheirFieldsNarrowAndClose) {
  HomeSearchViewModel& s = *c_->homeSearchViewModel;
  // The letter is matched anywhere and in any case: it stands at the start of GB and at the end of
  // SG, and these two rows remain.
  type(LocationLevel::Country, "g");
  HomeSearchView* countries = pane_->dropDown(LocationLevel::Country);
  ASSERT_TRUE(countries->isVisible()) << "typing keeps it open";
  EXPECT_EQ(rowsOf(LocationLevel::Country), (QStringList{"[GB]", "[SG]"}));
  // The drop-down's position is compared in the pane's coordinates, but the field sits deeper,
  // inside the form, and its own x() counts from its direct parent. mapTo() brings both into one
  // system.
  const QRect field = QRect(pane_->form()->field(LocationLevel::Country)->mapTo(pane_, QPoint()),
                            pane_->form()->field(LocationLevel::Country)->size());
  EXPECT_EQ(countries->x(), field.x());
  // bottom() is the last pixel row inside the field, so anything greater starts below it and
  // leaves the typed text uncovered.
  EXPECT_GT(countries->y(), field.bottom());
  EXPECT_EQ(countries->size(), QSize(HomeSearchView::kWidth, HomeSearchView::kHeight));
  pickRow(LocationLevel::Country, 0);
  EXPECT_EQ(input(LocationLevel::Country)->text(), "GB") << "the first of the narrowed list";

  // A tap into a field closes the other lists; an arrow only toggles its own.
  click(input(LocationLevel::Country));
  click(pane_->form()->field(LocationLevel::State)->arrow());
  // Two lists are now open at once, the country's from the tap and the state's from its arrow. The
  // tap into the city field must then close both, so this state is needed for the checks after it.
  EXPECT_TRUE(s.showCountrySearch.value());
  EXPECT_TRUE(pane_->dropDown(LocationLevel::State)->isVisible());
  click(input(LocationLevel::City));
  EXPECT_FALSE(s.showCountrySearch.value());
  EXPECT_FALSE(s.showStateSearch.value());
  // The same widget is looked at before and after the background tap, so the later check means
  // that this list closed and not that another one was found.
  const QWidget* cities = pane_->dropDown(LocationLevel::City);
  EXPECT_TRUE(cities->isVisible());
  EXPECT_EQ(cities->x(), pane_->form()->field(LocationLevel::City)->mapTo(pane_, QPoint()).x());

  // A tap on the background closes it without a pick.
  click(child<QLabel>("ApiParameterHeading"));
  EXPECT_FALSE(cities->isVisible());
  EXPECT_EQ(input(LocationLevel::City)->text(), "");
}

TEST_F(ApiProxyPaneTest, GenerateCopyAndOpen) {
  // Collects the addresses the page opens. It is set up before the first click so that it is in
  // place when the Open button is pressed.
  test::RecordingBrowser browser;
  click(child<QPushButton>("GenerateLinkButton"));
  EXPECT_EQ(root_->overlay()->text(), "Successfully generated");

  // Changes the link after it was generated, so the copied text has to be the link as it stands
  // now and not the one from the moment of the Generate click.
  type(LocationLevel::Country, "us");
  click(child<QPushButton>("CopyLinkButton"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), link());
  EXPECT_EQ(root_->overlay()->text(), "Copy success!");

  click(child<QPushButton>("OpenLinkButton"));
  ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }));
  EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(link())});

  // Signed out (the stored flag decides): the sign-in dialog, and copying
  // still works.
  services().storage.saveIsLogin(false);
  click(child<QPushButton>("OpenLinkButton"));
  ASSERT_TRUE(waitUntil([&] { return page_->loginPage() != nullptr; }));
  // Still the one address from before: when signed out, the click asks for the sign-in in place of
  // opening the link.
  EXPECT_EQ(browser.opened.size(), 1);
  // The clipboard still holds this very link from the first copy, so without clearing it the check
  // below would pass even if nothing were copied.
  QGuiApplication::clipboard()->clear();
  // Called on the controller because the sign-in dialog is open over the page by now.
  c_->apiLink->copyApiLink();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), link());
}

TEST_F(ApiProxyPaneTest, FitsItsTextsInEachLanguageAndKeepsTheCodeBoxDark) {
  const TextLocale locales[] = {englishLocale(), {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  const QString folder = qEnvironmentVariable("KIV_SHOT_DIR");
  for (const TextLocale& locale : locales) {
    TranslationMgr::updateLocale(locale);
    // Qt posts the language change to the widgets as an event. Sending it now, with null for any
    // receiver, puts the new texts in place before the sizes are read, and the short wait after it
    // leaves time for the layouts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QTest::qWait(50);
    for (const bool dark : {false, true}) {
      SCOPED_TRACE((locale.languageCode + (dark ? " dark" : " light")).toStdString());
      c_->chrome.setDark(dark);
      // Lets pending events run so that the new theme is applied before anything is measured or
      // grabbed.
      QTest::qWait(0);
      for (const QWidget* widget : pane_->findChildren<QWidget*>()) {
        // Only labels and buttons have a text whose full width their size hint tells. Hidden ones
        // are passed over, since a layout gives them no place.
        if (!widget->isVisible() || !(qobject_cast<const QLabel*>(widget) ||
                                      qobject_cast<const QAbstractButton*>(widget))) {
          continue;
        }
        EXPECT_GE(widget->width(), widget->sizeHint().width())
            << widget->objectName().toStdString();
        // geometry() is in the parent's coordinates, so the right edge can be held against the
        // parent's width directly. There is a parent in each case, as the widgets are descendants
        // of the pane.
        const QWidget* parent = widget->parentWidget();
        EXPECT_LE(widget->geometry().right(), parent->width())
            << widget->objectName().toStdString();
      }
      QWidget* box = child("ApiExampleBox");
      const QImage image = box->grab().toImage();
      // One pixel near the right edge at half the height, chosen to hit the box's ground and not
      // its text. The expected colour is asked for with the current theme, so it is compared anew
      // in light and dark.
      EXPECT_EQ(QColor(image.pixel(image.width() - 4, image.height() / 2)),
                themeColor(ThemeColor::CodeBackground, dark));
      if (!folder.isEmpty()) {
        root_->grab().save(QStringLiteral("%1/api-%2-%3.png")
                               .arg(folder, locale.languageCode, dark ? "dark" : "light"));
      }
    }
  }
  // The language is set through a static call and would outlast this test. The checks above do not
  // leave the function when they fail, so this line is reached even then.
  TranslationMgr::updateLocale(englishLocale());
}

}  // namespace
}  // namespace kiv::ui
