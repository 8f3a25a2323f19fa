// The filter bar in the real root page, signed in against the stand-in
// provider, one copy per list tab as the rotating-IP pane places them: the
// shared texts, each tab's own filter, the drop-downs' searches and picks,
// "Limit Country", the range fields' typing, the line-list search reaching
// the provider, and the bar's switches in both themes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/my_app.h"
#include "common/services.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_filter_widget.h"
#include "pages/home/view/home_page.h"
#include "pages/login/view/login_page.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/standin_provider.h"
#include "utils/local_storage.h"
#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

constexpr int kCountries = 7;  // the stand-in's area table
constexpr int kCities = 23;

// Runs the whole root page against the provider. The bars are placed by hand but work on the
// page's own controller, so what a test does in a bar can be checked in the view models and in the
// provider's log.
class FilterWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.isValid());
    // The settings go to a file in the temporary folder, so no test sees what another one, or the
    // user's own program, has stored.
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    root_->resize(1200, 720);
    root_->build(englishLocale());
    root_->show();
    // Borrowed from the page, which build() has made by now; it must not be used once TearDown()
    // has dropped root_.
    c_ = root_->homePage()->controller();
    signIn();
    placeBars();
  }

  // The pane and the bars are children of the home page and go with it, so pane_, bars_ and c_ all
  // dangle from here on. The provider is still running at this point.
  void TearDown() override { root_.reset(); }

  // Through the sign-in dialog of the signed-out start; the sign-in loads
  // the location tables.
  void signIn() {
    ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() != nullptr; }));
    LoginPage* page = root_->homePage()->loginPage();
    QTest::keyClicks(page->emailField(), "alice@example.com");
    QTest::keyClicks(page->passwordField(), "secret-pw");
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    // The dialog is gone after a successful sign-in, so `page` must not be touched below this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return root_->homePage()->loginPage() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return fullLists(); }));
  }

  // True when the countries and cities are complete and the other two lists have any rows at all.
  // Tests wait for it after sign-in and again after clearing the filters, so that typing starts
  // from full lists.
  bool fullLists() const {
    const HomeSearchViewModel& s = *c_->homeSearchViewModel;
    return s.lineListPicker.countryModels.size() == kCountries &&
           s.lineListPicker.cityModels.size() == kCities &&
           !s.lineListPicker.ispModels.value().isEmpty() &&
           !s.lineListPicker.postalModels.value().isEmpty();
  }

  // One view per list tab, the bar on top of a list, shown by the selected
  // tab. The second tab's bar is made first and placed afterwards.
  void placeBars() {
    pane_ = new QStackedWidget(root_->homePage());
    pane_->setGeometry(0, 0, 1000, 640);
    for (int tab = 1; tab <= 3; ++tab) {
      auto* view = new QWidget(pane_);
      auto* layout = new QVBoxLayout(view);
      layout->setContentsMargins(11, 13, 11, 0);
      // Every bar gets the same view models, which is why a text typed into one copy appears in
      // the others.
      auto* bar = new IspProxyFilterWidget(c_->chrome, *c_->menus, *c_->homeSearchViewModel,
                                           *c_->ispProxyFilterViewModel, *c_->today,
                                           c_->autoRefreshText, tab == 2 ? nullptr : view);
      // The layout makes the view the parent of the second bar, which was created without one.
      layout->addWidget(bar);
      layout->addWidget(new QListView(view), 1);
      pane_->addWidget(view);
      bars_.append(bar);
    }
    // Tabs count from 1 and the pages of the stack from 0. The clamp keeps a tab outside the three
    // on a valid page: 0 gives page 0, and 5 gives page 2.
    bindCall(
        pane_,
        [this] { pane_->setCurrentIndex(qBound(1, c_->chrome.ispProxyTabIndex().value(), 3) - 1); },
        c_->chrome.ispProxyTabIndex());
    pane_->show();
    // Lets pending events run, so that layout and showing are done before a test clicks anything.
    QTest::qWait(0);
  }

  // Uses the same clamp as the pane, so this is the bar on the visible page. It follows the
  // selected tab, so a pointer taken before a tab change belongs to the earlier bar.
  IspProxyFilterWidget* bar() const {
    return bars_.at(qBound(1, c_->chrome.ispProxyTabIndex().value(), 3) - 1);
  }
  QLineEdit* input(LocationLevel level) const { return bar()->field(level)->input(); }
  // Looks up a widget by its object name within the selected tab's bar only, and gives null if
  // there is none of that type.
  template <class Widget>
  Widget* child(const char* name) const {
    return bar()->findChild<Widget*>(QString::fromLatin1(name));
  }
  void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  QStringList rowsOf(LocationLevel level) const {
    QStringList rows;
    const QAbstractItemModel* model = bar()->dropDown(level)->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.append(model->index(row, 0).data().toString());
    }
    return rows;
  }

  // Taps the field, types, and picks the row with that label.
  void pick(LocationLevel level, const QString& typed, const QString& label) {
    click(input(level));
    QTest::keyClicks(input(level), typed);
    HomeSearchView* dropDown = bar()->dropDown(level);
    ASSERT_TRUE(dropDown->isVisible());
    // A missing label gives -1, which the check below stops before it becomes an invalid index.
    // With equal labels the first row is taken.
    const int row = int(rowsOf(level).indexOf(label));
    ASSERT_GE(row, 0) << label.toStdString() << " not in " << rowsOf(level).join(',').toStdString();
    QListView* list = dropDown->list();
    const QModelIndex index = list->model()->index(row, 0);
    // visualRect() answers in viewport coordinates, so the row has to be scrolled into view for
    // the click at its centre to land on it.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    EXPECT_FALSE(dropDown->isVisible()) << "a pick closes its drop-down";
  }

  // The order is fixed: country, state, city, ISP, postal code. The expected lists in the tests
  // follow it.
  QStringList texts() const {
    QStringList shown;
    for (const auto level : {LocationLevel::Country, LocationLevel::State, LocationLevel::City,
                             LocationLevel::Isp, LocationLevel::Postal}) {
      shown.append(input(level)->text());
    }
    return shown;
  }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  std::unique_ptr<MyApp> root_;
  HomePageController* c_ = nullptr;
  QStackedWidget* pane_ = nullptr;
  QList<IspProxyFilterWidget*> bars_;
};

