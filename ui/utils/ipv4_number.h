#pragma once

#include <QString>

#include <optional>

namespace kiv::ui {

// The number of a dotted IPv4 text a.b.c.d (a*16777216 + b*65536 + c*256 +
// d); none for any other shape or a part outside 0..255. The IP-range
// filters of the lists compare addresses by it.
std::optional<quint32> ipv4Number(const QString& text);

}  // namespace kiv::ui
