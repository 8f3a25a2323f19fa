#pragma once

#include <string>

// Real browser user-agent texts, for programs that use the proxy ports.
namespace kiv::engine::proxy {

// A random text of a browser: "chrome", "firefox", "safari" or
// "internet-explorer"; any other name gives a text of any browser.
std::string randomUserAgent(const std::string& browser);

}  // namespace kiv::engine::proxy
