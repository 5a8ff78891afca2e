#pragma once
/// @file
/// The fifteen entity kinds as data, and the stored entities as their own types.
///
/// One table says, for every kind, which list and count of TJGdata hold it, its record
/// type, its name, the host record it is read from and the entity command that sends it;
/// one table per record type lists its fields in declaration order with what each holds.
/// Everything that goes by kind reads them: the reader, the builder, the re-emission, and
/// the calls below that a tool uses to look at, change and move the entities it has read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <tz37/exchange/ZarGaibu.h>

namespace zar {

/// @addtogroup entities
/// @{

/// What a field of an entity record holds, as far as the model defines it. Coordinates,
/// lengths and angles are the host's values, stored as read and sent back unchanged.
enum class FieldRole : uint8_t {
  Attributes,  ///< The attribute block TZarEntAttr.
  Part,        ///< A record within the record: a dimension's line `lin` and text `txt`.
  X,           ///< The x of a point of the drawing (an end, a corner, a centre, a start point).
  Y,           ///< The y of such a point.
  VectorX,     ///< The x of a direction: a text's `x2`, which is no point.
  VectorY,     ///< The y of a direction: a text's `y2`.
  Length,      ///< A radius, an inner radius, or a text's width, height or spacing.
  Ratio,       ///< `he` of arcs and arc solids: near zero (1e-10) they are not sent.
  Scale,       ///< A mark's scale factor `bai`.
  Angle,       ///< A mark's angle `ang`.
  Value,       ///< Another of the host's numbers, kept as read: `sa`, `ea`, `ka`, `da`.
  Code,        ///< An integer: polyline number, text keyword number, cc value, text kind, code.
  Colour,      ///< A solid's packed colour `Color`.
  Text,        ///< A string: the text, its font, a block name.
};

/// True for the roles of a point of the drawing, the fields that MoveRecord() moves.
constexpr bool IsPosition(FieldRole role) { return role == FieldRole::X || role == FieldRole::Y; }

/// One field of record type `R`: the member, what it holds and its name.
template <class R, class T>
struct Field {
  T R::*member;         ///< The member.
  FieldRole role;       ///< What it holds.
  std::string_view name;  ///< Its name in the record, as declared.
};

/// A field of a part of record type `R` (a dimension's `lin.x1`): the part, then the field.
template <class R, class P, class T>
struct PartField {
  P R::*part;    ///< The part, a member of `R`.
  T P::*member;  ///< The field, a member of the part.
};

/// The field `f` (a member pointer of the record type) of record `r`.
template <class R, class M>
  requires std::is_member_object_pointer_v<M>
constexpr auto& Get(R& r, M f) {
  return r.*f;
}
/// The field `f` of a part of record `r`.
template <class R, class Q, class P, class T>
constexpr auto& Get(R& r, const PartField<Q, P, T>& f) {
  return (r.*f.part).*f.member;
}

/// The fields of an entity record type, specialised for each: `fields`, every member in
/// declaration order with its role, and `values`, the members that the record's entity
/// command takes, in the order of its parameters (which is also the order of the host's
/// record and of the builder's adder).
template <class R>
struct RecordFields;

/// @cond DETAIL
namespace detail {
template <class R, class T>
constexpr Field<R, T> F(T R::*m, FieldRole role, std::string_view name) {
  return {m, role, name};
}
template <class R, class P, class T>
constexpr PartField<R, P, T> In(P R::*part, T P::*member) {
  return {part, member};
}
using enum FieldRole;
}  // namespace detail
/// @endcond

/// Fields of TZarEntLine.
template <>
struct RecordFields<TZarEntLine> {
  using R = TZarEntLine;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::CrvNo, detail::Code, "CrvNo"),
      detail::F(&R::x1, detail::X, "x1"), detail::F(&R::y1, detail::Y, "y1"),
      detail::F(&R::x2, detail::X, "x2"), detail::F(&R::y2, detail::Y, "y2")};
  /// The command's values: S_Line(x1, y1, x2, y2).
  static constexpr std::tuple values{&R::x1, &R::y1, &R::x2, &R::y2};
};

