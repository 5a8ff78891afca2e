#pragma once
/// @file
/// The stored entities as their own types: each kind's record type and name, one table per
/// record type listing its fields in declaration order with what each holds, and the calls
/// that a tool uses to look at, change and move the entities it has read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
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
// The fields' tables are partial specialisations, instantiated only for the records a
// file uses: an include of this header pays for none of them.
template <class T, class U>
concept Is = std::is_same_v<T, U>;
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
template <detail::Is<TZarEntLine> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::CrvNo, detail::Code, "CrvNo"),
      detail::F(&R::x1, detail::X, "x1"), detail::F(&R::y1, detail::Y, "y1"),
      detail::F(&R::x2, detail::X, "x2"), detail::F(&R::y2, detail::Y, "y2")};
  /// The command's values: S_Line(x1, y1, x2, y2).
  static constexpr std::tuple values{&R::x1, &R::y1, &R::x2, &R::y2};
};

/// Fields of TZarEntCircle.
template <detail::Is<TZarEntCircle> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::cx, detail::X, "cx"),
      detail::F(&R::cy, detail::Y, "cy"), detail::F(&R::cr, detail::Length, "cr")};
  /// The command's values: S_Circle(cx, cy, cr).
  static constexpr std::tuple values{&R::cx, &R::cy, &R::cr};
};

/// Fields of TZarEntArc.
template <detail::Is<TZarEntArc> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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
template <detail::Is<TZarEntText> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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
template <detail::Is<TZarEntPnt> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{detail::F(&R::att, detail::Attributes, "att"),
                                     detail::F(&R::px, detail::X, "px"),
                                     detail::F(&R::py, detail::Y, "py")};
  /// The command's values: S_Ten(px, py).
  static constexpr std::tuple values{&R::px, &R::py};
};

/// Fields of TZarEntMark.
template <detail::Is<TZarEntMark> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::px, detail::X, "px"),
      detail::F(&R::py, detail::Y, "py"),           detail::F(&R::bai, detail::Scale, "bai"),
      detail::F(&R::ang, detail::Angle, "ang"),     detail::F(&R::cod, detail::Code, "cod")};
  /// The command's values: S_Mark(px, py, bai, ang, cod).
  static constexpr std::tuple values{&R::px, &R::py, &R::bai, &R::ang, &R::cod};
};

/// Fields of TZarEntDim.
template <detail::Is<TZarEntDim> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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
template <detail::Is<TZarEntBlk> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::px, detail::X, "px"),
      detail::F(&R::py, detail::Y, "py"), detail::F(&R::nam, detail::Text, "nam")};
  /// The host record's values ("BL" px py nam); no command sends a block insertion.
  static constexpr std::tuple values{&R::px, &R::py, &R::nam};
};

/// Fields of TZarEntSld2.
template <detail::Is<TZarEntSld2> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
  /// Every field, in declaration order.
  static constexpr std::tuple fields{
      detail::F(&R::att, detail::Attributes, "att"), detail::F(&R::Color, detail::Colour, "Color"),
      detail::F(&R::x1, detail::X, "x1"), detail::F(&R::y1, detail::Y, "y1"),
      detail::F(&R::x2, detail::X, "x2"), detail::F(&R::y2, detail::Y, "y2")};
  /// The command's values: S_Solid2(x1, y1, x2, y2).
  static constexpr std::tuple values{&R::x1, &R::y1, &R::x2, &R::y2};
};

