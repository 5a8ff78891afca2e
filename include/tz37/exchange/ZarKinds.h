#pragma once
// The fifteen entity kinds: the number is what an entry of the entity index
// (TZarEntNo::yn) holds.

#include <cstdint>

namespace zar {

enum class EntKind : int32_t {
  Line = 1,
  Circle,
  Arc,
  Text,
  Point,
  Mark,
  Dim,
  Block,
  Solid2,
  Solid3,
  Solid4,
  SolidC,
  SolidE,
  SolidO,
  SolidG,
};

}  // namespace zar