/// Fields of TZarEntCircle.
template <>
struct RecordFields<TZarEntCircle> {
  using R = TZarEntCircle;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::cx, detail::X, "cx"),
      detail::F(&R::cy, detail::Y, "cy"), detail::F(&R::cr, detail::Length, "cr")};
  /// The command's values: S_Circle(cx, cy, cr).
  static constexpr std::tuple values{&R::cx, &R::cy, &R::cr};
};

/// Fields of TZarEntArc.
template <>
struct RecordFields<TZarEntArc> {
  using R = TZarEntArc;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::cx, detail::X, "cx"),
      detail::F(&R::cy, detail::Y, "cy"),           detail::F(&R::cr, detail::Length, "cr"),
      detail::F(&R::sa, detail::Value, "sa"),       detail::F(&R::ea, detail::Value, "ea"),
      detail::F(&R::he, detail::Ratio, "he"),       detail::F(&R::ka, detail::Value, "ka")};
  /// The command's values: S_Arc(cx, cy, cr, sa, ea, he, ka).
  static constexpr std::tuple values{&R::cx, &R::cy, &R::cr, &R::sa, &R::ea, &R::he, &R::ka};
};

/// Fields of TZarEntText.
template <>
struct RecordFields<TZarEntText> {
  using R = TZarEntText;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::no, detail::Code, "no"),
      detail::F(&R::cc, detail::Code, "cc"),         detail::F(&R::cn, detail::Code, "cn"),
      detail::F(&R::mw, detail::Length, "mw"),       detail::F(&R::mh, detail::Length, "mh"),
      detail::F(&R::md, detail::Length, "md"),       detail::F(&R::x1, detail::X, "x1"),
      detail::F(&R::y1, detail::Y, "y1"),            detail::F(&R::x2, detail::VectorX, "x2"),
      detail::F(&R::y2, detail::VectorY, "y2"),      detail::F(&R::fo, detail::Text, "fo"),
      detail::F(&R::st, detail::Text, "st")};
  /// The command's values: S_Text(no, x1, y1, x2, y2, st).
  static constexpr std::tuple values{&R::no, &R::x1, &R::y1, &R::x2, &R::y2, &R::st};
};

/// Fields of TZarEntPnt.
template <>
struct RecordFields<TZarEntPnt> {
  using R = TZarEntPnt;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{detail::F(&R::att, detail::Attributes, "att"),
                                     detail::F(&R::px, detail::X, "px"),
                                     detail::F(&R::py, detail::Y, "py")};
  /// The command's values: S_Ten(px, py).
  static constexpr std::tuple values{&R::px, &R::py};
};

/// Fields of TZarEntMark.
template <>
struct RecordFields<TZarEntMark> {
  using R = TZarEntMark;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::px, detail::X, "px"),
      detail::F(&R::py, detail::Y, "py"),           detail::F(&R::bai, detail::Scale, "bai"),
      detail::F(&R::ang, detail::Angle, "ang"),     detail::F(&R::cod, detail::Code, "cod")};
  /// The command's values: S_Mark(px, py, bai, ang, cod).
  static constexpr std::tuple values{&R::px, &R::py, &R::bai, &R::ang, &R::cod};
};

/// Fields of TZarEntDim.
template <>
struct RecordFields<TZarEntDim> {
  using R = TZarEntDim;  ///< The record type.
  /// Every field, in declaration order; the line and the text have fields of their own.
  static constexpr std::tuple fields{detail::F(&R::att, detail::Attributes, "att"),
                                     detail::F(&R::lin, detail::Part, "lin"),
                                     detail::F(&R::txt, detail::Part, "txt")};
  /// The command's values: S_Dim(lin.x1, lin.y1, lin.x2, lin.y2, txt.x1, txt.y1, txt.x2,
  /// txt.y2, txt.st).
  static constexpr std::tuple values{
      detail::In(&R::lin, &TZarEntLine::x1), detail::In(&R::lin, &TZarEntLine::y1),
      detail::In(&R::lin, &TZarEntLine::x2), detail::In(&R::lin, &TZarEntLine::y2),
      detail::In(&R::txt, &TZarEntText::x1), detail::In(&R::txt, &TZarEntText::y1),
      detail::In(&R::txt, &TZarEntText::x2), detail::In(&R::txt, &TZarEntText::y2),
      detail::In(&R::txt, &TZarEntText::st)};
};

