#pragma once

#include <QObject>
#include <QProperty>
#include <QString>

#include <functional>

#include "model/filter_model.h"
#include "pages/home/viewmodel/extraction_links.h"
#include "pages/home/viewmodel/location_picker.h"

namespace kiv::ui {

class HomeSearchViewModel;
struct Services;

// What the extraction-link form asks of the rest of the window. Hooks, not
// signals: each asks for something to happen now, of parts made after this
// one (the auto-proxy form reads where the links point).
struct ApiLinkHooks {
  // The sign-in dialog, on the next turn of the event loop.
  std::function<void()> showLoginPage;
  // A web address in the system browser.
  std::function<void(const QString& url)> jumpBrowser;
  // The auto-proxy link again, from the auto-proxy form.
  std::function<void()> updateAutoProxyLink;
};

// The API-extraction pane: its link form and the link it composes, and
// where every extraction link points. Its location fields are the search
// view model's apiPicker; the link is its apiLinkController.
class ApiLinkPart : public QObject {
  Q_OBJECT
 public:
  // `localAddress` is the address shown with proxy ports; the links' host
  // before the engine has one.
  ApiLinkPart(Services& services, HomeSearchViewModel& search,
              const QProperty<QString>& localAddress, ApiLinkHooks hooks,
              QObject* parent = nullptr);

  // Where the extraction links point: the address the running engine serves
  // its control API on (before a start, the one it will start with), the
  // billing mode and the auto-proxy loop's auth lock.
  LinkOrigin linkOrigin() const;
  // Both links again from the extraction-link form and the auto-proxy form.
  void updateExtractionLinks();
  // The form's first values: ten lines as text from the stored begin port,
  // asked of the engine's control port.
  void fillFormDefaults(const QString& beginPort);

  // The link follows the fields as they are shown: every edit and pick
  // writes the form's values from the fields, then the link is composed
  // again.
  // A location field's new text narrows its drop-down. Country, state, city
  // and zip go into the form as typed; a typed ISP drops the picked one, so
  // only a picked ISP reaches the link.
  void editApiLocation(LocationLevel level, const QString& text);
  // A row of one of the form's drop-downs. A pick that empties a field
  // (a country empties the zip, a state or city the ISP) drops that value
  // from the form too.
  void pickApiLocation(LocationLevel level, int row);
  // At most five digits, else "65535"; above 65535 the field shows "0",
  // which leaves the link's default start port.
  void editApiStartPort(const QString& text);
  // Digits only; above 1000 the field, and the link, take "1".
  void editApiExtractNum(const QString& text);
  // 1 TXT, 2 JSON.
  void chooseApiDataType(int index);
  // Empties the location and range fields and values (start port, count and
  // format stay), offers every place again and composes the link again.
  void clearApiFilters();
  // The API link again from the form, at the engine's address.
  void recomposeApiLink();
  // "Generate Link" only acknowledges (the link is always current); "Copy
  // Link" copies it, signed in or not; "Open Link" opens it in the browser
  // while the stored sign-in flag is set, else the sign-in dialog.
  void generateApiLink();
  void copyApiLink();
  void openApiLink();

  // "host:port" of the engine's control API that the extraction links and
  // the pane's examples name; follows every rebuild of the links.
  const QProperty<QString>& extractionAddress() const { return extractionAddress_; }
  // The link form's values.
  const QProperty<FilterModel>& apiProxyFilter() const { return apiProxyFilter_; }

 private:
  QProperty<QString> extractionAddress_;
  QProperty<FilterModel> apiProxyFilter_;

  Services& services_;
  HomeSearchViewModel& search_;
  const QProperty<QString>& localAddress_;
  ApiLinkHooks hooks_;
};

}  // namespace kiv::ui