/// Fields of TZarEntSld3.
template <detail::Is<TZarEntSld3> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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
template <detail::Is<TZarEntSld4> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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
template <detail::Is<TZarEntSldC> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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
template <detail::Is<TZarEntSldD> T>
struct RecordFields<T> {
  using R = T;  ///< The record type.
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

/// Kind `K` as a type, for the calls that take one kind at a time (zar::SwitchKind()).
template <EntKind K>
struct KindTag {
  static constexpr EntKind kind = K;  ///< The kind.
};

/// @cond DETAIL
namespace detail {
template <EntKind K>
struct KindRecord;
// Each kind's record type and where TJGdata keeps it, from the kind list.
#define TZ37_KIND_RECORD(K, no, R, List, Count)                                            \
  template <>                                                                             \
  struct KindRecord<EntKind::K> {                                                         \
    using type = R;                                                                       \
    static constexpr auto list = &TJGdata::List;                                          \
    static constexpr auto count = &TJGdata::Count;                                        \
    static_assert(std::is_same_v<decltype(TJGdata::List)::value_type, R>,                 \
                  "TJGdata::" #List " holds the records of kind " #K);                   \
    static_assert(std::is_same_v<decltype(TJGdata::Count), int32_t>, "a count is int32_t"); \
  };
TZ37_ENT_KINDS(TZ37_KIND_RECORD)
#undef TZ37_KIND_RECORD
}  // namespace detail
/// @endcond

/// The record type of kind `K`: RecordOf<EntKind::Circle> is TZarEntCircle. Kinds 12 and 13
/// share TZarEntSldC, kinds 14 and 15 TZarEntSldD.
template <EntKind K>
using RecordOf = typename detail::KindRecord<K>::type;

/// The name of kind `k` as its enumerator is spelled: "Line", "Circle", ... "SolidG"; empty
/// for a value that is none of the fifteen kinds.
constexpr std::string_view KindName(EntKind k) {
  switch (k) {
/// @cond DETAIL
#define TZ37_KIND_NAME(K, no, R, List, Count) \
  case EntKind::K:                            \
    return #K;
    TZ37_ENT_KINDS(TZ37_KIND_NAME)
#undef TZ37_KIND_NAME
/// @endcond
  }
  return {};
}

/// The number of kinds, 15.
inline constexpr int32_t kKindCount = static_cast<int32_t>(std::size(detail::kKindNumbers));

/// The number of kind `k`, as an index entry's `yn` holds it.
constexpr int32_t KindNo(EntKind k) { return static_cast<int32_t>(k); }

/// Calls `f(KindTag<K>{})` for the kind `K` that `k` is; false, without a call, when `k` is
/// none of the fifteen kinds (an index entry's `yn` outside 1..15, cast to EntKind). The
/// one place where a kind known at run time becomes a type.
template <class F>
constexpr bool SwitchKind(EntKind k, F&& f) {
  switch (k) {
/// @cond DETAIL
#define TZ37_KIND_CASE(K, no, R, List, Count) \
  case EntKind::K:                            \
    f(KindTag<EntKind::K>{});                 \
    return true;
    TZ37_ENT_KINDS(TZ37_KIND_CASE)
#undef TZ37_KIND_CASE
/// @endcond
  }
  return false;
}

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

/// The record that index entry `i` names, when it is of kind `K`; null when `i` lies
/// outside 0..`EntN` - 1, the entry is of another kind, or its position lies outside
/// 0..count - 1 of the kind's list.
template <EntKind K>
RecordOf<K>* EntityAt(TJGdata& jg, int32_t i);
/// As EntityAt(TJGdata&, int32_t), read-only.
template <EntKind K>
const RecordOf<K>* EntityAt(const TJGdata& jg, int32_t i);

/// @cond DETAIL
namespace detail {
template <class J, class F>
bool Visit(J& jg, int32_t i, F& f) {
  if (i < 0 || i >= jg.EntN || static_cast<size_t>(i) >= jg.EntNo.size()) return false;
  bool named = false;
  SwitchKind(static_cast<EntKind>(jg.EntNo[static_cast<size_t>(i)].yn), [&](auto tag) {
    constexpr EntKind K = decltype(tag)::kind;
    auto* r = EntityAt<K>(jg, i);
    if (!r) return;
    named = true;
    if constexpr (std::is_invocable_v<F&, EntKind, decltype(*r)>) {
      f(K, *r);
    } else {
      static_assert(std::is_invocable_v<F&, decltype(*r)>, "the visitor takes no record of this type");
      f(*r);
    }
  });
  return named;
}
}  // namespace detail
/// @endcond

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

/// True when the sends (S_EntAll() and its kin, RecolourAll()) draw index entry `i` again.
///
/// This is the library's own rule, the one the entity commands apply: false for `i`
/// outside 0..`EntN` - 1, for an entry that names no record, for a block insertion (no
/// command sends one) and for a degenerate entity, whose command sends nothing: a line or
/// two-point solid of coinciding ends, a circle or arc of radius at most 1e-10, an arc or
/// arc solid whose ratio is near zero, a text whose direction is (0, 0) or whose text is
/// blank, a dimension of zero length or without a text direction, a solid with coinciding
/// corners, an arc solid with a code its command does not take or an inner radius not
/// inside the outer one, and any entity with a number that is not finite.
///
/// An entry that the sends leave out is not drawn again; after "hd" the host has replaced
/// the selection, so such an entity is gone from the drawing.
bool CanSend(const TJGdata& jg, int32_t i);

/// What a send of the whole selection would leave out (CountLeftOut()).
struct LeftOut {
  /// Block insertions (kind 8): read, never sent.
  int32_t blocks = 0;
  /// Degenerate entities (see CanSend()) by kind number: `degenerate[1]` lines,
  /// `degenerate[4]` texts, and so on (`[0]` and `[8]` stay 0).
  std::array<int32_t, 16> degenerate{};
  /// The sum of `degenerate`.
  int32_t degenerateTotal = 0;
  /// Index entries that name no record: a kind outside 1..15 or a position beyond its list.
  /// Only a model changed by hand has them.
  int32_t unnamed = 0;
  /// Every entry left out: `blocks` + `degenerateTotal` + `unnamed`.
  int32_t total = 0;
};

/// Counts the index entries that a send would leave out (CanSend() false), by cause.
LeftOut CountLeftOut(const TJGdata& jg);
/// As CountLeftOut(const TJGdata&), among the entries that `keep` chooses, asked as
/// S_EntIf() asks it.
LeftOut CountLeftOut(const TJGdata& jg, const std::function<bool(int32_t i)>& keep);

/// @}

}  // namespace zar
