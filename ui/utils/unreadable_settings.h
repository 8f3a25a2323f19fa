#pragma once

#include <QString>

#include <optional>

namespace kiv::ui {

class Clock;
class KeyValueStore;
class LocalStorage;

// Moves aside a settings file that this program can make nothing of: none of
// the keys it writes is in it, and it holds other keys or QSettings could not
// parse it (random bytes, another program's file). Kept as it was, its junk
// would be written back with every save and the start would go on signed
// out without a word. A file from which the stored sign-in or the port table
// reads is always kept.
//
// The file gets its name with ".unreadable-" and the local time appended,
// and the program goes on with an empty store. Gives the path it was moved
// to; none when the file was kept (or could not be moved).
std::optional<QString> setAsideUnreadableSettings(KeyValueStore& store, const LocalStorage& storage,
                                                  const Clock& clock);

}  // namespace kiv::ui
