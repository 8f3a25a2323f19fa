// The auto-proxy tab in the real root page of a signed-in user: its widgets
// reach the controller as a user works them, and the tab is drawn in both
// themes and all four languages with every text in its place. The pictures
// are saved under KIV_SHOT_DIR when it is set.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include "lang/translation_mgr.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_filter_widget.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"
#include "support/root_page_fixture.h"
#include "widget/home_search_view.h"

namespace kiv::ui {
namespace {

class AutoProxyTab : public RootPageTest {
 protected:
  void openTab() {
    const QList<QPushButton*> tabs = root_->findChildren<QPushButton*>("TabLabel");
    ASSERT_EQ(tabs.size(), 5);
    clickOn(tabs[3]);
    ASSERT_EQ(c_->ispProxyTopNavigationViewModel->selectedTab.value(), 4);
    ASSERT_TRUE(waitUntil([&] { return shown("AutoBeginPortField") != nullptr; }));
  }

  // The widget of that name when it is on screen.
  template <class Widget = QWidget>
  Widget* shown(const char* name) const {
    auto* widget = find<Widget>(name);
    return widget && widget->isVisible() ? widget : nullptr;
  }

  void type(const char* field, const QString& text) {
    auto* input = shown<QLineEdit>(field);
    ASSERT_NE(input, nullptr) << field;
    input->setFocus();
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input, text);
  }
};

TEST_F(AutoProxyTab, TheWidgetsWorkTheFormAndShowTheRun) {
  start(true);
  openTab();
  type("AutoBeginPortField", "99999");
  EXPECT_EQ(shown<QLineEdit>("AutoBeginPortField")->text(), "65535");
  type("AutoBeginPortField", "65000");
  type("AutoPortNumField", "600");
  EXPECT_EQ(shown<QLineEdit>("AutoPortNumField")->text(), "536");
  EXPECT_EQ(c_->autoProxy->autoProxyFilter().value().num, "536");

  // The second row comes and goes with the toggle; its values stay.
  EXPECT_EQ(shown("AutoZipBox"), nullptr);
  clickOn(shown("AutoExpandToggle"));
  ASSERT_NE(shown("AutoZipBox"), nullptr);
  EXPECT_EQ(shown<QToolButton>("AutoExpandToggle")->text(), "Retract");
  type("AutoStartIpField", "1921");
  EXPECT_EQ(c_->autoProxy->autoProxyFilter().value().startIp, "192.");
  clickOn(shown("AutoExpandToggle"));
  EXPECT_EQ(shown("AutoZipBox"), nullptr);
  EXPECT_EQ(c_->homeSearchViewModel->autoPicker.startIpController.text(), "192.");

  // A tap in the country field opens its drop-down under it; a row picks.
  clickOn(shown("AutoCountryField"));
  auto* filter = find<IspproxyAutoproxyFilterWidget>("IspproxyAutoproxyFilterWidget");
  HomeSearchView* countries = filter->dropDown(LocationLevel::Country);
  ASSERT_TRUE(waitUntil([&] { return countries->isVisible(); }));
  EXPECT_EQ(placeOf(countries).top(), placeOf(shown("AutoCountryBox")).bottom() + 5);
  ASSERT_GT(countries->list()->model()->rowCount(), 0);
  const QString first = c_->homeSearchViewModel->autoPicker.countryModels.at(0).code;
  QListView* rows = countries->list();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                    rows->visualRect(rows->model()->index(0, 0)).center());
  EXPECT_EQ(c_->homeSearchViewModel->autoPicker.countryController.text(), first);
  EXPECT_EQ(c_->autoProxy->autoProxyFilter().value().country, first);
  EXPECT_FALSE(countries->isVisible());

  auto* button = shown<QPushButton>("AutoProxyStartButton");
  EXPECT_EQ(button->text(), "Start Auto Proxy");
  PartProbe::markAutoProxyRunning(*c_->autoProxy, true);
  EXPECT_EQ(button->text(), "Stop Auto Proxy");
  EXPECT_TRUE(button->property("running").toBool());
}

