// Stored-entity re-emission: the whole model written back as host commands, each entity
// with its stored attributes unless the caller overrides or recolours them.
#include "exchange/ZarReEmit.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "exchange/ZarRules.h"

namespace zar {

namespace {

// Entities between two progress calls, which are also the Escape polls.
constexpr int32_t kPollStep = 100;

// -1 is the only value that keeps the stored one.
int32_t Pick(int32_t over, int32_t stored) { return over == -1 ? stored : over; }

}  // namespace

bool EntityWalk::Abort(int32_t i) const { return p_.abort && p_.abort(i, Size()); }

// --- Attribute rules --------------------------------------------------------------------

void EntityWalk::Layer(const TZarEntAttr& att) {
  jg_.S_LGrp(IsLayerNo(p_.over.lgrp) ? p_.over.lgrp : att.LGrp);
  jg_.S_Lay(IsLayerNo(p_.over.lay) ? p_.over.lay : att.Lay);
}

void EntityWalk::LineColour(const TZarEntAttr& att) {
  if (p_.recolour) {
    jg_.S_Col(p_.choice, kSelectionIndex);
  } else {
    jg_.S_Col(Pick(p_.over.col, att.Col), kHostNumber);
  }
}

void EntityWalk::Pen(const TZarEntAttr& att) {
  LineColour(att);
  jg_.S_Ltp(Pick(p_.over.ltp, att.Ltp), kHostNumber);
  Width(att);
}

void EntityWalk::Width(const TZarEntAttr& att) { jg_.S_Wid(Pick(p_.over.wid, att.Wid)); }

void EntityWalk::PointColour(const TZarEntAttr& att) {
  if (p_.recolour) {
    jg_.S_PCol(p_.choice, kSelectionIndex);
  } else {
    jg_.S_PCol(Pick(p_.over.col, att.Col), kHostNumber);
  }
}

// Colour number 10 stands for the solid's own colour value; the line-colour change never
// sends it and gives solids the chosen line colour.
void EntityWalk::SolidColour(const TZarEntAttr& att, int32_t color) {
  const int32_t col = p_.over.col;
  if (p_.recolour) {
    jg_.S_Col(p_.choice, kSelectionIndex);
  } else if (col == -1 && att.Col == 10) {
    jg_.S_SCol(color);
  } else if (col == -1) {
    jg_.S_Col(att.Col, kHostNumber);
  } else if (col == 10) {
    jg_.S_SCol(p_.over.scol);
  } else {
    jg_.S_Col(col, kHostNumber);
  }
}

// A text of another colour goes out in the free size with its stored sizes: a fixed kind
// carries its own colour.
void EntityWalk::TextStyle(const TZarEntText& t) {
  if (p_.recolour) {
    jg_.S_Mjs(0, t.mw, t.mh, t.md, p_.choice, kSelectionIndex);
  } else if (p_.over.tcol == -1) {
    jg_.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, kHostNumber);
  } else {
    jg_.S_Mjs(0, t.mw, t.mh, t.md, p_.over.tcol, kHostNumber);
  }
  jg_.S_Mbs(Pick(p_.over.mbs, t.cc));
  jg_.S_Font(t.fo);
}

// --- One entity ---------------------------------------------------------------------------

// The entity command of kind K with the record's values, as the kind table lists them.
template <EntKind K, class R>
void EntityWalk::Command(const R& r) {
  std::apply([&](const auto&... v) { (jg_.*Kind<K>::command)(Get(r, v)...); },
             RecordFields<R>::values);
}

