#pragma once
// The entity index and the per-kind lists as every reader of the model relies on them,
// whoever filled it: each index entry names an existing record of its kind, the kinds'
// positions run 0, 1, 2, … in index order, every list is named completely, and every
// length is 0 or whole blocks of 1000 at least as long as its count. Returns "" or the
// first fault.
#include <array>
#include <cstdint>
#include <string>

#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"

namespace tztest {

// exact: the length is the smallest whole number of blocks that holds the count, as for a
// model that has only grown; otherwise any whole number of blocks will do.
inline bool BlocksHold(size_t length, int32_t count, bool exact) {
  if (count < 0 || static_cast<size_t>(count) > length || length % 1000 != 0) return false;
  const size_t want = (static_cast<size_t>(count) + 999) / 1000 * 1000;
  return !exact || length == want;
}

inline std::string CheckEntityIndex(const TJGdata& j, bool exact) {
  if (!BlocksHold(j.EntNo.size(), j.EntN, exact))
    return "EntNo length " + std::to_string(j.EntNo.size()) + " for " + std::to_string(j.EntN);
  std::array<int32_t, 16> counts{};
  std::string fault;
  zar::ForEachKind([&](const auto& kind) {
    counts[static_cast<size_t>(kind.number)] = j.*kind.count;
    if (fault.empty() && !BlocksHold((j.*kind.list).size(), j.*kind.count, exact))
      fault = "list length " + std::to_string((j.*kind.list).size()) + " of kind " +
              std::to_string(kind.number) + " for " + std::to_string(j.*kind.count);
  });
  if (!fault.empty()) return fault;
  std::array<int32_t, 16> seen{};
  for (int32_t i = 0; i < j.EntN; ++i) {
    const TZarEntNo& e = j.EntNo[static_cast<size_t>(i)];
    if (e.yn < 1 || e.yn > 15) return "kind " + std::to_string(e.yn) + " at " + std::to_string(i);
    if (e.no != seen[static_cast<size_t>(e.yn)]++) return "index entry " + std::to_string(i);
    if (e.no >= counts[static_cast<size_t>(e.yn)])
      return "index entry " + std::to_string(i) + " names no record";
  }
  for (size_t k = 1; k <= 15; ++k) {
    if (seen[k] != counts[k]) return "count of kind " + std::to_string(k);
  }
  return "";
}

}  // namespace tztest
