// The line list under 1,000 lines, offscreen: how long the published list
// takes to reach the screen after the provider's answer is read, and how
// long each frame takes while the rows are scrolled end to end.
//
//   line_list_bench [--runs 5]
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/my_app.h"
#include "http/location_tables.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"
#include "pages/home/view/home_page.h"
#include "pages/home/view/home_page_panes.h"
#include "standin/standin.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

constexpr int kLines = 1000;

struct Figures {
  std::vector<double> ms;
  double at(double share) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(share * double(ms.size())))];
  }
};

bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

quint16 freeUdpPort() {
  QUdpSocket socket;
  socket.bind(QHostAddress::LocalHost, 0);
  return socket.localPort();
}

// Notes when the list's model starts announcing a new list, when it is
// done, and how many paints of the rows have begun. A paint runs within the
// event dispatch that announced it, so once processEvents returns after a
// new paint began, that paint is over.
class ListClock : public QObject {
 public:
  ListClock(const ObservableListBase& list, QWidget* viewport) {
    viewport->installEventFilter(this);
    const auto begin = [this] {
      if (started) return;
      started = clock.nsecsElapsed();
      paintsAtStart = paints;
    };
    connect(&list, &ObservableListBase::rowsAboutToBeInserted, this, begin);
    connect(&list, &ObservableListBase::rowsAboutToBeRemoved, this, begin);
    connect(&list, &ObservableListBase::rowsChanged, this, begin);
    connect(&list, &ObservableListBase::published, this,
            [this] { published = clock.nsecsElapsed(); });
  }
  void reset() {
    started.reset();
    published.reset();
    clock.start();
    asked = clock.nsecsElapsed();
  }
  bool paintedSinceStart() const { return started && paints > paintsAtStart; }

  QElapsedTimer clock;
  std::optional<qint64> started, published;
  qint64 asked = 0;
  int paints = 0;
  int paintsAtStart = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct ToScreen {
  double fromPublish = 0;  // the list's first announcement to the end of the paint
  double fromAsking = 0;   // the request to the end of the paint
};
// Runs the event loop until the rows were painted after a new list.
std::optional<ToScreen> msToScreen(ListClock& clock) {
  QElapsedTimer limit;
  limit.start();
  while (!clock.paintedSinceStart() || !clock.published) {
    if (limit.elapsed() > 30000) return std::nullopt;
    QCoreApplication::processEvents();
  }
  const qint64 now = clock.clock.nsecsElapsed();
  return ToScreen{double(now - *clock.started) / 1e6, double(now - clock.asked) / 1e6};
}

// Reading an answer of the lines: the JSON text parsed, then made records,
// as the request layer and the repository do before the list is published.
double msToReadAnswer(const QList<LineModel>& lines) {
  Json data = Json::array();
  for (const LineModel& line : lines) data.push_back(line.toJson());
  const std::string text = Json{{"code", 0}, {"msg", "success"}, {"data", data}}.dump();
  QElapsedTimer timer;
  timer.start();
  const Json answer = Json::parse(text);
  const QList<LineModel> read = location_tables::lineList(answer["data"]);
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  return read.size() == lines.size() ? ms : -1;
}

int run(int runs) {
  standin::StandinOptions options;
  options.gateways.clear();
  options.accounts = {{"alice@example.com", "secret-pw"}};
  options.threads = 2;
  options.lineList.maxLines = kLines;
  standin::Standin provider(options);
  provider.start();
  ::setenv("KIV_ACCOUNT_API_URL", provider.accountApiUrl().c_str(), 1);
  ::setenv("KIV_LINE_API_URL", provider.lineApiUrl().c_str(), 1);

  QTemporaryDir folder;
  MyApp root(AppOptions{.settingsFile = folder.path() + "/settings.ini",
                        .ports = {kEngineApiPort, freeUdpPort()}});
  std::optional<LoginModel> login;
  root.services().repository.login("alice@example.com", "secret-pw", {},
                                   [&](const LoginModel& m) { login = m; });
  if (!waitFor([&] { return login.has_value(); })) return 1;
  root.services().storage.saveLoginModel(*login);
  root.services().storage.saveIsLogin(true);
  root.resize(1200, 720);
  root.build(englishLocale());
  HomePageController* controller = root.homePage()->controller();
  IspProxyPane* pane = makeIspProxyPane(*controller, root.homePage());
  pane->setGeometry(200, 64, 1000, 656);
  root.show();
  QTableView* table = pane->lineList()->table();
  if (!waitFor([&] { return table->model() && table->model()->rowCount() > 0; })) return 1;
  ListClock clock(controller->lines->lineList(), table->viewport());
  Figures toScreen, asking, reading;
  // The first answer grows the list from 100 rows; every later one replaces
  // the 1,000 rows with 1,000 others.
  clock.reset();
  controller->lines->chooseExtractNum(QString::number(kLines));
  const auto grown = msToScreen(clock);
  if (!grown || table->model()->rowCount() != kLines) return 1;
  const double growPublish = double(*clock.published - *clock.started) / 1e6;
  const double growAsked = grown->fromAsking;
  for (int i = 0; i < runs; ++i) {
    table->scrollToTop();
    QCoreApplication::processEvents();
    clock.reset();
    controller->lines->MaingetLineListRequest(controller->lines->proxyListFilter().value());
    const auto shown = msToScreen(clock);
    if (!shown) return 1;
    toScreen.ms.push_back(shown->fromPublish);
    asking.ms.push_back(shown->fromAsking);
    reading.ms.push_back(msToReadAnswer(controller->lines->lineList().value()));
  }
  std::printf("rows: %d, runs: %d\n", table->model()->rowCount(), runs);
  std::printf(
      "100 -> 1000 rows: published in %.2f ms; rows painted %.2f ms after the list's "
      "first announcement, %.2f ms after the request\n",
      growPublish, grown->fromPublish, growAsked);
  std::printf("1000 -> 1000 rows, median (worst) of %d:\n", runs);
  std::printf("  reading the answer (JSON text to records): %.2f ms (%.2f)\n", reading.at(0.5),
              reading.at(1.0));
  std::printf("  first announcement of the list -> rows painted: %.2f ms (%.2f)\n",
              toScreen.at(0.5), toScreen.at(1.0));
  std::printf("  request -> rows painted (stand-in, HTTP and all): %.2f ms (%.2f)\n",
              asking.at(0.5), asking.at(1.0));

  // One frame: a wheel step of the scroll bar, then the paint it causes.
  QScrollBar* bar = table->verticalScrollBar();
  Figures frames;
  for (int pass = 0; pass < runs; ++pass) {
    bar->setValue(0);
    QCoreApplication::processEvents();
    while (bar->value() < bar->maximum()) {
      const int paintsBefore = clock.paints;
      QElapsedTimer frame;
      frame.start();
      bar->setValue(bar->value() + bar->singleStep());
      while (clock.paints == paintsBefore) QCoreApplication::processEvents();
      frames.ms.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
  }
  std::printf(
      "scroll end to end (%zu frames of %d px): median %.2f ms, p95 %.2f ms, worst %.2f "
      "ms (%.0f frames/s at p95)\n",
      frames.ms.size(), bar->singleStep(), frames.at(0.5), frames.at(0.95), frames.at(1.0),
      1000.0 / frames.at(0.95));
  return 0;
}

}  // namespace
}  // namespace kiv::ui

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  const QByteArray root = home.path().toUtf8();
  // A fresh configuration: nothing of the user's own settings is read.
  ::setenv("HOME", root.constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  QApplication app(argc, argv);
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  return kiv::ui::run(runs);
}
