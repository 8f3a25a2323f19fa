// The API-extraction pane's link form: its fields, picks and buttons.
#include <QRegularExpression>

#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/debug_console.h"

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

// Typed text goes to the picker's search first, then into the form field of the same level, and
// the link is composed again from the form.
void HomePageController::editApiLocation(LocationLevel level, const QString& text) {
  homeSearchViewModel->apiPicker.search(level, text);
  editForm(apiProxyFilter, [level, &text](FilterModel& f) {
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

void HomePageController::pickApiLocation(LocationLevel level, int row) {
  HomeSearchViewModel& s = *homeSearchViewModel;
  // The ISP is read from the row before pick() runs, so the row number still refers to the list it
  // was chosen from, whatever pick() does to that list.
  std::optional<IspModel> pickedIsp;
  if (level == LocationLevel::Isp && row >= 0 && row < s.apiPicker.ispModels.size()) {
    pickedIsp = s.apiPicker.ispModels.at(row);
  }
  s.apiPicker.pick(level, row);
  // Whatever the pick filled or emptied, the form now says what the fields show.
  editForm(apiProxyFilter, [&s, &pickedIsp](FilterModel& f) {
    s.apiPicker.fillPlace(f);
    // A row outside the list leaves pickedIsp empty. The form then keeps its earlier ISP, unless
    // the ISP field is now blank, in which case code and name are both emptied so they never
    // disagree.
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

// Corrects the typed port, writes it back to the field and passes it to the form. "8080" stays;
// "123456" or "80a" turns into 65535; "70000" has five digits but is too high, so the field shows
// 0 and the form gets no port.
void HomePageController::editApiStartPort(const QString& text) {
  static const QRegularExpression upToFiveDigits(QStringLiteral("^[0-9]{0,5}$"));
  QString shown = text;
  if (!upToFiveDigits.match(text).hasMatch()) {
    shown = QString::number(kHighestPort);
  } else if (!text.isEmpty() && text.toInt() > kHighestPort) {
    shown = QStringLiteral("0");
  }
  homeSearchViewModel->apiStartPortController.setText(shown);
  // No port is numbered 0: a field showing it asks for no particular start
  // port, and the link takes the engine's default.
  const bool none = shown.isEmpty() || shown.toInt() == 0;
  editForm(apiProxyFilter, [&](FilterModel& f) { f.port = none ? QString() : shown; });
  recomposeApiLink();
}

// Drops everything but the digits, then limits the count: "12a5" becomes 125, while 1001 falls
// back to 1, not to 1000. A blank field stays blank.
void HomePageController::editApiExtractNum(const QString& text) {
  QString shown;
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) shown.append(c);
  }
  // Digits too many for a qlonglong make the conversion fail. That counts as too large, so the
  // check below needs isNumber as well as the comparison.
  bool isNumber = false;
  const qlonglong lines = shown.toLongLong(&isNumber);
  if (!shown.isEmpty() && (!isNumber || lines > kMostLines)) shown = QStringLiteral("1");
  homeSearchViewModel->apiExtractNumController.setText(shown);
  editForm(apiProxyFilter, [&shown](FilterModel& f) { f.num = shown; });
  recomposeApiLink();
}

void HomePageController::chooseApiDataType(int index) {
  // Any other index is ignored before the selection or the form changes, so the radio buttons and
  // the link's format stay in step.
  if (index != 1 && index != 2) return;
  homeSearchViewModel->dataTypeIndex = index;
  const QString format = index == 2 ? QStringLiteral("json") : QStringLiteral("txt");
  editForm(apiProxyFilter, [&format](FilterModel& f) { f.format = format; });
  debugPrint(QStringLiteral("Radio%1.value == %1").arg(index));
  recomposeApiLink();
}

// Port, count and format are not touched, so they survive a clear and still appear in the link
// composed at the end.
void HomePageController::clearApiFilters() {
  HomeSearchViewModel& s = *homeSearchViewModel;
  s.apiPicker.clearTexts();
  editForm(apiProxyFilter, [](FilterModel& f) {
    for (std::optional<QString>* value :
         {&f.country, &f.state, &f.city, &f.isp, &f.ispName, &f.zip, &f.startIp, &f.endIp}) {
      *value = QString();
    }
  });
  s.apiPicker.offerEverything();
  recomposeApiLink();
}

// Each change to the form above ends here. The origin is worked out anew on each call, so a
// changed host or billing mode gets into the link with the next edit.
void HomePageController::recomposeApiLink() {
  homeSearchViewModel->updateApiURL(apiProxyFilter.value(), linkOrigin());
}

// Nothing is composed here: the edits have already kept the link current, so the button only
// confirms it.
void HomePageController::generateApiLink() {
  services_.effects.showSuccess(trKey("Successfully generated"));
}

void HomePageController::copyApiLink() {
  services_.effects.copyToClipboard(homeSearchViewModel->apiLinkController.text());
  services_.effects.showSuccess(trKey("Copy success!"));
}

void HomePageController::openApiLink() {
  // Without a login the login page opens instead, and the link is not remembered for afterwards.
  if (!services_.storage.getIsLogin()) {
    showLoginPage();
    return;
  }
  jumpBrowser(homeSearchViewModel->apiLinkController.text());
}

}  // namespace kiv::ui