TEST_F(FilterWidgetTest, OneTextAcrossTheCopiesAndEachTabRestoresItsOwn) {
  click(input(LocationLevel::Country));
  QTest::keyClicks(input(LocationLevel::Country), "US");
  for (IspProxyFilterWidget* copy : bars_) {
    EXPECT_EQ(copy->field(LocationLevel::Country)->input()->text(), "US");
  }
  // The search is what stores the typed country as the first tab's filter; the last step of the
  // tab list below depends on it.
  click(child<QPushButton>("SearchButton"));
  EXPECT_EQ(c_->lines->proxyListFilter().value().country, "US");

  FilterModel today;
  today.country = "JP";
  today.ispName = "KDDI Corporation";
  // Sets the second tab's filter without going through the fields, so its texts can appear only by
  // switching to that tab.
  c_->today->setFilter(today);
  // The order matters: tab 3 has no filter and comes right after JP, so leftover texts would show,
  // and tab 1 comes last to prove that US survived both switches.
  const struct {
    int tab;
    QString country;
    QString isp;
  } tabs[] = {{2, "JP", "KDDI Corporation"}, {3, "", ""}, {1, "US", ""}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.tab);
    c_->navigation->ispProxyTopNavigationClick(t.tab, false);
    for (IspProxyFilterWidget* copy : bars_) {
      EXPECT_EQ(copy->field(LocationLevel::Country)->input()->text(), t.country);
      EXPECT_EQ(copy->field(LocationLevel::Isp)->input()->text(), t.isp);
    }
  }
}

TEST_F(FilterWidgetTest, LineListSearchReachesTheProviderWithTheRightForm) {
  // The row's label has brackets, while the field and the request carry the bare code US.
  pick(LocationLevel::Country, "u", "[US]");
  pick(LocationLevel::State, "tx", "TX");
  pick(LocationLevel::City, "dal", "dallas");
  pick(LocationLevel::Isp, "com", "Comcast Cable Communications");
  click(child<QToolButton>("ExpandToggle"));
  pick(LocationLevel::Postal, "752", "75201");
  QTest::keyClicks(child<QLineEdit>("StartIpField"), "10.0.0.1");
  QTest::keyClicks(child<QLineEdit>("EndIpField"), "10.0.0.99");
  EXPECT_EQ(texts(), (QStringList{"US", "TX", "dallas", "Comcast Cable Communications", "75201"}));

  // Drops what sign-in and the picks have sent, so the entry found below comes from the search
  // button.
  provider_.standin().requestLog().clear();
  click(child<QPushButton>("SearchButton"));
  const auto entry = provider_.requestFor("/v2/get_line_list");
  ASSERT_TRUE(entry.has_value());
  const auto& form = (*entry)["form"];
  // A field missing from the form reads as "?" and fails its comparison with the value shown.
  EXPECT_EQ(form.value("country", "?"), "US");
  EXPECT_EQ(form.value("state", "?"), "TX");
  EXPECT_EQ(form.value("city", "?"), "dallas");
  EXPECT_EQ(form.value("isp", "?"), "Comcast Cable Communications");
  EXPECT_EQ(form.value("postal", "?"), "75201");
  EXPECT_EQ(form.value("startip", "?"), "10.0.0.1");
  EXPECT_EQ(form.value("endip", "?"), "10.0.0.99");
}

