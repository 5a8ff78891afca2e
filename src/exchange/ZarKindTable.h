#pragma once
// The library's own side of the kind table (the table itself is the public ZarEntities.h):
// the growth of the lists, and the record that an index entry names.

#include <cstddef>
#include <cstdint>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarKinds.h>

namespace zar {

// The entity lists, the entity index and the output buffer grow in blocks of this many
// entries: a selection of tens of thousands is read without a copy per entity.
inline constexpr int32_t kGrowthBlock = 1000;

// The count of kind number yn, or -1 when yn names no kind.
inline int32_t CountOf(const TJGdata& j, int32_t yn) {
  int32_t n = -1;
  WithKind(yn, [&](const auto& row) { n = j.*row.count; });
  return n;
}

// Record no of kind K, or null when no lies outside 0..count - 1: the spare capacity
// beyond the count holds no entity.
template <EntKind K>
const typename Kind<K>::Record* RecordAt(const TJGdata& j, int32_t no) {
  const auto& list = j.*Kind<K>::list;
  return no >= 0 && no < j.*Kind<K>::count && static_cast<size_t>(no) < list.size()
             ? &list[static_cast<size_t>(no)]
             : nullptr;
}

}  // namespace zar

// Appends an entity of kind K: index entry, block growth, att from the working
// attributes. Returns the new record.
template <zar::EntKind K>
auto& TJGdata::AppendEnt() {
  using Row = zar::Kind<K>;
  auto& list = this->*Row::list;
  int32_t& count = this->*Row::count;
  AddEntNo(Row::number, count);
  ++count;
  if (count % zar::kGrowthBlock == 1) list.resize(static_cast<size_t>(count) + zar::kGrowthBlock - 1);
  auto& r = list[static_cast<size_t>(count) - 1];
  SetEntAttr(r.att);
  return r;
}
