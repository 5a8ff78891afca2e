#pragma once
// The line-colour change: the whole selection written back as host commands in one
// chosen colour, everything else as stored.

#include <cstdint>
#include <functional>

#include <tz37/exchange/ZarGaibu.h>

namespace zar {

// Called before entity i when i is a multiple of 100 (0, 100, 200, …), with i and the
// number of entities; returns true to abort. It is not called for an empty model.
using Progress = std::function<bool(int32_t i, int32_t n)>;

// Appends to jg's output buffer "hd", then "bz" when the exchange file had it, then every
// entity but block insertions in the order of the entity index, with its stored layer,
// line type, width, attribute bits, geometry and text but colour `choice` (a selection
// index of the colour list: 0 and below the current colour, 1 to 9 the standard colours,
// 10 and above the SXF colours); consecutive lines of one polyline number are framed as
// one polyline. It ends with the layer group and layer that the exchange file gave as
// current. An abort throws the whole buffer away (StopZarGaibu), "hd" included, and still
// sends the closing layer group and layer.
void RecolourAll(TJGdata& jg, int32_t choice, const Progress& progress);

}  // namespace zar