TEST_F(FilterWidgetTest, DropDownsNarrowWhileTypingAndPicksFillTheFields) {
  // Typing matches anywhere in a name and ignores case: "AN" finds losangeles, orlando and
  // manchester. A pick also fills the levels above it, so orlando brings FL and US, while an ISP
  // or a zip fills only its own field. Equal zips stay separate rows, as 75001 does.
  const struct {
    const char* name;
    LocationLevel level;
    QString typed;
    QStringList rows;
    QString picked;
    QStringList texts;
  } cases[] = {
      {"country", LocationLevel::Country, "s", {"[US]", "[SG]"}, "[SG]", {"SG", "", "", "", ""}},
      {"state", LocationLevel::State, "tx", {"TX"}, "TX", {"US", "TX", "", "", ""}},
      {"city",
       LocationLevel::City,
       "AN",
       {"losangeles", "sanfrancisco", "sandiego", "orlando", "vancouver", "manchester"},
       "orlando",
       {"US", "FL", "orlando", "", ""}},
      {"isp",
       LocationLevel::Isp,
       "tel",
       {"Deutsche Telekom AG", "British Telecommunications", "Singapore Telecommunications"},
       "British Telecommunications",
       {"", "", "", "British Telecommunications", ""}},
      {"zip",
       LocationLevel::Postal,
       "7500",
       {"75001", "75001", "75008"},
       "75008",
       {"", "", "", "", "75008"}},
  };
  c_->menus->toggleFilterExpanded();
  ASSERT_TRUE(c_->chrome.isFilterExpanded().value());
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    // Each case starts clean; otherwise the texts and narrowed lists of the previous pick would
    // carry over. The lists need not be back at once, hence the wait.
    click(child<QToolButton>("ClearFiltersButton"));
    ASSERT_TRUE(waitUntil([&] { return fullLists(); }));
    click(input(t.level));
    QTest::keyClicks(input(t.level), t.typed);
    HomeSearchView* dropDown = bar()->dropDown(t.level);
    ASSERT_TRUE(dropDown->isVisible());
    EXPECT_EQ(rowsOf(t.level), t.rows);
    // Under its own field, over the list below the bar.
    const QWidget* host = dropDown->parentWidget();
    // A widget's geometry is relative to its own parent, and the drop-down has a different one.
    // Adding the position of the field's parent within that host makes the two comparable.
    const QRect field = bar()->field(t.level)->geometry().translated(
        bar()->field(t.level)->parentWidget()->mapTo(host, QPoint()));
    EXPECT_EQ(dropDown->x(), field.x());
    EXPECT_GT(dropDown->y(), field.bottom());
    EXPECT_EQ(dropDown->size(), QSize(HomeSearchView::kWidth, HomeSearchView::kHeight));

    QListView* list = dropDown->list();
    const QModelIndex index = list->model()->index(int(t.rows.indexOf(t.picked)), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    EXPECT_FALSE(dropDown->isVisible());
    EXPECT_EQ(texts(), t.texts);
  }
}

TEST_F(FilterWidgetTest, EmptyCountryFieldListsTheLimitCountriesInTheirOrder) {
  // Written after sign-in, so the value has to be picked up while the program runs. The codes are
  // in lower case, yet the rows must show them as [JP] and [US].
  root_->services().storage.writeSetting(setting::kLimitCountry, QStringLiteral("jp,us"));
  click(input(LocationLevel::Country));
  QTest::keyClicks(input(LocationLevel::Country), "g");
  // Neither country is in the limit list: a typed search goes through all countries, and the limit
  // applies only to the empty field.
  EXPECT_EQ(rowsOf(LocationLevel::Country), (QStringList{"[GB]", "[SG]"}));
  QTest::keyClick(input(LocationLevel::Country), Qt::Key_Backspace);
  // The order of the setting, Japan before the United States, is part of what is checked.
  const QStringList limited{"[JP]", "[US]"};
  EXPECT_TRUE(waitUntil([&] { return rowsOf(LocationLevel::Country) == limited; }))
      << rowsOf(LocationLevel::Country).join(',').toStdString();
}

