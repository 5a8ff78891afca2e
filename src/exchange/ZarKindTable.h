#pragma once
// The kind table: for every kind, which list and count of TJGdata hold it, its record
// type, its name, the host record it is read from and the entity command that sends it.
// The reader, the builder and the re-emission read it; tools see only the record types
// and fields (the public ZarEntities.h).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarKinds.h>

#include "exchange/ZarGrowth.h"

namespace zar {

// How many fields a host record has, its keyword field included.
enum class FieldCount : uint8_t {
  Any,      // any number
  Exactly,  // exactly n
  AtLeast,  // n or more
};

// The host record that a kind is read from.
struct HostRecord {
  // The keywords, two characters each, separated by single spaces, in the order of the
  // text keyword numbers for texts ("ch" is 0, "c2" is 9); empty for the line, whose
  // record has no keyword.
  std::u16string_view keywords;
  FieldCount count;  // the condition on the number of fields...
  int32_t n;         // ...and its number
  // The field that holds the first of the record's values (RecordFields): 0 for the
  // line, whose first field is a number; 1 for the others. A text's first value, its
  // keyword number, comes from its keyword, so its second value is in field 1.
  int32_t first;
  // Read only inside a dimension group ("msg"): the "cs" text that completes a dimension.
  bool inDimGroup;
};

// One kind: its list and count (from the kind list, TZ37_ENT_KINDS) and entity command as
// constants, its name and host record as values.
template <EntKind K, auto Command>
struct KindRow {
  static constexpr EntKind kind = K;
  static constexpr int32_t number = static_cast<int32_t>(K);
  static constexpr auto list = detail::KindRecord<K>::list;
  static constexpr auto count = detail::KindRecord<K>::count;
  // The entity command that sends it (TJGdata::S_Circle, ...); null for block insertions.
  static constexpr auto command = Command;
  using Record = RecordOf<K>;
  std::string_view name;  // a name for messages ("circle")
  HostRecord input;
};

// The fifteen kinds in kind order: element k - 1 is kind k.
inline constexpr std::tuple kKinds{
    KindRow<EntKind::Line, &TJGdata::S_Line>{
        "line", {u"", FieldCount::Exactly, 4, 0, false}},
    KindRow<EntKind::Circle, &TJGdata::S_Circle>{
        "circle", {u"ci", FieldCount::Exactly, 4, 1, false}},
    KindRow<EntKind::Arc, &TJGdata::S_Arc>{
        "arc", {u"ci", FieldCount::AtLeast, 8, 1, false}},
    KindRow<EntKind::Text, &TJGdata::S_Text>{
        "text", {u"ch cv cs cr co cp ct ck cz c2", FieldCount::AtLeast, 6, 1, false}},
    KindRow<EntKind::Point, &TJGdata::S_Ten>{
        "point", {u"pt", FieldCount::Exactly, 3, 1, false}},
    KindRow<EntKind::Mark, &TJGdata::S_Mark>{
        "mark", {u"pt", FieldCount::AtLeast, 6, 1, false}},
    KindRow<EntKind::Dim, &TJGdata::S_Dim>{
        "dimension", {u"cs", FieldCount::AtLeast, 6, 1, true}},
    KindRow<EntKind::Block, nullptr>{
        "block insertion", {u"BL", FieldCount::AtLeast, 4, 1, false}},
    KindRow<EntKind::Solid2, &TJGdata::S_Solid2>{
        "two-point solid", {u"sl", FieldCount::Exactly, 5, 1, false}},
    KindRow<EntKind::Solid3, &TJGdata::S_Solid3>{
        "three-point solid", {u"sl", FieldCount::Exactly, 7, 1, false}},
    KindRow<EntKind::Solid4, &TJGdata::S_Solid4>{
        "four-point solid", {u"sl", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidC, &TJGdata::S_SolidC>{
        "arc solid (sc)", {u"sc", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidE, &TJGdata::S_SolidD>{
        "arc solid (se)", {u"se", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidO, &TJGdata::S_SolidO>{
        "ring solid (so)", {u"so", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidG, &TJGdata::S_SolidG>{
        "ring solid (sg)", {u"sg", FieldCount::AtLeast, 9, 1, false}},
};

// The row of kind K.
template <EntKind K>
using Kind = std::remove_cvref_t<std::tuple_element_t<static_cast<size_t>(KindNo(K)) - 1, decltype(kKinds)>>;

// The row of kind K as a value, with its name and host record.
template <EntKind K>
constexpr const Kind<K>& KindOf() {
  return std::get<static_cast<size_t>(KindNo(K)) - 1>(kKinds);
}

// Calls f(row) for every row of kKinds, in kind order.
template <class F>
constexpr void ForEachKind(F&& f) {
  std::apply([&](const auto&... row) { (f(row), ...); }, kKinds);
}

// Keyword k (0-based) of a host record's keyword list; empty past the last.
constexpr std::u16string_view Keyword(const HostRecord& r, int32_t k) {
  const size_t at = static_cast<size_t>(k) * 3;
  return at < r.keywords.size() ? r.keywords.substr(at, 2) : std::u16string_view();
}

// The number of keywords of a host record.
constexpr int32_t KeywordCount(const HostRecord& r) {
  return static_cast<int32_t>((r.keywords.size() + 1) / 3);
}

namespace detail {
constexpr bool KindsInOrder() {
  int32_t k = 0;
  bool ok = true;
  ForEachKind([&](const auto& row) { ok = ok && row.number == ++k; });
  return ok && k == kKindCount;
}
static_assert(KindsInOrder(), "element k - 1 of kKinds must hold kind k");
static_assert(std::tuple_size_v<decltype(kKinds)> == std::size(kKindNumbers),
              "one row for every kind of the kind list");
}  // namespace detail

// The count of kind number yn, or -1 when yn names no kind.
inline int32_t CountOf(const TJGdata& j, int32_t yn) {
  int32_t n = -1;
  SwitchKind(static_cast<EntKind>(yn), [&](auto tag) { n = j.*Kind<decltype(tag)::kind>::count; });
  return n;
}

// Record no of kind K, or null when no lies outside 0..count - 1: the spare capacity
// beyond the count holds no entity.
template <EntKind K, class J>
  requires std::is_same_v<std::remove_const_t<J>, TJGdata>
auto* RecordAt(J& j, int32_t no) {
  auto& list = j.*Kind<K>::list;
  return no >= 0 && no < j.*Kind<K>::count && static_cast<size_t>(no) < list.size()
             ? &list[static_cast<size_t>(no)]
             : nullptr;
}

// Stores an entity's values in its record: v in the order of RecordFields<R>::values,
// which is also the order of the adder's and the command's parameters.
template <class R, class... V>
void SetValues(R& r, V&&... v) {
  static_assert(sizeof...(V) == std::tuple_size_v<decltype(RecordFields<R>::values)>);
  std::apply([&](const auto&... m) { ((Get(r, m) = std::forward<V>(v)), ...); },
             RecordFields<R>::values);
}

}  // namespace zar

// Appends an entity of kind K: index entry, block growth, att from the working
// attributes, and what the kind takes from the working state beyond them (the one place
// for the reader and the builder): a text its style, points and marks the point colour,
// solids the solid colour. Returns the new record.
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
  if constexpr (K == zar::EntKind::Text) SetTextAttr(r);
  if constexpr (K == zar::EntKind::Point || K == zar::EntKind::Mark) r.att.Col = w_PtCol;
  if constexpr (requires { r.Color; }) r.Color = w_SlCol;
  return r;
}
