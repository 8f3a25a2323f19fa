#pragma once

#include <QString>

#include <optional>

#include "model/favoriteList_model.h"
#include "model/line_model.h"
#include "model/model_json.h"
#include "model/todayList_model.h"

// The form of one binding request to the engine's "/api/set_port_session",
// and the small text rules it is built with.
namespace kiv::ui {

// The text itself when it holds more than white space, else "random".
QString safeValue(const QString& text);
// A dotted IPv4 address, or a host name of letters, digits, "-" and "."
// holding at least one ".".
bool _isHostOrIp(const QString& text);
// The plain server address of a stored today entry or favourite: its
// deciphered text, else its base64-decoded text, when that is an address;
// else the text unchanged.
QString _normalizeServerPlain(const QString& text);
// The deciphered text, or the text itself when it is no message (a plain
// serial, a damaged store): the callers need a value, not a failure.
QString decipheredOrSelf(const QString& text);

// What the form is built from: the first given of line, today entry and
// favourite, the account and the device.
struct BindSource {
  std::optional<LineModel> line{};
  std::optional<TodayListModel> today{};
  std::optional<FavoriteListModel> favorite{};
};

struct BindForm {
  Json fields;  // in the engine's order
  QString sn;
  QString server;
  QString clientIp;
  QString city;
  QString country;
  QString state;
  QString postal;
  QString sessionId;
};

BindForm buildBindForm(const BindSource& source, const QString& port, const QString& userName,
                       const QString& uuid, bool ipBilling);

}  // namespace kiv::ui
