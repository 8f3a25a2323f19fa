#pragma once

namespace kiv::ui {

// The tabs of the rotating-IP pane, numbered as its tab bar shows them; the
// controller's ispProxyTabIndex holds one of these numbers.
enum class Tab : int { LineList = 1, TodayList = 2, Favorites = 3, AutoProxy = 4, ApiProxy = 5 };

inline constexpr int kTabCount = 5;

constexpr bool operator==(int number, Tab tab) { return number == static_cast<int>(tab); }

}  // namespace kiv::ui
