// The provider's gateway list (as deciphered) and what the engine makes of it:
// the gateway slots of a fresh account record, with the override off and on,
// and the HTML-safe JSON in which the control API shows a gateway.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Proxy/Auth.h"
#include "Proxy/engine_state.h"
#include "fuzz_check.h"
#include "lib/utils/go_text.h"

namespace {

using namespace kiv::engine;
using namespace kiv::engine::proxy;

bool allEmpty(const GatewaySlots& s) {
  return s.ProxyServer.empty() && s.EUProxyServer.empty() && s.NAProxyServer.empty() &&
         s.ASProxyServer.empty() && s.EUProxyServerFlow.empty() && s.NAProxyServerFlow.empty() &&
         s.ASProxyServerFlow.empty();
}

void checkSlot(const std::string& slot) {
  if (slot.empty()) return;
  const std::size_t colon = slot.rfind(':');
  FUZZ_CHECK(colon != std::string::npos);
  FUZZ_CHECK(parseDecimal(std::string_view(slot).substr(colon + 1)).has_value());
}

void checkShown(const GatewaySlots& s) {
  nlohmann::json shown = {{"code", 0},
                          {"msg", "Started successfully"},
                          {"data",
                           {s.EUProxyServer, s.NAProxyServer, s.ASProxyServer, s.EUProxyServerFlow,
                            s.NAProxyServerFlow, s.ASProxyServerFlow}}};
  const std::string text = htmlSafeJson(shown);
  FUZZ_CHECK(text.find_first_of("<>&") == std::string::npos);
  FUZZ_CHECK(nlohmann::json::parse(text) == shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(kiv::fuzz::asText(data, size));

  Auth plain;
  const bool recorded = recordGatewayList(plain, text);
  if (!recorded) FUZZ_CHECK(allEmpty(plain.slots));
  FUZZ_CHECK(plain.slots.ProxyServer.empty());
  for (const std::string* slot : {&plain.slots.EUProxyServer, &plain.slots.NAProxyServer,
                                  &plain.slots.ASProxyServer, &plain.slots.EUProxyServerFlow,
                                  &plain.slots.NAProxyServerFlow, &plain.slots.ASProxyServerFlow}) {
    checkSlot(*slot);
  }
  // A continent's per-IP and traffic slots are written together.
  FUZZ_CHECK(plain.slots.EUProxyServer.empty() == plain.slots.EUProxyServerFlow.empty());
  FUZZ_CHECK(plain.slots.NAProxyServer.empty() == plain.slots.NAProxyServerFlow.empty());
  FUZZ_CHECK(plain.slots.ASProxyServer.empty() == plain.slots.ASProxyServerFlow.empty());
  checkShown(plain.slots);

  // With the override on, whatever the list names, every slot it writes is the override's.
  Auth overridden;
  overridden.overrideOn = true;
  overridden.overrideHost = "127.0.0.1";
  overridden.overridePort = 5555;
  FUZZ_CHECK(recordGatewayList(overridden, text) == recorded);
  for (const std::string* slot : {&overridden.slots.EUProxyServer, &overridden.slots.NAProxyServer,
                                  &overridden.slots.ASProxyServer}) {
    FUZZ_CHECK(slot->empty() || *slot == "127.0.0.1:5555");
  }
  for (const std::string* slot :
       {&overridden.slots.EUProxyServerFlow, &overridden.slots.NAProxyServerFlow,
        &overridden.slots.ASProxyServerFlow}) {
    FUZZ_CHECK(slot->empty() || *slot == "127.0.0.1:6666");
  }
  return 0;
}
