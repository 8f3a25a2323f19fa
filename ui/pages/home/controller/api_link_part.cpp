// The API-extraction pane's link form: its fields, picks and buttons, and
// where the extraction links point.
#include "pages/home/controller/api_link_part.h"

#include <QRegularExpression>

#include "common/effects.h"
#include "common/services.h"
#include "common/shared_state.h"
#include "http/engine_control_client.h"
#include "lang/tr.h"
#include "pages/home/viewmodel/home_search_view_model.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

constexpr int kHighestPort = 65535;
constexpr qlonglong kMostLines = 1000;

// Changes the form's values in one step, so the link is composed once.
template <class Change>
void editForm(QProperty<FilterModel>& form, Change change) {
  FilterModel values = form.value();
  change(values);
  form = values;
}

}  // namespace

ApiLinkPart::ApiLinkPart(Services& services, HomeSearchViewModel& search,
                         const QProperty<QString>& localAddress, ApiLinkHooks hooks,
                         QObject* parent)
    : QObject(parent),
      services_(services),
      search_(search),
      localAddress_(localAddress),
      hooks_(std::move(hooks)) {}

LinkOrigin ApiLinkPart::linkOrigin() const {
  QString host = services_.engine.host();
  if (host.isEmpty()) host = localAddress_.value();
  if (host.isEmpty()) host = QStringLiteral("127.0.0.1");
  return {.host = host,
          .apiPort = services_.engine.apiPort(),
          .ipBilling = services_.shared.ipBillingActive,
          .authLock = services_.shared.autoProxyAuthLock};
}

void ApiLinkPart::updateExtractionLinks() {
  const LinkOrigin origin = linkOrigin();
  extractionAddress_ = origin.host + QLatin1Char(':') + QString::number(origin.apiPort);
  search_.updateApiURL(apiProxyFilter_.value(), origin);
  hooks_.updateAutoProxyLink();
}

void ApiLinkPart::editApiLocation(LocationLevel level, const QString& text) {
  search_.apiPicker.search(level, text);
  editForm(apiProxyFilter_, [level, &text](FilterModel& f) {
    switch (level) {
      case LocationLevel::Country:
        f.country = text;
        return;
      case LocationLevel::State:
        f.state = text;
        return;
      case LocationLevel::City:
        f.city = text;
        return;
      case LocationLevel::Isp:
        // What is typed may name no ISP at all: only a pick sets one.
        f.isp = QString();
        f.ispName = QString();
        return;
      case LocationLevel::Postal:
        f.zip = text;
        return;
    }
  });
  recomposeApiLink();
}

void ApiLinkPart::pickApiLocation(LocationLevel level, int row) {
  HomeSearchViewModel& s = search_;
  std::optional<IspModel> pickedIsp;
  if (level == LocationLevel::Isp && row >= 0 && row < s.apiPicker.ispModels.size()) {
    pickedIsp = s.apiPicker.ispModels.at(row);
  }
  s.apiPicker.pick(level, row);
  // Whatever the pick filled or emptied, the form now says what the fields show.
  editForm(apiProxyFilter_, [&s, &pickedIsp](FilterModel& f) {
    s.apiPicker.fillPlace(f);
    if (pickedIsp) {
      f.isp = pickedIsp->code;
      f.ispName = pickedIsp->name;
    } else if (s.apiPicker.ispController.text().isEmpty()) {
      f.isp = QString();
      f.ispName = QString();
    }
  });
  recomposeApiLink();
}

void ApiLinkPart::editApiStartPort(const QString& text) {
  static const QRegularExpression upToFiveDigits(QStringLiteral("^[0-9]{0,5}$"));
  QString shown = text;
  if (!upToFiveDigits.match(text).hasMatch()) {
    shown = QString::number(kHighestPort);
  } else if (!text.isEmpty() && text.toInt() > kHighestPort) {
    shown = QStringLiteral("0");
  }
  search_.apiStartPortController.setText(shown);
  // No port is numbered 0: a field showing it asks for no particular start
  // port, and the link takes the engine's default.
  const bool none = shown.isEmpty() || shown.toInt() == 0;
  editForm(apiProxyFilter_, [&](FilterModel& f) { f.port = none ? QString() : shown; });
  recomposeApiLink();
}

void ApiLinkPart::editApiExtractNum(const QString& text) {
  QString shown;
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) shown.append(c);
  }
  bool isNumber = false;
  const qlonglong lines = shown.toLongLong(&isNumber);
  if (!shown.isEmpty() && (!isNumber || lines > kMostLines)) shown = QStringLiteral("1");
  search_.apiExtractNumController.setText(shown);
  editForm(apiProxyFilter_, [&shown](FilterModel& f) { f.num = shown; });
  recomposeApiLink();
}

void ApiLinkPart::chooseApiDataType(int index) {
  if (index != 1 && index != 2) return;
  search_.dataTypeIndex = index;
  const QString format = index == 2 ? QStringLiteral("json") : QStringLiteral("txt");
  editForm(apiProxyFilter_, [&format](FilterModel& f) { f.format = format; });
  debugPrint(QStringLiteral("Radio%1.value == %1").arg(index));
  recomposeApiLink();
}

void ApiLinkPart::clearApiFilters() {
  HomeSearchViewModel& s = search_;
  s.apiPicker.clearTexts();
  editForm(apiProxyFilter_, [](FilterModel& f) {
    for (std::optional<QString>* value :
         {&f.country, &f.state, &f.city, &f.isp, &f.ispName, &f.zip, &f.startIp, &f.endIp}) {
      *value = QString();
    }
  });
  s.apiPicker.offerEverything();
  recomposeApiLink();
}

void ApiLinkPart::recomposeApiLink() {
  search_.updateApiURL(apiProxyFilter_.value(), linkOrigin());
}

void ApiLinkPart::generateApiLink() {
  services_.effects.showSuccess(trKey("Successfully generated"));
}

void ApiLinkPart::copyApiLink() {
  services_.effects.copyToClipboard(search_.apiLinkController.text());
  services_.effects.showSuccess(trKey("Copy success!"));
}

void ApiLinkPart::openApiLink() {
  if (!services_.storage.getIsLogin()) {
    hooks_.showLoginPage();
    return;
  }
  hooks_.jumpBrowser(search_.apiLinkController.text());
}

void ApiLinkPart::fillFormDefaults(const QString& beginPort) {
  FilterModel form = apiProxyFilter_.value();
  form.port = beginPort;
  form.num = QStringLiteral("10");
  form.format = QStringLiteral("txt");
  apiProxyFilter_ = form;
  search_.apiPortController.setText(QString::number(services_.engine.apiPort()));
  search_.apiStartPortController.setText(beginPort);
  search_.apiExtractNumController.setText(QStringLiteral("10"));
}

}  // namespace kiv::ui
