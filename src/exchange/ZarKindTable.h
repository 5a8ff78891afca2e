#pragma once
// The fifteen entity kinds as data: each kind's number, list, count, record type and name
// stand once in kKinds, and appending, resetting, rolling back and every dispatch by kind
// look them up there.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarKinds.h>

namespace zar {

constexpr int32_t KindNo(EntKind k) { return static_cast<int32_t>(k); }

// One row: the kind, its list and count in TJGdata (the record type follows from the
// list) and a name for messages.
template <EntKind K, auto List, auto Count>
struct KindRow {
  static constexpr EntKind kind = K;
  static constexpr int32_t number = KindNo(K);
  static constexpr auto list = List;
  static constexpr auto count = Count;
  using Record =
      typename std::remove_reference_t<decltype(std::declval<TJGdata&>().*List)>::value_type;
  std::string_view name;
};

inline constexpr std::tuple kKinds{
    KindRow<EntKind::Line, &TJGdata::EntLine, &TJGdata::EntLineN>{"line"},
    KindRow<EntKind::Circle, &TJGdata::EntCirc, &TJGdata::EntCircN>{"circle"},
    KindRow<EntKind::Arc, &TJGdata::EntArc, &TJGdata::EntArcN>{"arc"},
    KindRow<EntKind::Text, &TJGdata::EntText, &TJGdata::EntTextN>{"text"},
    KindRow<EntKind::Point, &TJGdata::EntPnt, &TJGdata::EntPntN>{"point"},
    KindRow<EntKind::Mark, &TJGdata::EntMark, &TJGdata::EntMarkN>{"mark"},
    KindRow<EntKind::Dim, &TJGdata::EntDim, &TJGdata::EntDimN>{"dimension"},
    KindRow<EntKind::Block, &TJGdata::EntBlk, &TJGdata::EntBlkN>{"block insertion"},
    KindRow<EntKind::Solid2, &TJGdata::EntSld2, &TJGdata::EntSld2N>{"two-point solid"},
    KindRow<EntKind::Solid3, &TJGdata::EntSld3, &TJGdata::EntSld3N>{"three-point solid"},
    KindRow<EntKind::Solid4, &TJGdata::EntSld4, &TJGdata::EntSld4N>{"four-point solid"},
    KindRow<EntKind::SolidC, &TJGdata::EntSldC, &TJGdata::EntSldCN>{"arc solid (sc)"},
    KindRow<EntKind::SolidE, &TJGdata::EntSldE, &TJGdata::EntSldEN>{"arc solid (se)"},
    KindRow<EntKind::SolidO, &TJGdata::EntSldO, &TJGdata::EntSldON>{"ring solid (so)"},
    KindRow<EntKind::SolidG, &TJGdata::EntSldG, &TJGdata::EntSldGN>{"ring solid (sg)"},
};

inline constexpr int32_t kKindCount = static_cast<int32_t>(std::tuple_size_v<decltype(kKinds)>);

// The row of kind K.
template <EntKind K>
using Kind = std::remove_cvref_t<decltype(std::get<static_cast<size_t>(KindNo(K)) - 1>(kKinds))>;

// Calls f(row) for every row, in kind order.
template <class F>
constexpr void ForEachKind(F&& f) {
  std::apply([&](const auto&... row) { (f(row), ...); }, kKinds);
}

// Calls f(row) for the row of kind number yn; false when yn names none of the kinds.
template <class F>
constexpr bool WithKind(int32_t yn, F&& f) {
  return std::apply(
      [&](const auto&... row) { return ((row.number == yn ? (f(row), true) : false) || ...); },
      kKinds);
}

namespace detail {
constexpr bool KindsInOrder() {
  int32_t k = 0;
  bool ok = true;
  ForEachKind([&](const auto& row) { ok = ok && row.number == ++k; });
  return ok && k == 15;
}
static_assert(KindsInOrder(), "row k - 1 of kKinds must hold kind k");
}  // namespace detail

// The count of kind number yn, or -1 when yn names no kind.
inline int32_t CountOf(const TJGdata& j, int32_t yn) {
  int32_t n = -1;
  WithKind(yn, [&](const auto& row) { n = j.*row.count; });
  return n;
}

// Record no of kind K, or null when the list has no such position.
template <EntKind K>
const typename Kind<K>::Record* RecordAt(const TJGdata& j, int32_t no) {
  const auto& list = j.*Kind<K>::list;
  return no >= 0 && static_cast<size_t>(no) < list.size() ? &list[static_cast<size_t>(no)]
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
  if (count % 1000 == 1) list.resize(static_cast<size_t>(count) + 999);
  auto& r = list[static_cast<size_t>(count) - 1];
  SetEntAttr(r.att);
  return r;
}
