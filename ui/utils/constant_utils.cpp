/*
 * Builds the two list headers from tables of translation keys and widths, each once in a
 * function-local static, so later calls return a reference to the same list.
 */
#include "utils/constant_utils.h"

#include "lang/tr.h"

namespace kiv::ui {
namespace {

struct ColumnKey {
  const char* key;
  int width;
};

QList<HeaderColumn> translated(std::initializer_list<ColumnKey> columns) {
  QList<HeaderColumn> header;
  for (const ColumnKey& column : columns) header.append({trKey(column.key), column.width});
  return header;
}

}  // namespace

// The fixed widths add up to 668; ISP, with width 0, takes what is left.
const QList<HeaderColumn>& proxyListSort() {
  static const QList<HeaderColumn> header = translated({
      {"ProxyIP", 126},
      {"Ping", 64},
      {"Country", 84},
      {"State", 124},
      {"City", 162},
      {"ZIP", 108},
      {"ISP", 0},
  });
  return header;
}

// Here the fixed widths add up to 1010, and ISP takes the rest from the middle of the row.
const QList<HeaderColumn>& favoriteListSort() {
  static const QList<HeaderColumn> header = translated({
      {"ProxyIP", 126},
      {"Ping", 60},
      {"Country", 84},
      {"State", 80},
      {"City", 100},
      {"ZIP", 80},
      {"ISP", 0},
      {"Extract Time", 130},
      {"BindPort", 80},
      {"Online", 70},
      {"Remark", 200},
  });
  return header;
}

}  // namespace kiv::ui
