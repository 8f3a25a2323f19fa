/*
 * Sorts the line, today and favourite lists by a header's code and keeps the marks that show which
 * column is sorted. A list's sort method hands its static keyOf to the shared sortBy, which moves
 * the marks and then orders the records through sortsBefore. keyOf reduces a field to a number, a
 * text or nothing, so one comparison serves all three lists. The header is expected to call
 * nextDirection before the sort, because sorting overwrites the marks it reads.
 */
#include "pages/home/viewmodel/list_sort_view_models.h"

#include <optional>

#include "model/decimal_text.h"

namespace kiv::ui {
namespace {

// Each count must equal the highest code its list's keyOf handles: it sizes the mark arrays and is
// the upper bound sortBy accepts. A new column needs both changed.
constexpr int kLineCodes = 7;
constexpr int kTodayCodes = 10;
constexpr int kFavoriteCodes = 8;
// The ping the lists show for an entry without one.
constexpr char16_t kDefaultPing[] = u"32";

// Text that is not a decimal integer yields the empty alternative, so such an entry counts as
// having no value and sorts first.
SortKey numberKey(QStringView text) {
  if (const auto number = readDecimalInteger(text)) return *number;
  return {};
}

// The part of the address before its first ".", as a number.
SortKey ipKey(const QString& ip) { return numberKey(QStringView(ip).left(ip.indexOf('.'))); }

// An entry without a ping sorts where its displayed text belongs, between 31 and 33. A ping that
// is present but unreadable has no key and goes to the front instead.
SortKey pingKey(const std::optional<QString>& ping) {
  return numberKey(ping ? QStringView(*ping) : QStringView(kDefaultPing));
}

// A present but empty text is still a value: it follows the missing ones, and in descending order
// it comes last.
SortKey textKey(const std::optional<QString>& text) {
  if (text) return *text;
  return {};
}

// The records read without a bind time carry "null".
SortKey bindTimeKey(const QString& bindTime) {
  if (bindTime == QLatin1String("null")) return {};
  return bindTime;
}

}  // namespace

bool sortsBefore(const SortKey& a, const SortKey& b, bool ascending) {
  const bool aMissing = std::holds_alternative<std::monostate>(a);
  const bool bMissing = std::holds_alternative<std::monostate>(b);
  // The direction plays no part here. Missing against 5 gives true, 5 against missing gives false,
  // and two missing values give false both ways, which makes them equivalent and keeps their
  // order.
  if (aMissing || bMissing) return aMissing && !bMissing;
  // Descending swaps the operands instead of negating the result, so equal keys still compare
  // false both ways, as a strict ordering requires.
  return ascending ? a < b : b < a;
}

// make_unique value-initialises the arrays, so no column is marked at first. Code n lives at index
// n - 1.
ListSortViewModel::ListSortViewModel(int codeCount, QObject* parent)
    : QObject(parent),
      codeCount_(codeCount),
      ascending_(std::make_unique<QProperty<bool>[]>(codeCount)),
      descending_(std::make_unique<QProperty<bool>[]>(codeCount)) {}

const QProperty<bool>& ListSortViewModel::ascending(int code) const {
  Q_ASSERT(code >= 1 && code <= codeCount_);
  return ascending_[code - 1];
}

const QProperty<bool>& ListSortViewModel::descending(int code) const {
  Q_ASSERT(code >= 1 && code <= codeCount_);
  return descending_[code - 1];
}

bool ListSortViewModel::nextDirection(int code) {
  // The range is tested first so that an unknown code never reaches the assertion and the array
  // access in ascending(); it simply answers ascending.
  return code < 1 || code > codeCount_ || !ascending(code).value();
}

void ListSortViewModel::clearSort() {
  for (int i = 0; i < codeCount_; ++i) {
    ascending_[i] = false;
    descending_[i] = false;
  }
}

// Rewrites the marks of every code, so at most one is true afterwards: code 3 descending sets only
// descending_[2].
void ListSortViewModel::markSortedBy(int code, bool ascending) {
  for (int i = 0; i < codeCount_; ++i) {
    const bool sorted = i == code - 1;
    ascending_[i] = sorted && ascending;
    descending_[i] = sorted && !ascending;
  }
}

ProxyListSortViewModel::ProxyListSortViewModel(QObject* parent)
    : ListSortViewModel(kLineCodes, parent) {}

void ProxyListSortViewModel::proxyListSort(ObservableList<LineModel>& list, int code,
                                           bool ascending) {
  sortBy(list, code, ascending, &ProxyListSortViewModel::keyOf);
}

SortKey ProxyListSortViewModel::keyOf(const LineModel& line, int code) {
  switch (code) {
    case kSortIp:
      return ipKey(line.ip);
    case kSortPing:
      return pingKey(line.ping);
    case kSortCountry:
      return line.country;
    case kSortState:
      return line.state;
    case kSortCity:
      return line.city;
    case kSortZip:
      return textKey(line.postal);
    case kSortIsp:
      return textKey(line.isp);
    default:
      return {};
  }
}

TodayListSortViewModel::TodayListSortViewModel(QObject* parent)
    : ListSortViewModel(kTodayCodes, parent) {}

void TodayListSortViewModel::todayListSort(ObservableList<TodayListModel>& list, int code,
                                           bool ascending) {
  sortBy(list, code, ascending, &TodayListSortViewModel::keyOf);
}

SortKey TodayListSortViewModel::keyOf(const TodayListModel& entry, int code) {
  switch (code) {
    case kSortIp:
      return ipKey(entry.ip);
    case kSortPing:
      return pingKey(entry.ping);
    case kSortCountry:
      return entry.country;
    case kSortState:
      return entry.state;
    case kSortCity:
      return entry.city;
    case kSortZip:
      return entry.postal;
    case kSortIsp:
      return textKey(entry.isp);
    case kSortExtractTime:
      // Bind times are compared as text, character by character, not as dates.
      return bindTimeKey(entry.bind_time);
    case kSortUsable:
      // False and missing alike sort before true.
      return qint64(entry.usable.value_or(false) ? 1 : 0);
    case kSortTodayStatus:
      return textKey(entry.status);
    default:
      return {};
  }
}

FavoriteListSortViewModel::FavoriteListSortViewModel(QObject* parent)
    : ListSortViewModel(kFavoriteCodes, parent) {}

void FavoriteListSortViewModel::favoriteListSort(ObservableList<FavoriteListModel>& list, int code,
                                                 bool ascending) {
  sortBy(list, code, ascending, &FavoriteListSortViewModel::keyOf);
}

// Code 8 means the status here but the bind time in the today list, so a code is only meaningful
// together with its own list.
SortKey FavoriteListSortViewModel::keyOf(const FavoriteListModel& favorite, int code) {
  switch (code) {
    case kSortIp:
      return ipKey(favorite.ip);
    case kSortPing:
      return pingKey(favorite.ping);
    case kSortCountry:
      return favorite.country;
    case kSortState:
      return favorite.state;
    case kSortCity:
      return favorite.city;
    case kSortZip:
      return favorite.postal;
    case kSortIsp:
      return textKey(favorite.isp);
    case kSortFavoriteStatus:
      return textKey(favorite.status);
    default:
      return {};
  }
}

}  // namespace kiv::ui
