#pragma once
// What the answer's summary and drawing share: an entity's geometry as its command writes it,
// and whether a command can draw it.
#include <cstdint>
#include <string>

class TJGdata;

namespace zar {

// The entity's kind and the values of its command: equal keys draw the same thing,
// whatever the pen.
std::u16string GeometryKey(const TJGdata& j, int32_t i);

// A command can draw entity i: not a block insertion, not degenerate.
bool Drawable(const TJGdata& j, int32_t i);

}  // namespace zar
