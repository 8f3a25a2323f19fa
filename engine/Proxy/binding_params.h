#pragma once

#include <string>

#include "Proxy/records.h"

namespace kiv::engine::proxy {

// A binding form's fields as the binding's params log line shows them: a
// compact, HTML-safe JSON object with its keys sorted; texts that carry
// secrets only by their length, the client address masked.
std::string bindingParamsJson(const LineInfo& item);

}  // namespace kiv::engine::proxy