TEST_F(FilterWidgetTest, RangeFieldsTakeDigitsAndDotsAndEndAGroupAtTheFourthDigit) {
  c_->menus->toggleFilterExpanded();
  ASSERT_TRUE(c_->chrome.isFilterExpanded().value());
  QLineEdit* field = child<QLineEdit>("StartIpField");
  // The fourth digit of a group is replaced by a dot and is itself lost: in "192168" the second 1
  // becomes the dot, then 6 and 8 follow, giving "192.68". Letters are dropped without a trace, so
  // "1a9.b2" leaves "19.2".
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"1921", "192."},
               {"192168", "192.68"},
               {"10.0.0.1", "10.0.0.1"},
               {"1a9.b2", "19.2"},
               {"x", ""}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.typed);
    // Clears the shared controller and not the line edit; the field has to follow it, or the text
    // of the previous case would stand before the new one.
    c_->homeSearchViewModel->lineListPicker.startIpController.clear();
    QTest::keyClicks(field, t.typed);
    EXPECT_EQ(field->text(), t.shown);
    EXPECT_EQ(c_->homeSearchViewModel->lineListPicker.startIpController.text(), t.shown);
  }
}

TEST_F(FilterWidgetTest, TheBarsSwitches) {
  HomeSearchViewModel& s = *c_->homeSearchViewModel;
  // A field's tap closes the other drop-downs; an arrow leaves them open.
  click(input(LocationLevel::Isp));
  // The arrow opens the country list beside the ISP list, so two are open when the tap on the city
  // field has to close both.
  click(bar()->field(LocationLevel::Country)->arrow());
  EXPECT_TRUE(s.showIspSearch.value());
  EXPECT_TRUE(bar()->dropDown(LocationLevel::Country)->isVisible());
  click(input(LocationLevel::City));
  EXPECT_FALSE(s.showIspSearch.value());
  EXPECT_FALSE(s.showCountrySearch.value());
  EXPECT_TRUE(bar()->dropDown(LocationLevel::City)->isVisible());
  click(input(LocationLevel::City));
  EXPECT_TRUE(s.showCitySearch.value()) << "a tap into an open drop-down keeps it";

  auto* rangeRow = child<QWidget>("FilterRangeRow");
  auto* toggle = child<QToolButton>("ExpandToggle");
  EXPECT_FALSE(rangeRow->isVisible());
  EXPECT_EQ(toggle->text(), "Expand");
  click(toggle);
  EXPECT_TRUE(rangeRow->isVisible());
  EXPECT_EQ(toggle->text(), "Retract");

  auto* box = child<QWidget>("AutoRefreshBox");
  EXPECT_FALSE(box->isVisible());
  click(child<QToolButton>("AutoRefreshGear"));
  EXPECT_TRUE(box->isVisible());
  click(child<QToolButton>("AutoRefreshButton"));
  EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::AutoRefresh).value());
  // The gear must also close the interval menu that the button beside it has just opened.
  click(child<QToolButton>("AutoRefreshGear"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::AutoRefresh).value());

  // The box exists in every copy of the bar and is merely hidden here, so the lookup gives a
  // widget and not null.
  EXPECT_FALSE(child<QCheckBox>("ShowOfflineIpCheck")->isVisible());
  c_->navigation->ispProxyTopNavigationClick(2, false);
  // Looked up again because the selected bar has changed; the earlier lookup would give the first
  // tab's hidden box.
  auto* offline = child<QCheckBox>("ShowOfflineIpCheck");
  EXPECT_TRUE(offline->isVisible()) << "only on the today tab";
  EXPECT_TRUE(offline->isChecked());
  click(offline);
  EXPECT_FALSE(c_->today->showOfflineIp().value());
}

TEST_F(FilterWidgetTest, DropDownAndFieldsFollowTheTheme) {
  click(input(LocationLevel::Country));
  HomeSearchView* dropDown = bar()->dropDown(LocationLevel::Country);
  ASSERT_TRUE(dropDown->isVisible());
  // The drop-down stays open through both rounds, so the second one checks that a widget already
  // on screen takes on the new colours.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    c_->chrome.setDark(dark);
    // Lets the style change and its repaints run before the widgets are grabbed.
    QTest::qWait(0);
    const QImage image = dropDown->grab().toImage();
    // Past the rows' text, inside the border.
    EXPECT_EQ(QColor(image.pixel(image.width() - 12, image.height() - 3)),
              themeColor(ThemeColor::Card, dark));
    // The colour is read from the middle of the grabbed field. A QColor made from a pixel value
    // ignores its alpha, so the comparison is with an opaque theme colour.
    const QImage field = bar()->field(LocationLevel::State)->grab().toImage();
    EXPECT_EQ(QColor(field.pixel(field.width() / 2, field.height() / 2)),
              themeColor(ThemeColor::InputBackground, dark));
  }
}

}  // namespace
}  // namespace kiv::ui
