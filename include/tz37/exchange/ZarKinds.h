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

}  // namespace zar