/// Fields of TZarEntBlk.
template <>
struct RecordFields<TZarEntBlk> {
  using R = TZarEntBlk;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::px, detail::X, "px"),
      detail::F(&R::py, detail::Y, "py"), detail::F(&R::nam, detail::Text, "nam")};
  /// The host record's values ("BL" px py nam); no command sends a block insertion.
  static constexpr std::tuple values{&R::px, &R::py, &R::nam};
};

/// Fields of TZarEntSld2.
template <>
struct RecordFields<TZarEntSld2> {
  using R = TZarEntSld2;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::Color, detail::Colour, "Color"),
      detail::F(&R::x1, detail::X, "x1"), detail::F(&R::y1, detail::Y, "y1"),
      detail::F(&R::x2, detail::X, "x2"), detail::F(&R::y2, detail::Y, "y2")};
  /// The command's values: S_Solid2(x1, y1, x2, y2).
  static constexpr std::tuple values{&R::x1, &R::y1, &R::x2, &R::y2};
};

/// Fields of TZarEntSld3.
template <>
struct RecordFields<TZarEntSld3> {
  using R = TZarEntSld3;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::Color, detail::Colour, "Color"),
      detail::F(&R::x1, detail::X, "x1"), detail::F(&R::y1, detail::Y, "y1"),
      detail::F(&R::x2, detail::X, "x2"), detail::F(&R::y2, detail::Y, "y2"),
      detail::F(&R::x3, detail::X, "x3"), detail::F(&R::y3, detail::Y, "y3")};
  /// The command's values: S_Solid3(x1, y1, x2, y2, x3, y3).
  static constexpr std::tuple values{&R::x1, &R::y1, &R::x2, &R::y2, &R::x3, &R::y3};
};

/// Fields of TZarEntSld4.
template <>
struct RecordFields<TZarEntSld4> {
  using R = TZarEntSld4;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::Color, detail::Colour, "Color"),
      detail::F(&R::x1, detail::X, "x1"), detail::F(&R::y1, detail::Y, "y1"),
      detail::F(&R::x2, detail::X, "x2"), detail::F(&R::y2, detail::Y, "y2"),
      detail::F(&R::x3, detail::X, "x3"), detail::F(&R::y3, detail::Y, "y3"),
      detail::F(&R::x4, detail::X, "x4"), detail::F(&R::y4, detail::Y, "y4")};
  /// The command's values: S_Solid4(x1, y1, x2, y2, x3, y3, x4, y4).
  static constexpr std::tuple values{&R::x1, &R::y1, &R::x2, &R::y2,
                                     &R::x3, &R::y3, &R::x4, &R::y4};
};

/// Fields of TZarEntSldC (kinds 12 and 13).
template <>
struct RecordFields<TZarEntSldC> {
  using R = TZarEntSldC;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::Color, detail::Colour, "Color"),
      detail::F(&R::cx, detail::X, "cx"),           detail::F(&R::cy, detail::Y, "cy"),
      detail::F(&R::cr, detail::Length, "cr"),      detail::F(&R::he, detail::Ratio, "he"),
      detail::F(&R::ka, detail::Value, "ka"),       detail::F(&R::sa, detail::Value, "sa"),
      detail::F(&R::da, detail::Value, "da"),       detail::F(&R::fl, detail::Code, "fl")};
  /// The command's values: S_SolidC() or S_SolidD() (cx, cy, cr, he, ka, sa, da, fl).
  static constexpr std::tuple values{&R::cx, &R::cy, &R::cr, &R::he,
                                     &R::ka, &R::sa, &R::da, &R::fl};
};

/// Fields of TZarEntSldD (kinds 14 and 15).
template <>
struct RecordFields<TZarEntSldD> {
  using R = TZarEntSldD;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::Color, detail::Colour, "Color"),
      detail::F(&R::cx, detail::X, "cx"),           detail::F(&R::cy, detail::Y, "cy"),
      detail::F(&R::cr, detail::Length, "cr"),      detail::F(&R::he, detail::Ratio, "he"),
      detail::F(&R::ka, detail::Value, "ka"),       detail::F(&R::sa, detail::Value, "sa"),
      detail::F(&R::da, detail::Value, "da"),       detail::F(&R::ri, detail::Length, "ri")};
  /// The command's values: S_SolidO() or S_SolidG() (cx, cy, cr, he, ka, sa, da, ri).
  static constexpr std::tuple values{&R::cx, &R::cy, &R::cr, &R::he,
                                     &R::ka, &R::sa, &R::da, &R::ri};
};

