// The API-extraction pane against the real engine and the stand-in: the
// link copied from the form extracts lines that the engine binds to local
// ports, and the examples name the engine's address and work as shown
// (freeing two bound ports with the free_port example).
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_example_widget.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_widget.h"
#include "support/qstring_printer.h"
#include "support/signed_in_engine_fixture.h"

namespace kiv::ui {
namespace {

using test::waitUntil;

class ApiLinkEngineTest : public SignedInEngineTest {
 protected:
  void SetUp() override {
    SignedInEngineTest::SetUp();
    ASSERT_TRUE(waitUntil([&] { return controller_->account->ipBalance().value() > 0; }));

    pane_ =
        std::make_unique<ApiProxyWidget>(controller_->chrome, *controller_->apiLink,
                                         *controller_->homeSearchViewModel, *controller_->menus);
    pane_->resize(1000, 620);
    pane_->show();
  }

  void TearDown() override {
    pane_.reset();
    SignedInEngineTest::TearDown();
  }

  template <class Widget>
  Widget* child(const char* name) const {
    return pane_->findChild<Widget*>(QString::fromLatin1(name));
  }
  // Replaces a field's text as a user does: select all, type over it.
  void retype(const char* field, const QString& text) {
    auto* edit = child<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // The link of the form, as "Copy Link" puts it on the clipboard.
  std::string copiedLink() {
    QTest::mouseClick(child<QPushButton>("CopyLinkButton"), Qt::LeftButton);
    EXPECT_FALSE(effects_.clipboard.isEmpty());
    return effects_.clipboard.value(effects_.clipboard.size() - 1).toStdString();
  }
  // Binds `count` lines from `port` through the copied link; the engine's answer.
  std::optional<std::string> extract(int port, int count, const char* dataType = "ApiTxtRadio") {
    retype("ApiStartPortField", QString::number(port));
    retype("ApiExtractNumField", QString::number(count));
    QTest::mouseClick(child<QRadioButton>(dataType), Qt::LeftButton);
    link_ = copiedLink();
    return curl({link_});
  }

  std::unique_ptr<ApiProxyWidget> pane_;
  std::string link_;
};

TEST_F(ApiLinkEngineTest, CopiedLinkExtractsLinesTheEngineBinds) {
  const std::string engine = "127.0.0.1:" + std::to_string(ports_.apiPort);
  const struct {
    const char* dataType;
    const char* answer;  // %1 and %2: the two ports
  } cases[] = {
      {"ApiTxtRadio", "127.0.0.1:%1\r\n127.0.0.1:%2\r\n"},
      {"ApiJsonRadio", R"([{"ip":"127.0.0.1","port":%1},{"ip":"127.0.0.1","port":%2}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataType);
    const int port = test::freeTcpPortRange(2);
    const auto answer = extract(port, 2, c.dataType);
    EXPECT_EQ(link_.rfind("http://" + engine + "/api/batch_get_ip?num=2&", 0), 0u) << link_;
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QString::fromLatin1(c.answer).arg(port).arg(port + 1).toStdString());
    for (const int bound : {port, port + 1}) {
      EXPECT_EQ(curlThrough(QString::number(bound), target()),
                std::optional<std::string>(kTargetBody))
          << bound;
    }
  }
}

TEST_F(ApiLinkEngineTest, ExamplesNameTheEngineAndFreeingPortsWorksAsShown) {
  const QString address = QStringLiteral("127.0.0.1:%1").arg(ports_.apiPort);
  const QString oneLine = "- http://" + address + "/api/batch_get_ip?num=1&";
  const QStringList expected = {
      "- http://" + address + "/api/batch_get_ip?num=1&port=40000&country=random",
      oneLine + "country=US",
      oneLine + "country=US&state=NewYork",
      oneLine + "country=US&state=NewYork&city=NewYork",
      oneLine + "isp=000",
      oneLine + "zip=000",
      oneLine + "port=40010",
      "- curl -d \"port=40000,40001\" http://" + address + "/api/free_port",
      "- http://" + address + "/api/free_all_port",
  };
  ApiProxyExampleWidget* examples = pane_->examples();
  for (int i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(examples->requestLine(i + 1), expected.at(i)) << "example " << i + 1;
  }

  // The free_port example names ports 40000 and 40001, which lie in the
  // range the system gives out for outgoing connections (any program's
  // connection may hold them): run it as shown on two ports of the test's.
  const int first = test::freeTcpPortRange(2);
  const QString names = QStringLiteral("%1,%2").arg(first).arg(first + 1);
  ASSERT_EQ(
      extract(first, 2),
      QStringLiteral("127.0.0.1:%1\r\n127.0.0.1:%2\r\n").arg(first).arg(first + 1).toStdString());
  ASSERT_EQ(curlThrough(QString::number(first + 1), target()),
            std::optional<std::string>(kTargetBody));

  const QStringList sent =
      QProcess::splitCommand(examples->requestLine(8).mid(2).replace("40000,40001", names));
  std::vector<std::string> argv;
  for (const QString& argument : sent) argv.push_back(argument.toStdString());
  const auto result = test::runProcess(argv, std::chrono::seconds(15), {},
                                       {"http_proxy=", "HTTP_PROXY=", "ALL_PROXY=", "all_proxy="});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const int port : {first, first + 1}) {
    EXPECT_FALSE(curlThrough(QString::number(port), target()).has_value()) << port << " was freed";
  }
}

}  // namespace
}  // namespace kiv::ui
