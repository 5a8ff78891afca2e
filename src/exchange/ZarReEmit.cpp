// Stored-entity re-emission: the whole model written back as host commands, each entity
// with its stored attributes unless the caller overrides them.
#include <algorithm>
#include <vector>

#include "exchange/ZarGaibu.h"
#include "util/MyFunc.h"

namespace {

bool IsLayerNo(int32_t v) { return v >= 0 && v <= 15; }

// -1 is the only value that keeps the stored one.
int32_t Pick(int32_t over, int32_t stored) { return over == -1 ? stored : over; }

// A polyline segment: its polyline number, index position and position in EntLine.
struct Segment {
  int32_t crv, pos, no;
};

// The segments grouped by ascending polyline number, index order kept within a group: a
// counting sort when the numbers are no larger than the model, a stable sort otherwise
// (polyline numbers set by hand may be sparse and huge).
std::vector<Segment> GroupByPolyline(const std::vector<Segment>& segs, int32_t highest,
                                     int32_t entN) {
  if (static_cast<int64_t>(highest) > static_cast<int64_t>(entN)) {
    std::vector<Segment> order = segs;
    std::stable_sort(order.begin(), order.end(),
                     [](const Segment& x, const Segment& y) { return x.crv < y.crv; });
    return order;
  }
  std::vector<int32_t> start(static_cast<size_t>(highest) + 2, 0);
  for (const Segment& s : segs) ++start[static_cast<size_t>(s.crv) + 1];
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<Segment> order(segs.size());
  for (const Segment& s : segs) order[static_cast<size_t>(start[static_cast<size_t>(s.crv)]++)] = s;
  return order;
}

}  // namespace

// --- Shared attribute rules --------------------------------------------------------------

void TJGdata::ReLayer(const TZarEntAttr& att, int32_t lgrp, int32_t lay) {
  S_LGrp(IsLayerNo(lgrp) ? lgrp : att.LGrp);
  S_Lay(IsLayerNo(lay) ? lay : att.Lay);
}

void TJGdata::ReSolidCol(const TZarEntAttr& att, int32_t color, int32_t col, int32_t scol) {
  if (col == -1 && att.Col == 10) {
    S_SCol(color);
  } else if (col == -1) {
    S_Col(att.Col, 0);
  } else if (col == 10) {
    S_SCol(scol);
  } else {
    S_Col(col, 0);
  }
}

void TJGdata::ReText(const TZarEntText& t, int32_t tcol, int32_t mbs) {
  // An overridden colour needs the free size: a fixed kind carries its own colour.
  if (tcol == -1) {
    S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    S_Mjs(0, t.mw, t.mh, t.md, tcol, 0);
  }
  S_Mbs(Pick(mbs, t.cc));
  S_Font(t.fo);
}

// --- Per-kind re-emitters ----------------------------------------------------------------