template <EntKind K, class R>
void EntityWalk::Send(const R& r) {
  using enum EntKind;
  if constexpr (K == Block) {
    return;  // block insertions have no command
  } else {
    if constexpr (K == Dim) {
      // The layer and the "z" lines belong to the dimension, the pen to its line.
      Layer(r.att);
      Pen(r.lin.att);
      TextStyle(r.txt);
    } else {
      Layer(r.att);
      if constexpr (K == Circle || K == Arc) {
        Pen(r.att);
      } else if constexpr (K == Text) {
        TextStyle(r);
      } else if constexpr (K == Point || K == Mark) {
        PointColour(r.att);
        if (K == Mark || p_.pointWidth) Width(r.att);
      } else {
        SolidColour(r.att, r.Color);
        if constexpr (K == Solid2 || K == SolidE) Width(r.att);
      }
    }
    jg_.S_Attr(r.att.Attr);
    Command<K>(r);
  }
}

void EntityWalk::SendLine(const TZarEntLine& r, bool framed, int32_t pos, int32_t& open) {
  Layer(r.att);
  Pen(r.att);
  // The attribute lines of a polyline's first segment come before its "pl".
  if (framed && r.CrvNo > 0 && r.CrvNo != open) {
    jg_.S_PLineStart();
    open = r.CrvNo;
  }
  jg_.S_Attr(r.att.Attr);
  Command<EntKind::Line>(r);
  if (framed && !Continues(pos, open)) {
    if (open > 0) jg_.S_PLineEnd();
    open = 0;
  }
}

bool EntityWalk::Continues(int32_t pos, int32_t open) const {
  if (open <= 0 || pos >= Size() - 1) return false;
  const TZarEntNo& next = index_[static_cast<size_t>(pos) + 1];
  if (next.yn != KindNo(EntKind::Line)) return false;
  const TZarEntLine* l = RecordAt<EntKind::Line>(jg_, next.no);
  return l && l->CrvNo == open;
}

void EntityWalk::Entity(int32_t kind, int32_t no) {
  SwitchKind(static_cast<EntKind>(kind), [&](auto tag) {
    constexpr EntKind K = decltype(tag)::kind;
    const auto* r = RecordAt<K>(jg_, no);
    if (!r) return;
    if constexpr (K == EntKind::Line) {
      int32_t open = 0;
      SendLine(*r, false, 0, open);
    } else {
      Send<K>(*r);
    }
  });
}

// --- The whole index ------------------------------------------------------------------------

void EntityWalk::Line(int32_t no, int32_t pos, int32_t& open) {
  if (const TZarEntLine* r = RecordAt<EntKind::Line>(jg_, no)) SendLine(*r, true, pos, open);
}

void EntityWalk::SendPolyline(const Segment* first, const Segment* last) {
  int32_t open = 0;
  for (const Segment* c = first; c != last; ++c) {
    // pos is just before the next segment of this polyline; past the end for the last.
    const int32_t pos = c + 1 == last ? Size() + 1 : c[1].pos - 1;
    SendLine(jg_.EntLine[static_cast<size_t>(c->no)], true, pos, open);
  }
}

