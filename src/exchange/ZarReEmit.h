#pragma once
// The one walk over the entity index that writes stored entities back as host commands.
// S_EntAll, S_EntAllp and the line-colour change are three policies of it: where the
// colour comes from, whether points send a width, how polylines are framed and when to
// abort.

#include <cstdint>
#include <span>
#include <vector>

#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"
#include <tz37/exchange/ZarRecolour.h>

namespace zar {

// The overrides a1..a8 of S_EntAll and S_EntAllp: zar::Overrides (ZarOverrides.h).

enum class Framing : uint8_t {
  Single,   // every line on its own
  InOrder,  // consecutive lines of one polyline number framed as one polyline
  Grouped,  // the lines of each polyline number framed together, by number, after all else
};

struct WalkPolicy {
  // With `recolour` every entity takes the selection index `choice`; otherwise each keeps
  // its stored colour unless `over` replaces it.
  bool recolour = false;
  int32_t choice = 0;
  Overrides over;
  bool pointWidth = true;  // points send their width
  Framing framing = Framing::Single;
  // Asked before every hundredth entity and, in grouped framing, before each polyline
  // number (with i = n); true aborts.
  Progress abort;
};

// The walk over an index: the model's own, or a chosen part of it (the filtered sends).
class EntityWalk {
 public:
  EntityWalk(TJGdata& jg, const WalkPolicy& policy, std::span<const TZarEntNo> index)
      : jg_(jg), p_(policy), index_(index) {}

  // "bz" when the file had it, the entities, then the current layer group and layer.
  // Returns true when aborted.
  bool Run();

  // Entity `no` of kind number `kind`, a line on its own; block insertions and numbers
  // that name no kind send nothing.
  void Entity(int32_t kind, int32_t no);
  // Line `no` in a polyline frame: `open` is the polyline number now open (0 none); the
  // frame closes unless index entry pos + 1 is a line of the open polyline.
  void Line(int32_t no, int32_t pos, int32_t& open);
  // The whole polyline of the line at index position `pos`, framed as in grouped framing;
  // any other entry as Entity().
  void EntityOrPolyline(int32_t pos);

 private:
  struct Segment {
    int32_t crv, pos, no;  // polyline number, index position, position in EntLine
  };

  int32_t Size() const { return static_cast<int32_t>(index_.size()); }
  bool Abort(int32_t i) const;
  void SendLine(const TZarEntLine& r, bool framed, int32_t pos, int32_t& open);
  bool Continues(int32_t pos, int32_t open) const;
  // The segments of one polyline number, in index order, between "pl" and "#".
  void SendPolyline(const Segment* first, const Segment* last);
  // Returns true when aborted.
  bool SendGrouped(const std::vector<Segment>& segs, int32_t highest);
  template <EntKind K, class R>
  void Send(const R& r);
  template <EntKind K, class R>
  void Command(const R& r);

  void Layer(const TZarEntAttr& att);
  void LineColour(const TZarEntAttr& att);
  void Pen(const TZarEntAttr& att);  // colour, line type and width
  void Width(const TZarEntAttr& att);
  void PointColour(const TZarEntAttr& att);
  void SolidColour(const TZarEntAttr& att, int32_t color);
  void TextStyle(const TZarEntText& t);

  TJGdata& jg_;
  const WalkPolicy& p_;
  std::span<const TZarEntNo> index_;
};

// The first EntN entries of the model's index.
std::span<const TZarEntNo> ModelIndex(const TJGdata& jg);

}  // namespace zar
