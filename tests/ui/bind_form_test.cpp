// The form that binds a line to a local port: where each field comes from
// for a line, a stored today entry or favourite, and no record at all.
#include <gtest/gtest.h>

#include "pages/home/controller/bind_form.h"
#include "support/qstring_printer.h"
#include "utils/crypto_utils.h"

namespace kiv::ui {
namespace {

// The session id is the MD5 of the plain serial with this value appended, so it is fixed here and
// the tests can work the digest out themselves.
constexpr char kUuid[] = "device-1";

// A line with every field the form reads. The serial and server are enciphered, as a line carries
// them, while the blank city and the two-word state exercise the clean-up of the area.
LineModel line() {
  LineModel l;
  l.ip = "203.0.113.5";
  l.sn = CryptoUtils::tavroskEncrypto("serial-0001-abcdefghijklmnop");
  l.server = CryptoUtils::tavroskEncrypto("gw1.kivproxy.example");
  l.country = "US";
  l.city = " ";
  l.state = "New York";
  l.server_region = "3";
  l.operatorName = "att";
  l.poolTag = "5";
  return l;
}

// Reads one field as text. `at` throws on a missing key, so an absent field fails the test instead
// of passing as an empty one; a value that is not a string comes back as its JSON text.
std::string field(const BindForm& form, const char* name) {
  const Json& value = form.fields.at(name);
  return value.is_string() ? value.get<std::string>() : value.dump();
}

TEST(BindForm, FromALineInTheEnginesOrder) {
  const LineModel source = line();  // enciphering draws anew each time
  const BindForm form = buildBindForm({.line = source}, "50001", "alice", kUuid, true);
  std::vector<std::string> keys;
  for (const auto& item : form.fields.items()) keys.push_back(item.key());
  // The vectors compare in order, so moving a field fails here even when every value is right. The
  // order is not alphabetical: the Json type has to keep insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"user_session", "area", "sn", "server", "client_ip",
                                            "port", "session_id", "region", "check_type",
                                            "operator", "pool_tag"}));
  // Two encipherings of one text differ, so the user is compared after deciphering.
  EXPECT_EQ(CryptoUtils::tavroskDecrypto(QString::fromStdString(field(form, "user_session"))),
            "alice");
  // Country, city and state joined by hyphens: "US" stays, the city " " becomes "random", and "New
  // York" loses its space.
  EXPECT_EQ(field(form, "area"), "US-random-NewYork");
  EXPECT_EQ(field(form, "sn"), source.sn.toStdString()) << "as the provider delivered it";
  EXPECT_EQ(field(form, "server"), source.server.toStdString());
  EXPECT_EQ(field(form, "client_ip"), "203.0.113.5");
  EXPECT_EQ(field(form, "port"), "50001");
  // The digest takes the deciphered serial, although the sn field above goes out still enciphered.
  EXPECT_EQ(field(form, "session_id"),
            CryptoUtils::md5String(QString("serial-0001-abcdefghijklmnop") + kUuid).toStdString());
  EXPECT_EQ(field(form, "region"), "3");
  EXPECT_EQ(form.fields.at("check_type"), 0);
  EXPECT_EQ(field(form, "operator"), "att");
  EXPECT_EQ(field(form, "pool_tag"), "5");
}

TEST(BindForm, DefaultsForMissingValuesAndTrafficBilling) {
  LineModel bare = line();
  // An empty tag counts as missing, just as an unset optional does, and falls back to "1".
  bare.poolTag = "";
  bare.server_region.reset();
  bare.operatorName.reset();
  bare.sn = "plain";  // not a message: the session id uses it as it is
  const BindForm form = buildBindForm({.line = bare}, "50001", "alice", kUuid, false);
  EXPECT_EQ(field(form, "pool_tag"), "1");
  EXPECT_EQ(field(form, "region"), "0");
  EXPECT_EQ(field(form, "operator"), "");
  // The last argument false means traffic billing and gives 1; true gave 0 in the test above.
  EXPECT_EQ(form.fields.at("check_type"), 1);
  EXPECT_EQ(field(form, "session_id"), CryptoUtils::md5String(QString("plain") + kUuid).toStdString());

  // With no record at all the form is still built: its keys exist, holding defaults or empty text.
  const BindForm none = buildBindForm({}, "50002", "alice", kUuid, true);
  EXPECT_EQ(field(none, "area"), "random-random-random");
  EXPECT_EQ(field(none, "sn"), "");
  EXPECT_EQ(field(none, "client_ip"), "");
  EXPECT_EQ(field(none, "pool_tag"), "1");
}

struct ServerCase {
  const char* name;
  QString stored;
  QString plain;  // what the form enciphers
};

class StoredServer : public ::testing::TestWithParam<ServerCase> {};

// A stored server may be plain, enciphered or base64; each is reduced to plain text before the
// form enciphers it, so deciphering the field once must give the host. Text that fits no form goes
// through unchanged.
TEST_P(StoredServer, IsNormalisedThenEnciphered) {
  FavoriteListModel favorite;
  favorite.ip = "198.51.100.7";
  favorite.sn = "sn";
  favorite.server = GetParam().stored;
  const BindForm form = buildBindForm({.favorite = favorite}, "50003", "alice", kUuid, true);
  EXPECT_EQ(CryptoUtils::tavroskDecrypto(QString::fromStdString(field(form, "server"))),
            GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredServer,
    ::testing::Values(
        ServerCase{"plain_address", "1.2.3.4", "1.2.3.4"},
        ServerCase{"enciphered_host", CryptoUtils::tavroskEncrypto("gw2.kivproxy.example"),
                   "gw2.kivproxy.example"},
        ServerCase{"base64_host", QString::fromLatin1(QByteArray("gw3.kivproxy.example").toBase64()),
                   "gw3.kivproxy.example"},
        ServerCase{"neither", "not a host", "not a host"}),
    [](const auto& info) { return std::string(info.param.name); });

// A host needs a dot and no space, which is why "localhost" is refused. safeValue replaces a blank
// value only and leaves the spaces around other text.
TEST(BindForm, HostOrIpRules) {
  EXPECT_TRUE(_isHostOrIp("10.0.0.1"));
  EXPECT_TRUE(_isHostOrIp("gw.example"));
  EXPECT_FALSE(_isHostOrIp("localhost"));
  EXPECT_FALSE(_isHostOrIp(""));
  EXPECT_FALSE(_isHostOrIp("gw example.com"));
  EXPECT_EQ(safeValue(" "), "random");
  EXPECT_EQ(safeValue(" x "), " x ");
}

}  // namespace
}  // namespace kiv::ui