/// How many fields a host record has, its keyword field included.
enum class FieldCount : uint8_t {
  Any,      ///< Any number.
  Exactly,  ///< Exactly `n`.
  AtLeast,  ///< `n` or more.
};

/// The host record that a kind is read from.
struct HostRecord {
  /// The keywords, two characters each, separated by single spaces, in the order of the
  /// text keyword numbers for texts ("ch" is 0, "c2" is 9); empty for the line, whose
  /// record has no keyword.
  std::u16string_view keywords;
  FieldCount count;  ///< The condition on the number of fields...
  int32_t n;         ///< ...and its number.
  /// The field that holds the first of the record's `values` (RecordFields): 0 for the
  /// line, whose first field is a number; 1 for the others. A text's first value, its
  /// keyword number, comes from its keyword, so its second value is in field 1.
  int32_t first;
  /// Read only inside a dimension group ("msg"): the "cs" text that completes a dimension.
  bool inDimGroup;
};

/// One kind: its number, list, count, record type and entity command as types and
/// constants, its name and host record as values.
template <EntKind K, auto List, auto Count, auto Command>
struct KindRow {
  static constexpr EntKind kind = K;  ///< The kind.
  static constexpr int32_t number = static_cast<int32_t>(K);  ///< Its number, 1..15.
  static constexpr auto list = List;    ///< Its list in TJGdata.
  static constexpr auto count = Count;  ///< Its count in TJGdata.
  /// The entity command that sends it (TJGdata::S_Circle, ...); null for block insertions.
  static constexpr auto command = Command;
  /// Its record type.
  using Record =
      typename std::remove_reference_t<decltype(std::declval<TJGdata&>().*List)>::value_type;
  std::string_view name;  ///< A name for messages ("circle").
  HostRecord input;       ///< The host record it is read from.
};

