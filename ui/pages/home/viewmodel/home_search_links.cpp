// The two extraction links the search view model keeps for its forms.
#include "pages/home/viewmodel/home_search_view_model.h"
#include "utils/debug_console.h"

namespace kiv::ui {

void HomeSearchViewModel::updateApiURL(const FilterModel& filter, const LinkOrigin& origin) {
  // Replaces whatever text the controller held.
  apiLinkController.setText(composeApiLink(filter, origin));
}

void HomeSearchViewModel::updateAutoApiURL(const FilterModel& filter, const LinkOrigin& origin) {
  autoApiUrl = composeAutoProxyLink(filter, origin);
  // Worked out again from the same filter and origin, so the log matches the link. These values
  // are not encoded: a blank in a city is logged as a blank but stands as "%20" in the link.
  const ExtractionLinkValues v = autoProxyLinkValues(filter, origin);
  // Both range ends are logged even when empty, although the link then leaves them out; "type" is
  // the value the link sends as "t".
  debugPrint(QStringLiteral("[AutoProxy][url_update] ") + autoApiUrl.value() +
             QStringLiteral(" country=") + v.country + QStringLiteral(" state=") + v.state +
             QStringLiteral(" city=") + v.city + QStringLiteral(" isp=") + v.isp +
             QStringLiteral(" zip=") + v.zip + QStringLiteral(" startIp=") + v.startIp +
             QStringLiteral(" endIp=") + v.endIp + QStringLiteral(" port=") + v.port +
             QStringLiteral(" num=") + v.num + QStringLiteral(" type=") + v.format +
             QStringLiteral(" auth=") + v.auth);
}

}  // namespace kiv::ui
