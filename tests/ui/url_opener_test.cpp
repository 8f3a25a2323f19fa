// Only web addresses are handed to the browser.
#include "utils/platform/url_opener.h"

#include <gtest/gtest.h>

namespace {

using kiv::ui::UrlOpener;

struct AddressCase {
  const char* address;
  bool isWeb;
};
std::ostream& operator<<(std::ostream& out, const AddressCase& c) { return out << c.address; }

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, IsRecognised) {
  EXPECT_EQ(UrlOpener::isWebAddress(QUrl(QString::fromUtf8(GetParam().address))), GetParam().isWeb);
}

INSTANTIATE_TEST_SUITE_P(Table, WebAddress,
                         ::testing::Values(AddressCase{"https://www.example.com/pay?x=1", true},
                                           AddressCase{"http://127.0.0.1:17080/", true},
                                           AddressCase{"HTTPS://EXAMPLE.COM", true},
                                           AddressCase{"file:///etc/passwd", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{"ftp://example.com/", false},
                                           AddressCase{"https://", false},
                                           AddressCase{"/usr/bin/xterm", false},
                                           AddressCase{"", false}));

TEST(UrlOpener, AnotherSchemeIsNeverOpened) {
  EXPECT_FALSE(UrlOpener::instance().open(QUrl("file:///etc/passwd")));
}

}  // namespace