/// The fifteen kinds in kind order: element k - 1 is kind k.
inline constexpr std::tuple kKinds{
    KindRow<EntKind::Line, &TJGdata::EntLine, &TJGdata::EntLineN, &TJGdata::S_Line>{
        "line", {u"", FieldCount::Exactly, 4, 0, false}},
    KindRow<EntKind::Circle, &TJGdata::EntCirc, &TJGdata::EntCircN, &TJGdata::S_Circle>{
        "circle", {u"ci", FieldCount::Exactly, 4, 1, false}},
    KindRow<EntKind::Arc, &TJGdata::EntArc, &TJGdata::EntArcN, &TJGdata::S_Arc>{
        "arc", {u"ci", FieldCount::AtLeast, 8, 1, false}},
    KindRow<EntKind::Text, &TJGdata::EntText, &TJGdata::EntTextN, &TJGdata::S_Text>{
        "text", {u"ch cv cs cr co cp ct ck cz c2", FieldCount::AtLeast, 6, 1, false}},
    KindRow<EntKind::Point, &TJGdata::EntPnt, &TJGdata::EntPntN, &TJGdata::S_Ten>{
        "point", {u"pt", FieldCount::Exactly, 3, 1, false}},
    KindRow<EntKind::Mark, &TJGdata::EntMark, &TJGdata::EntMarkN, &TJGdata::S_Mark>{
        "mark", {u"pt", FieldCount::AtLeast, 6, 1, false}},
    KindRow<EntKind::Dim, &TJGdata::EntDim, &TJGdata::EntDimN, &TJGdata::S_Dim>{
        "dimension", {u"cs", FieldCount::AtLeast, 6, 1, true}},
    KindRow<EntKind::Block, &TJGdata::EntBlk, &TJGdata::EntBlkN, nullptr>{
        "block insertion", {u"BL", FieldCount::AtLeast, 4, 1, false}},
    KindRow<EntKind::Solid2, &TJGdata::EntSld2, &TJGdata::EntSld2N, &TJGdata::S_Solid2>{
        "two-point solid", {u"sl", FieldCount::Exactly, 5, 1, false}},
    KindRow<EntKind::Solid3, &TJGdata::EntSld3, &TJGdata::EntSld3N, &TJGdata::S_Solid3>{
        "three-point solid", {u"sl", FieldCount::Exactly, 7, 1, false}},
    KindRow<EntKind::Solid4, &TJGdata::EntSld4, &TJGdata::EntSld4N, &TJGdata::S_Solid4>{
        "four-point solid", {u"sl", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidC, &TJGdata::EntSldC, &TJGdata::EntSldCN, &TJGdata::S_SolidC>{
        "arc solid (sc)", {u"sc", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidE, &TJGdata::EntSldE, &TJGdata::EntSldEN, &TJGdata::S_SolidD>{
        "arc solid (se)", {u"se", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidO, &TJGdata::EntSldO, &TJGdata::EntSldON, &TJGdata::S_SolidO>{
        "ring solid (so)", {u"so", FieldCount::AtLeast, 9, 1, false}},
    KindRow<EntKind::SolidG, &TJGdata::EntSldG, &TJGdata::EntSldGN, &TJGdata::S_SolidG>{
        "ring solid (sg)", {u"sg", FieldCount::AtLeast, 9, 1, false}},
};

/// The number of kinds, 15.
inline constexpr int32_t kKindCount = static_cast<int32_t>(std::tuple_size_v<decltype(kKinds)>);

/// The number of kind `k`, as an index entry's `yn` holds it.
constexpr int32_t KindNo(EntKind k) { return static_cast<int32_t>(k); }

/// The row of kind `K` in kKinds.
template <EntKind K>
using Kind =
    std::remove_cvref_t<decltype(std::get<static_cast<size_t>(KindNo(K)) - 1>(kKinds))>;

/// The row of kind `K` as a value, with its name and host record.
template <EntKind K>
constexpr const Kind<K>& KindOf() {
  return std::get<static_cast<size_t>(KindNo(K)) - 1>(kKinds);
}

/// Calls `f(row)` for every row of kKinds, in kind order.
template <class F>
constexpr void ForEachKind(F&& f) {
  std::apply([&](const auto&... row) { (f(row), ...); }, kKinds);
}

/// Calls `f(row)` for the row of kind number `yn`; false, without a call, when `yn` names
/// none of the kinds.
template <class F>
constexpr bool WithKind(int32_t yn, F&& f) {
  return std::apply(
      [&](const auto&... row) { return ((row.number == yn ? (f(row), true) : false) || ...); },
      kKinds);
}

/// Keyword `k` (0-based) of a host record's keyword list; empty past the last.
constexpr std::u16string_view Keyword(const HostRecord& r, int32_t k) {
  const size_t at = static_cast<size_t>(k) * 3;
  return at < r.keywords.size() ? r.keywords.substr(at, 2) : std::u16string_view();
}

/// The number of keywords of a host record.
constexpr int32_t KeywordCount(const HostRecord& r) {
  return static_cast<int32_t>((r.keywords.size() + 1) / 3);
}

/// @cond DETAIL
namespace detail {
constexpr bool KindsInOrder() {
  int32_t k = 0;
  bool ok = true;
  ForEachKind([&](const auto& row) { ok = ok && row.number == ++k; });
  return ok && k == 15;
}
static_assert(KindsInOrder(), "element k - 1 of kKinds must hold kind k");

template <class F, class R>
constexpr void Call(F& f, EntKind k, R& r) {
  if constexpr (std::is_invocable_v<F&, EntKind, R&>) {
    f(k, r);
  } else {
    static_assert(std::is_invocable_v<F&, R&>, "the visitor takes no record of this type");
    f(r);
  }
}

template <class J, class F>
bool Visit(J& jg, int32_t i, F&& f) {
  if (i < 0 || i >= jg.EntN || static_cast<size_t>(i) >= jg.EntNo.size()) return false;
  const TZarEntNo e = jg.EntNo[static_cast<size_t>(i)];
  bool named = false;
  WithKind(e.yn, [&](const auto& row) {
    using Row = std::remove_cvref_t<decltype(row)>;
    auto& list = jg.*Row::list;
    if (e.no < 0 || e.no >= jg.*Row::count || static_cast<size_t>(e.no) >= list.size()) return;
    named = true;
    Call(f, Row::kind, list[static_cast<size_t>(e.no)]);
  });
  return named;
}
}  // namespace detail
/// @endcond

/// Overloaded lambdas as one visitor: `zar::Overloaded{[](TZarEntLine& l) {...},
/// [](auto&) {}}` (each is a base; their call operators are overloads of one another).
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
/// @cond DETAIL
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;
/// @endcond

/// @cond DETAIL
namespace detail {
template <EntKind K, class J>
auto* EntityAt(J& jg, int32_t i) {
  using R = typename Kind<K>::Record;
  std::conditional_t<std::is_const_v<J>, const R, R>* r = nullptr;
  Visit(jg, i, [&](EntKind k, auto& rec) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(rec)>, R>)
      if (k == K) r = &rec;
  });
  return r;
}
}  // namespace detail
/// @endcond

/// The record that index entry `i` names, when it is of kind `K`; null when `i` lies
/// outside 0..`EntN` - 1, the entry is of another kind, or its position lies outside
/// 0..count - 1 of the kind's list.
template <EntKind K>
typename Kind<K>::Record* EntityAt(TJGdata& jg, int32_t i) {
  return detail::EntityAt<K>(jg, i);
}
/// As EntityAt(TJGdata&, int32_t), read-only.
template <EntKind K>
const typename Kind<K>::Record* EntityAt(const TJGdata& jg, int32_t i) {
  return detail::EntityAt<K>(jg, i);
}

/// Calls `f` with the record that index entry `i` names, as its own type.
///
/// `f` is called as `f(kind, record)` when it takes a zar::EntKind and the record, else as
/// `f(record)`; kinds 12 and 13 share TZarEntSldC and kinds 14 and 15 TZarEntSldD, so a
/// visitor that must tell them apart takes the kind. `f` may change the record's fields
/// (see the editing contract on the @ref entities page).
/// @return false, without a call, when `i` lies outside 0..`EntN` - 1 or the entry names no
///   record: a kind outside 1..15, or a position outside 0..count - 1 of its list.
template <class F>
bool VisitEntity(TJGdata& jg, int32_t i, F&& f) {
  return detail::Visit(jg, i, f);
}
/// As VisitEntity(TJGdata&, int32_t, F&&), with the records read-only.
template <class F>
bool VisitEntity(const TJGdata& jg, int32_t i, F&& f) {
  return detail::Visit(jg, i, f);
}

/// Calls VisitEntity() for every index entry, 0 to `EntN` - 1, in order; entries that name
/// no record are passed over. Block insertions are visited like every other kind.
template <class F>
void ForEachEntity(TJGdata& jg, F&& f) {
  for (int32_t i = 0; i < jg.EntN; ++i) detail::Visit(jg, i, f);
}
/// As ForEachEntity(TJGdata&, F&&), with the records read-only.
template <class F>
void ForEachEntity(const TJGdata& jg, F&& f) {
  for (int32_t i = 0; i < jg.EntN; ++i) detail::Visit(jg, i, f);
}

/// Moves record `r` by (`dx`, `dy`): every field that holds a point of the drawing
/// (FieldRole::X and FieldRole::Y, in a dimension's line and text too) becomes x + `dx`
/// or y + `dy`, as one double addition. Directions, lengths, ratios, scales, angles and
/// every other field stay.
template <class R>
void MoveRecord(R& r, double dx, double dy) {
  std::apply(
      [&](const auto&... field) {
        auto one = [&](const auto& f) {
          auto& v = r.*f.member;
          using V = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<V, double>) {
            if (f.role == FieldRole::X) v += dx;
            if (f.role == FieldRole::Y) v += dy;
          } else if constexpr (requires { RecordFields<V>::fields; }) {
            if (f.role == FieldRole::Part) MoveRecord(v, dx, dy);
          }
        };
        (one(field), ...);
      },
      RecordFields<R>::fields);
}

/// Moves every stored entity by (`dx`, `dy`), block insertions included: records 0 to
/// count - 1 of every list, as MoveRecord() moves one. The indicated points, the area and
/// the other header values stay.
void MoveEntities(TJGdata& jg, double dx, double dy);

/// @}

}  // namespace zar