// The block is collapsed whenever it is shown anew: after a theme change
// and on coming back to the tab; the hidden values stay.
TEST_F(AutoProxyTab, TheBlockCollapsesOnAThemeChangeAndOnComingBack) {
  start(true);
  openTab();
  const struct {
    const char* name;
    std::function<void()> showAnew;
  } cases[] = {
      {"theme change", [&] { c_->chrome.setDark(!c_->chrome.isDark().value()); }},
      {"another tab and back",
       [&] {
         c_->navigation->ispProxyTopNavigationClick(1, c_->chrome.isDark().value());
         c_->navigation->ispProxyTopNavigationClick(4, c_->chrome.isDark().value());
       }},
      {"another pane and back",
       [&] {
         c_->leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::Setting);
         c_->leftNavigationViewModel->leftNavigationClick(LeftNavigationViewModel::IspProxy);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    clickOn(shown("AutoExpandToggle"));
    ASSERT_NE(shown("AutoZipBox"), nullptr);
    type("AutoStartIpField", "10.");
    k.showAnew();
    ASSERT_TRUE(waitUntil([&] { return shown("AutoExpandToggle") != nullptr; }));
    EXPECT_EQ(shown("AutoZipBox"), nullptr);
    EXPECT_EQ(shown<QToolButton>("AutoExpandToggle")->text(), "Expand");
    EXPECT_EQ(c_->homeSearchViewModel->autoPicker.startIpController.text(), "10.");
  }
}

class AutoProxyTabPictures : public AutoProxyTab, public ::testing::WithParamInterface<TextLocale> {
 protected:
  QImage shot(const QString& name) {
    QTest::qWait(50);
    const QImage image = root_->grab().toImage();
    if (const QString folder = qEnvironmentVariable("KIV_SHOT_DIR"); !folder.isEmpty()) {
      image.save(folder + QStringLiteral("/auto-proxy-") + name + QStringLiteral(".png"));
    }
    return image;
  }

  // A text that the widget shows whole, not cut.
  static void expectWhole(const QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr);
    EXPECT_LE(widget->fontMetrics().horizontalAdvance(text), widget->contentsRect().width())
        << widget->objectName().toStdString() << ": " << text.toStdString();
  }
};

TEST_P(AutoProxyTabPictures, AreDrawnWholeInBothThemes) {
  start(true, GetParam());
  openTab();
  clickOn(shown("AutoExpandToggle"));
  const QString language = GetParam().languageCode;
  const QImage light = shot(language + QStringLiteral("-light"));
  c_->chrome.setDark(true);
  clickOn(shown("AutoExpandToggle"));  // the theme change collapsed it
  const QImage dark = shot(language + QStringLiteral("-dark"));
  EXPECT_NE(light, dark);

  auto* button = shown<QPushButton>("AutoProxyStartButton");
  expectWhole(button, button->text());
  // Running, and a drop-down open over the form.
  PartProbe::markAutoProxyRunning(*c_->autoProxy, true);
  shot(language + QStringLiteral("-running-dark"));
  expectWhole(button, button->text());
  c_->chrome.setDark(false);
  clickOn(shown("AutoCountryField"));
  shot(language + QStringLiteral("-drop-down"));
  for (const char* name : {"AutoClearFiltersButton", "AutoExpandToggle"}) {
    auto* tool = shown<QToolButton>(name);
    ASSERT_NE(tool, nullptr) << name;
    EXPECT_GE(tool->width(), tool->sizeHint().width()) << name;
  }
  for (QLabel* label : find("AutoProxyPortForm")->findChildren<QLabel*>()) {
    if (label->objectName() == "AutoProxyTip") {
      // Two lines at most, all of it.
      EXPECT_LE(label->heightForWidth(label->width()), label->maximumHeight())
          << label->text().toStdString();
    } else {
      expectWhole(label, label->text());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AutoProxyTabPictures,
                         ::testing::Values(TextLocale{"en", ""}, TextLocale{"zh", "tw"},
                                           TextLocale{"vi", ""}, TextLocale{"id", ""}),
                         [](const auto& info) { return info.param.languageCode.toStdString(); });

}  // namespace
}  // namespace kiv::ui
