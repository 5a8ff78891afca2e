#pragma once
/// @file
/// The line-colour change: the whole selection written back as host commands in one
/// chosen colour, everything else as stored.

#include <cstdint>
#include <functional>

#include <tz37/exchange/ZarGaibu.h>

namespace zar {

/// @addtogroup reemission
/// @{

/// Progress and abort callback of RecolourAll(): called before entity `i` when `i` is a
/// multiple of 100 (0, 100, 200, …), with `i` and the number of entities `n`; returns
/// true to abort. It is not called for an empty model.
using Progress = std::function<bool(int32_t i, int32_t n)>;

/// tz37's own job: the selection written back in one colour, as tz37.exe does on OK.
///
/// Appends to jg's output buffer "hd", then "bz" when the exchange file had it, then every
/// entity but block insertions in the order of the entity index, with its stored layer,
/// line type, width, attribute bits, geometry and text but colour `choice`; consecutive
/// lines of one polyline number are framed as one polyline. Texts and dimension texts go
/// out as text kind 0 with their stored sizes. It ends with the layer group and layer that
/// the exchange file gave as current. Call S_Init() before it and SaveTempFile() after;
/// with TJGdata::StreamTempFile() called before it, as the program does, its lines go to
/// the file as they are made and a large selection is never held as lines.
/// @param jg the model, read by OpenTempFile().
/// @param choice a selection index of the colour list: 0 and below the current colour
///   `CurCol`, 1 to 9 the standard colours, 10 to 265 the SXF colours 1 to 256.
/// @param progress asked before every hundredth entity; true aborts: the whole buffer is
///   thrown away (StopZarGaibu()), "hd" included, and the closing layer group and layer
///   are still sent. May be empty: no progress, no abort (it does not read the Escape key
///   itself).
void RecolourAll(TJGdata& jg, int32_t choice, const Progress& progress);

/// What RecolourAll() would find in a model, for telling the user before it runs.
struct RecolourCount {
  /// The index entries whose entity RecolourAll() redraws: each names a record (see
  /// VisitEntity()) that is no block insertion, whose entity command accepts its geometry
  /// (a line or solid with distinct corners, a usable radius, a text with a direction and
  /// a text, ...), and whose numbers are all finite. An entity that fails sends nothing.
  int32_t entities = 0;
  /// The index entries that name a block insertion, which RecolourAll() passes over.
  int32_t blocks = 0;
};

/// Counts what RecolourAll() would redraw and pass over in `jg`, without sending anything.
/// Entries that name no record count in neither.
RecolourCount CountRecolour(const TJGdata& jg);

/// @}

}  // namespace zar