bool EntityWalk::SendGrouped(const std::vector<Segment>& segs, int32_t highest) {
  // Grouped by ascending polyline number, index order kept within a group: a counting sort
  // when the numbers are no larger than the index, a stable sort otherwise (polyline
  // numbers set by hand may be sparse and huge).
  std::vector<Segment> order;
  if (static_cast<int64_t>(highest) > static_cast<int64_t>(Size())) {
    order = segs;
    std::stable_sort(order.begin(), order.end(),
                     [](const Segment& x, const Segment& y) { return x.crv < y.crv; });
  } else {
    std::vector<int32_t> start(static_cast<size_t>(highest) + 2, 0);
    for (const Segment& s : segs) ++start[static_cast<size_t>(s.crv) + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    order.resize(segs.size());
    for (const Segment& s : segs)
      order[static_cast<size_t>(start[static_cast<size_t>(s.crv)]++)] = s;
  }
  // One abort question for every number up to the highest, used or not.
  const Segment* c = order.data();
  const Segment* const end = c + order.size();
  for (int64_t j = 1; j <= highest; ++j) {
    if (Abort(Size())) return true;
    const Segment* first = c;
    while (c != end && c->crv == j) ++c;
    SendPolyline(first, c);
  }
  return false;
}

void EntityWalk::EntityOrPolyline(int32_t pos) {
  if (pos < 0 || pos >= Size()) return;
  const TZarEntNo& e = index_[static_cast<size_t>(pos)];
  const TZarEntLine* r =
      e.yn == KindNo(EntKind::Line) ? RecordAt<EntKind::Line>(jg_, e.no) : nullptr;
  if (!r || r->CrvNo <= 0) return Entity(e.yn, e.no);
  std::vector<Segment> segs;
  for (int32_t i = 0; i < Size(); ++i) {
    const TZarEntNo& x = index_[static_cast<size_t>(i)];
    if (x.yn != KindNo(EntKind::Line)) continue;
    const TZarEntLine* l = RecordAt<EntKind::Line>(jg_, x.no);
    if (l && l->CrvNo == r->CrvNo) segs.push_back({l->CrvNo, i, x.no});
  }
  SendPolyline(segs.data(), segs.data() + segs.size());
}

bool EntityWalk::Run() {
  if (jg_.Zusun) jg_.SendMem(u"bz");
  bool aborted = false;
  int32_t open = 0;  // the polyline framed in order and not yet closed
  int32_t highest = 0;
  std::vector<Segment> segs;  // grouped framing: the polyline segments in index order
  for (int32_t i = 0; i < Size(); ++i) {
    if (i % kPollStep == 0 && Abort(i)) {
      aborted = true;
      break;
    }
    const TZarEntNo& e = index_[static_cast<size_t>(i)];
    if (e.yn != KindNo(EntKind::Line)) {
      Entity(e.yn, e.no);
      continue;
    }
    const TZarEntLine* r = RecordAt<EntKind::Line>(jg_, e.no);
    if (!r) continue;
    if (p_.framing == Framing::Grouped && r->CrvNo > 0) {
      highest = std::max(highest, r->CrvNo);
      segs.push_back({r->CrvNo, i, e.no});
    } else {
      SendLine(*r, p_.framing == Framing::InOrder, i, open);
    }
  }
  if (!aborted && highest > 0) aborted = SendGrouped(segs, highest);
  if (aborted) jg_.StopZarGaibu();
  jg_.S_LGrp(jg_.CurLGrp);
  jg_.S_Lay(jg_.CurLay);
  return aborted;
}

std::span<const TZarEntNo> ModelIndex(const TJGdata& jg) {
  const size_t n = jg.EntN > 0 ? std::min(static_cast<size_t>(jg.EntN), jg.EntNo.size()) : 0;
  return {jg.EntNo.data(), n};
}

// --- The uses ------------------------------------------------------------------------------

namespace {

WalkPolicy ReEmitPolicy(const TJGdata& jg, const Overrides& over, Framing framing) {
  WalkPolicy p;
  p.over = over;
  p.framing = framing;
  p.abort = [&jg](int32_t, int32_t) { return jg.AbortRequested(); };
  return p;
}

// Returns true when aborted.
bool ReEmit(TJGdata& jg, const Overrides& over, Framing framing,
            std::span<const TZarEntNo> index) {
  const WalkPolicy p = ReEmitPolicy(jg, over, framing);
  return EntityWalk(jg, p, index).Run();
}

bool ReEmitIf(TJGdata& jg, const std::function<bool(int32_t)>& keep, const Overrides& over,
              Framing framing) {
  const std::span<const TZarEntNo> all = ModelIndex(jg);
  std::vector<TZarEntNo> kept;
  for (size_t i = 0; i < all.size(); ++i)
    if (!keep || keep(static_cast<int32_t>(i))) kept.push_back(all[i]);
  return !ReEmit(jg, over, framing, kept);
}

void ReEmitOne(TJGdata& jg, int32_t i, const Overrides& over, Framing framing) {
  const std::span<const TZarEntNo> all = ModelIndex(jg);
  if (i < 0 || static_cast<size_t>(i) >= all.size()) return;
  WalkPolicy p = ReEmitPolicy(jg, over, framing);
  p.abort = nullptr;
  EntityWalk walk(jg, p, all);
  if (framing == Framing::Grouped) {
    walk.EntityOrPolyline(i);
  } else {
    walk.Entity(all[static_cast<size_t>(i)].yn, all[static_cast<size_t>(i)].no);
  }
}

}  // namespace

void RecolourAll(TJGdata& jg, int32_t choice, const Progress& progress) {
  // The host takes what follows "hd" as the replacement of the selection.
  jg.SendMem(u"hd");
  WalkPolicy p;
  p.recolour = true;
  p.choice = choice;
  p.pointWidth = false;
  p.framing = Framing::InOrder;
  p.abort = progress;
  EntityWalk(jg, p, ModelIndex(jg)).Run();
}

RecolourCount CountRecolour(const TJGdata& jg) {
  RecolourCount c;
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const TZarEntNo& e = jg.EntNo[static_cast<size_t>(i)];
    // The walk's own test: an entry that names no record is passed over.
    SwitchKind(static_cast<EntKind>(e.yn), [&](auto tag) {
      constexpr EntKind K = decltype(tag)::kind;
      const auto* r = RecordAt<K>(jg, e.no);
      if (!r) return;
      if constexpr (K == EntKind::Block) {
        ++c.blocks;
      } else if (SendableRecord<K>(*r) && FiniteValues(*r)) {
        ++c.entities;
      }
    });
  }
  return c;
}

}  // namespace zar

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  zar::ReEmit(*this, {a1, a2, a3, a4, a5, a6, a7, a8}, zar::Framing::Single, zar::ModelIndex(*this));
}

