// Only web addresses are handed to the browser.
#include "common/effects.h"

#include <gtest/gtest.h>

#include "support/effects_recorder.h"

namespace {

using kiv::ui::isWebAddress;

struct AddressCase {
  const char* address;
  bool isWeb;
};
// GoogleTest prints a parameter through this operator, so a failed row shows its address instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const AddressCase& c) { return out << c.address; }

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, IsRecognised) {
  EXPECT_EQ(isWebAddress(QUrl(QString::fromUtf8(GetParam().address))), GetParam().isWeb);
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

TEST(OpenInBrowser, OnlyWebAddressesReachTheBrowser) {
  kiv::test::EffectsRecorder effects;
  EXPECT_FALSE(effects.openInBrowser(QUrl("file:///etc/passwd")));
  EXPECT_FALSE(effects.openInBrowser(QUrl("javascript:alert(1)")));
  EXPECT_TRUE(effects.openInBrowser(QUrl("https://www.example.com/pay")));
  // Comparing the whole list after two refusals and one acceptance also proves that the refused
  // addresses left no entry; checking the return values alone would miss that.
  EXPECT_EQ(effects.browsed, QList<QUrl>{QUrl("https://www.example.com/pay")});
}

}  // namespace
