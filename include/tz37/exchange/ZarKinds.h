#pragma once
/// @file
/// The fifteen entity kinds: the number is what an entry of the entity index
/// (TZarEntNo::yn) holds.

#include <cstdint>

namespace zar {

/// The fifteen entity kinds, numbered as TZarEntNo::yn holds them; each names one list of
/// TJGdata. Compare with `static_cast<int32_t>(zar::EntKind::Line)` and so on.
/// @ingroup model
enum class EntKind : int32_t {
  Line = 1,  ///< 1: a line, TJGdata::EntLine (TZarEntLine).
  Circle,    ///< 2: a circle, TJGdata::EntCirc (TZarEntCircle).
  Arc,       ///< 3: an arc, TJGdata::EntArc (TZarEntArc).
  Text,      ///< 4: a text, TJGdata::EntText (TZarEntText).
  Point,     ///< 5: a point, TJGdata::EntPnt (TZarEntPnt).
  Mark,      ///< 6: a mark, TJGdata::EntMark (TZarEntMark).
  Dim,       ///< 7: a dimension, TJGdata::EntDim (TZarEntDim).
  Block,     ///< 8: a block insertion, TJGdata::EntBlk (TZarEntBlk); never sent.
  Solid2,    ///< 9: a two-point solid, TJGdata::EntSld2 (TZarEntSld2).
  Solid3,    ///< 10: a three-point solid, TJGdata::EntSld3 (TZarEntSld3).
  Solid4,    ///< 11: a four-point solid, TJGdata::EntSld4 (TZarEntSld4).
  SolidC,    ///< 12: an arc solid "sc", TJGdata::EntSldC (TZarEntSldC).
  SolidE,    ///< 13: an arc solid "se", TJGdata::EntSldE (TZarEntSldC).
  SolidO,    ///< 14: an arc solid with an inner radius "so", TJGdata::EntSldO (TZarEntSldD).
  SolidG,    ///< 15: an arc solid with an inner radius "sg", TJGdata::EntSldG (TZarEntSldD).
};

/// The kind list, written once: `X(Name, number, record type, list, count)` for each of
/// the fifteen kinds in kind order, the list and count being members of TJGdata. The
/// enum's companions (KindName(), kKindCount, SwitchKind(), RecordOf) and the library's own
/// tables are made from it; the enum above, which carries the kinds' documentation, is
/// checked against it below. Expand it with a macro of five parameters:
/// @code
/// #define NAME(K, no, R, list, count) #K,
/// constexpr const char* kNames[] = {TZ37_ENT_KINDS(NAME)};
/// #undef NAME
/// @endcode
#define TZ37_ENT_KINDS(X)                                  \
  X(Line, 1, TZarEntLine, EntLine, EntLineN)               \
  X(Circle, 2, TZarEntCircle, EntCirc, EntCircN)           \
  X(Arc, 3, TZarEntArc, EntArc, EntArcN)                   \
  X(Text, 4, TZarEntText, EntText, EntTextN)               \
  X(Point, 5, TZarEntPnt, EntPnt, EntPntN)                 \
  X(Mark, 6, TZarEntMark, EntMark, EntMarkN)               \
  X(Dim, 7, TZarEntDim, EntDim, EntDimN)                   \
  X(Block, 8, TZarEntBlk, EntBlk, EntBlkN)                 \
  X(Solid2, 9, TZarEntSld2, EntSld2, EntSld2N)             \
  X(Solid3, 10, TZarEntSld3, EntSld3, EntSld3N)            \
  X(Solid4, 11, TZarEntSld4, EntSld4, EntSld4N)            \
  X(SolidC, 12, TZarEntSldC, EntSldC, EntSldCN)            \
  X(SolidE, 13, TZarEntSldC, EntSldE, EntSldEN)            \
  X(SolidO, 14, TZarEntSldD, EntSldO, EntSldON)            \
  X(SolidG, 15, TZarEntSldD, EntSldG, EntSldGN)

/// @cond DETAIL
namespace detail {
// Every enumerator has the number of its row, and the rows count up from 1 without a gap.
#define TZ37_KIND_CHECK(K, no, R, list, count) \
  static_assert(static_cast<int32_t>(EntKind::K) == (no), "EntKind::" #K " is not row " #no);
TZ37_ENT_KINDS(TZ37_KIND_CHECK)
#undef TZ37_KIND_CHECK
#define TZ37_KIND_NUMBER(K, no, R, list, count) (no),
inline constexpr int32_t kKindNumbers[] = {TZ37_ENT_KINDS(TZ37_KIND_NUMBER)};
#undef TZ37_KIND_NUMBER
constexpr bool KindNumbersCountUp() {
  int32_t k = 0;
  for (const int32_t no : kKindNumbers)
    if (no != ++k) return false;
  return true;
}
static_assert(KindNumbersCountUp(), "the kind list runs 1, 2, 3, ... in order");
}  // namespace detail
/// @endcond

}  // namespace zar