void TJGdata::S_EntLine(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp,
                        int32_t wid) {
  const TZarEntLine& r = EntLine[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  S_Col(Pick(col, r.att.Col), 0);
  S_Ltp(Pick(ltp, r.att.Ltp), 0);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Line(r.x1, r.y1, r.x2, r.y2);
}

void TJGdata::S_EntLineP(int32_t no, int32_t pos, int32_t& state, int32_t lgrp, int32_t lay,
                         int32_t col, int32_t ltp, int32_t wid) {
  const TZarEntLine& r = EntLine[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  S_Col(Pick(col, r.att.Col), 0);
  S_Ltp(Pick(ltp, r.att.Ltp), 0);
  S_Wid(Pick(wid, r.att.Wid));
  if (r.CrvNo > 0 && r.CrvNo != state) {
    S_PLineStart();
    state = r.CrvNo;
  }
  S_Attr(r.att.Attr);
  S_Line(r.x1, r.y1, r.x2, r.y2);
  // pos + 1 is where the next segment of the open polyline would stand.
  bool more = false;
  if (pos + 1 <= EntN - 1 && state > 0) {
    const TZarEntNo& e = EntNo[static_cast<size_t>(pos) + 1];
    more = e.yn == 1 && EntLine[static_cast<size_t>(e.no)].CrvNo == state;
  }
  if (!more) {
    if (state > 0) S_PLineEnd();
    state = 0;
  }
}

void TJGdata::S_EntCirc(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp,
                        int32_t wid) {
  const TZarEntCircle& r = EntCirc[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  S_Col(Pick(col, r.att.Col), 0);
  S_Ltp(Pick(ltp, r.att.Ltp), 0);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Circle(r.cx, r.cy, r.cr);
}

void TJGdata::S_EntArc(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp,
                       int32_t wid) {
  const TZarEntArc& r = EntArc[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  S_Col(Pick(col, r.att.Col), 0);
  S_Ltp(Pick(ltp, r.att.Ltp), 0);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Arc(r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka);
}

void TJGdata::S_EntText(int32_t no, int32_t lgrp, int32_t lay, int32_t tcol, int32_t mbs) {
  const TZarEntText& r = EntText[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReText(r, tcol, mbs);
  S_Attr(r.att.Attr);
  S_Text(r.no, r.x1, r.y1, r.x2, r.y2, r.st);
}

void TJGdata::S_EntPnt(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t wid) {
  const TZarEntPnt& r = EntPnt[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  S_PCol(Pick(col, r.att.Col), 0);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Ten(r.px, r.py);
}

void TJGdata::S_EntMark(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t wid) {
  const TZarEntMark& r = EntMark[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  S_PCol(Pick(col, r.att.Col), 0);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Mark(r.px, r.py, r.bai, r.ang, r.cod);
}

void TJGdata::S_EntDim(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
                       int32_t tcol, int32_t mbs) {
  const TZarEntDim& r = EntDim[static_cast<size_t>(no)];
  // The layer and the "z" lines belong to the dimension, the pen to its line.
  ReLayer(r.att, lgrp, lay);
  S_Col(Pick(col, r.lin.att.Col), 0);
  S_Ltp(Pick(ltp, r.lin.att.Ltp), 0);
  S_Wid(Pick(wid, r.lin.att.Wid));
  ReText(r.txt, tcol, mbs);
  S_Attr(r.att.Attr);
  S_Dim(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2, r.txt.st);
}

void TJGdata::S_EntSld2(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol,
                        int32_t wid) {
  const TZarEntSld2& r = EntSld2[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Solid2(r.x1, r.y1, r.x2, r.y2);
}

void TJGdata::S_EntSld3(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TZarEntSld3& r = EntSld3[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Attr(r.att.Attr);
  S_Solid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
}

void TJGdata::S_EntSld4(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TZarEntSld4& r = EntSld4[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Attr(r.att.Attr);
  S_Solid4(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
}

void TJGdata::S_EntSldC(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TZarEntSldC& r = EntSldC[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Attr(r.att.Attr);
  S_SolidC(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
}

void TJGdata::S_EntSldE(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol,
                        int32_t wid) {
  const TZarEntSldC& r = EntSldE[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Wid(Pick(wid, r.att.Wid));
  S_Attr(r.att.Attr);
  S_SolidD(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
}

void TJGdata::S_EntSldO(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TZarEntSldD& r = EntSldO[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Attr(r.att.Attr);
  S_SolidO(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
}

void TJGdata::S_EntSldG(int32_t no, int32_t lgrp, int32_t lay, int32_t col, int32_t scol) {
  const TZarEntSldD& r = EntSldG[static_cast<size_t>(no)];
  ReLayer(r.att, lgrp, lay);
  ReSolidCol(r.att, r.Color, col, scol);
  S_Attr(r.att.Attr);
  S_SolidG(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
}

void TJGdata::ReEntity(int32_t kind, int32_t no, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
  switch (kind) {
    case 1:
      S_EntLine(no, a1, a2, a3, a4, a5);
      break;
    case 2:
      S_EntCirc(no, a1, a2, a3, a4, a5);
      break;
    case 3:
      S_EntArc(no, a1, a2, a3, a4, a5);
      break;
    case 4:
      S_EntText(no, a1, a2, a6, a7);
      break;
    case 5:
      S_EntPnt(no, a1, a2, a3, a5);
      break;
    case 6:
      S_EntMark(no, a1, a2, a3, a5);
      break;
    case 7:
      S_EntDim(no, a1, a2, a3, a4, a5, a6, a7);
      break;
    case 9:
      S_EntSld2(no, a1, a2, a3, a8, a5);
      break;
    case 10:
      S_EntSld3(no, a1, a2, a3, a8);
      break;
    case 11:
      S_EntSld4(no, a1, a2, a3, a8);
      break;
    case 12:
      S_EntSldC(no, a1, a2, a3, a8);
      break;
    case 13:
      S_EntSldE(no, a1, a2, a3, a8, a5);
      break;
    case 14:
      S_EntSldO(no, a1, a2, a3, a8);
      break;
    case 15:
      S_EntSldG(no, a1, a2, a3, a8);
      break;
    default:
      break;  // block insertions have no command
  }
}

// --- Whole model -------------------------------------------------------------------------

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  if (Zusun) SendMem(u"bz");
  for (int32_t i = 0; i < EntN; ++i) {
    if (i % 100 == 0 && EscPressed()) {
      StopZarGaibu();
      break;
    }
    const TZarEntNo& e = EntNo[static_cast<size_t>(i)];
    ReEntity(e.yn, e.no, a1, a2, a3, a4, a5, a6, a7, a8);
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
  if (Zusun) SendMem(u"bz");
  int32_t state = 0;
  int32_t highest = 0;
  bool aborted = false;
  // The polyline segments in index order, with their numbers kept beside them so that
  // grouping them does not go back to the records.
  std::vector<Segment> segs;
  for (int32_t i = 0; i < EntN; ++i) {
    if (i % 100 == 0 && EscPressed()) {
      aborted = true;
      break;
    }
    const TZarEntNo& e = EntNo[static_cast<size_t>(i)];
    if (e.yn == 1) {
      const int32_t crv = EntLine[static_cast<size_t>(e.no)].CrvNo;
      if (crv > 0) {
        highest = std::max(highest, crv);
        segs.push_back({crv, i, e.no});
      } else {
        S_EntLineP(e.no, i, state, a1, a2, a3, a4, a5);
      }
    } else {
      ReEntity(e.yn, e.no, a1, a2, a3, a4, a5, a6, a7, a8);
    }
  }

  if (!aborted && highest > 0) {
    const std::vector<Segment> order = GroupByPolyline(segs, highest, EntN);
    // Escape is polled once for every number up to the highest, used or not.
    size_t c = 0;
    const size_t n = order.size();
    for (int64_t j = 1; j <= highest; ++j) {
      if (EscPressed()) {
        aborted = true;
        break;
      }
      state = 0;
      for (; c < n && order[c].crv == j; ++c) {
        // pos is just before the next segment of this polyline; past the end for the last.
        const bool last = c + 1 == n || order[c + 1].crv != j;
        const int32_t pos = last ? EntN + 1 : order[c + 1].pos - 1;
        S_EntLineP(order[c].no, pos, state, a1, a2, a3, a4, a5);
      }
    }
  }

  if (aborted) StopZarGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}