void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
  zar::ReEmit(*this, {a1, a2, a3, a4, a5, a6, a7, a8}, zar::Framing::Grouped,
              zar::ModelIndex(*this));
}

void TJGdata::S_EntOne(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                       int32_t a6, int32_t a7, int32_t a8) {
  zar::ReEmitOne(*this, i, {a1, a2, a3, a4, a5, a6, a7, a8}, zar::Framing::Single);
}

void TJGdata::S_EntOnep(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                        int32_t a6, int32_t a7, int32_t a8) {
  zar::ReEmitOne(*this, i, {a1, a2, a3, a4, a5, a6, a7, a8}, zar::Framing::Grouped);
}

bool TJGdata::S_EntIf(const std::function<bool(int32_t)>& keep, int32_t a1, int32_t a2,
                      int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
  return zar::ReEmitIf(*this, keep, {a1, a2, a3, a4, a5, a6, a7, a8}, zar::Framing::Single);
}

bool TJGdata::S_EntIfp(const std::function<bool(int32_t)>& keep, int32_t a1, int32_t a2,
                       int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
  return zar::ReEmitIf(*this, keep, {a1, a2, a3, a4, a5, a6, a7, a8}, zar::Framing::Grouped);
}

void TJGdata::S_EntAll(const zar::Overrides& over) {
  zar::ReEmit(*this, over, zar::Framing::Single, zar::ModelIndex(*this));
}

void TJGdata::S_EntAllp(const zar::Overrides& over) {
  zar::ReEmit(*this, over, zar::Framing::Grouped, zar::ModelIndex(*this));
}

void TJGdata::S_EntOne(int32_t i, const zar::Overrides& over) {
  zar::ReEmitOne(*this, i, over, zar::Framing::Single);
}

void TJGdata::S_EntOnep(int32_t i, const zar::Overrides& over) {
  zar::ReEmitOne(*this, i, over, zar::Framing::Grouped);
}

bool TJGdata::S_EntIf(const std::function<bool(int32_t)>& keep, const zar::Overrides& over) {
  return zar::ReEmitIf(*this, keep, over, zar::Framing::Single);
}

bool TJGdata::S_EntIfp(const std::function<bool(int32_t)>& keep, const zar::Overrides& over) {
  return zar::ReEmitIf(*this, keep, over, zar::Framing::Grouped);
}
