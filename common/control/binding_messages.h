#pragma once

// Messages of the engine's binding answers that the window tells apart from
// the rest, shared so that both ends spell them alike.
namespace kiv::control {

// A single binding was charged, but the port was freed (or given to another
// line) before the answer: the line is the account's, yet no port serves it.
inline constexpr char kPortFreedWhileBinding[] = "the port was freed while the line was being bound";

}  // namespace kiv::control
