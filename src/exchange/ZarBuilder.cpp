// The entity builder: setters of the working attributes and adders that put entities
// into the model in code, with the same record shapes the reader produces.
#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include <tz37/exchange/ZarColour.h>
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"
#include "exchange/ZarRules.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

// The record of kind K that a plain adder has just appended, or null when it added none.
template <zar::EntKind K>
auto* Added(TJGdata& j, int32_t before) {
  using Row = zar::Kind<K>;
  const int32_t n = j.*Row::count;
  return n > before ? &(j.*Row::list)[static_cast<size_t>(n) - 1] : nullptr;
}

// Runs a plain adder of kind K and, when it appended a record, gives it the block at.
// at is taken by value: the caller may pass a record's block from the list that grows.
template <zar::EntKind K, class Add>
void AddWithAttr(TJGdata& j, const TZarEntAttr at, Add add) {
  const int32_t before = j.*zar::Kind<K>::count;
  add();
  if (auto* r = Added<K>(j, before)) r->att = at;
}

}  // namespace

template <zar::EntKind K, class... V>
void TJGdata::AddEnt(V... v) {
  if (!zar::Sendable<K>(v...)) return;
  zar::SetValues(AppendEnt<K>(), std::move(v)...);
}

// --- Setters ---------------------------------------------------------------------------

void TJGdata::A_LGrp(int32_t lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { w_Lay = lay; }

void TJGdata::A_Col(int32_t col, int32_t mode) {
  col = ColOf(col, mode);
  w_Col = col;
  aCol = GetColRGB(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
  w_Ltp = LtpOf(ltp, mode);
}

void TJGdata::A_Wid(int32_t wid) { w_Wid = zar::Width(wid, CurWid); }

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  col = ColOf(col, mode);
  CurMjsFallback(mjs, mw, mh, md, col);
  // The free size is kept for every kind, so a later switch to kind 0 finds it.
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = GetColRGB(col);
}

void TJGdata::A_Mbs(int32_t mbs) { w_Mbs = zar::Mbs(mbs); }

void TJGdata::A_Font(const std::u16string& fnt) { w_Font = zar::Font(fnt, CurFont); }

void TJGdata::A_PCol(int32_t col, int32_t mode) {
  col = ColOf(col, mode);
  w_PtCol = col;
  aCol = GetColRGB(col);
}

void TJGdata::A_SCol(int32_t col) {
  col = zar::SolidColour(col);
  w_SlCol = col;
  // col is already a packed colour; the colour-number table would turn most of them into 0.
  aSCol = col;
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
  w_SlCol = zar::SolidRGB(r, g, b);
  aSCol = w_SlCol;
}

void TJGdata::A_Attr(int32_t att) { w_Attr = zar::AttrBits(att); }

int32_t TJGdata::GetColRGB(int32_t n) { return zar::FixedColourRGB(n).value_or(0); }

// --- Adders ----------------------------------------------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  if (!zar::Sendable<zar::EntKind::Line>(ax1, ay1, ax2, ay2)) return;
  TZarEntLine& r = AppendEnt<zar::EntKind::Line>();
  r.CrvNo = a_CrvFl ? w_CrvNo : 0;
  zar::SetValues(r, ax1, ay1, ax2, ay2);
}

void TJGdata::A_Line(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AddWithAttr<zar::EntKind::Line>(*this, at, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

int32_t TJGdata::A_PLineStart() {
  // Above every number in the model, read or built, so that no two polylines share one.
  int32_t highest = w_CrvNo;
  for (int32_t k = 0; k < EntLineN; ++k)
    highest = std::max(highest, EntLine[static_cast<size_t>(k)].CrvNo);
  if (highest < std::numeric_limits<int32_t>::max()) w_CrvNo = highest + 1;
  a_CrvFl = true;
  return w_CrvNo;
}

void TJGdata::A_PLineEnd() { a_CrvFl = false; }

void TJGdata::A_Ten(double ax, double ay) {
  AddEnt<zar::EntKind::Point>(ax, ay);
}

void TJGdata::A_Ten(const TZarEntAttr& at, double ax, double ay) {
  AddWithAttr<zar::EntKind::Point>(*this, at, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
  AddEnt<zar::EntKind::Mark>(ax, ay, zar::MarkScale(abai), aang, zar::MarkCode(acod));
}

void TJGdata::A_Mark(const TZarEntAttr& at, double ax, double ay, double abai, double aang,
                     int32_t acod) {
  AddWithAttr<zar::EntKind::Mark>(*this, at, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  AddEnt<zar::EntKind::Circle>(ax, ay, ar);
}

void TJGdata::A_Circle(const TZarEntAttr& at, double ax, double ay, double ar) {
  AddWithAttr<zar::EntKind::Circle>(*this, at, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (zar::NearZero(ah)) ah = 1.0;
  AddEnt<zar::EntKind::Arc>(ax, ay, ar, asa, aea, ah, aka);
}

void TJGdata::A_Arc(const TZarEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  AddWithAttr<zar::EntKind::Arc>(*this, at, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  // The text goes in as a copy: am may be a stored text that the append moves.
  AddEnt<zar::EntKind::Text>(zar::TextNo(ano), ax1, ay1, ax2, ay2, am);
}

void TJGdata::A_Text(const TZarEntAttr& at, int32_t ano, double ax1, double ay1, double ax2,
                     double ay2, const std::u16string& am) {
  AddWithAttr<zar::EntKind::Text>(*this, at, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!zar::Sendable<zar::EntKind::Dim>(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m)) return;
  // m may be a stored text that the append below moves, so the text is settled first.
  std::u16string st;
  st = IsBlank(m) ? FloatStr(zar::DimLength(lx1, ly1, lx2, ly2)) : m;
  TZarEntDim& r = AppendEnt<zar::EntKind::Dim>();
  SetEntAttr(r.lin.att);
  r.lin.CrvNo = 0;
  SetEntAttr(r.txt.att);
  r.txt.no = 2;
  SetTextAttr(r.txt);
  zar::SetValues(r, lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, std::move(st));
}

void TJGdata::A_Dim(const TZarEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  const TZarEntAttr a = at;  // at may lie in EntDim, which the plain form can move
  const int32_t before = EntDimN;
  A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
  TZarEntDim* r = Added<zar::EntKind::Dim>(*this, before);
  if (!r) return;
  r->att = a;
  r->lin.att = a;
  r->txt.att = a;
  // A text of a fixed kind keeps the kind's colour.
  if (zar::IsFixedTextKind(r->txt.cn))
    r->txt.att.Col = Mojisyu[static_cast<size_t>(r->txt.cn)].MjsC;
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  AddEnt<zar::EntKind::Solid2>(ax1, ay1, ax2, ay2);
}

void TJGdata::A_Solid2(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AddWithAttr<zar::EntKind::Solid2>(*this, at, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  AddEnt<zar::EntKind::Solid3>(ax1, ay1, ax2, ay2, ax3, ay3);
}

void TJGdata::A_Solid3(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  AddWithAttr<zar::EntKind::Solid3>(*this, at, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  // A quadrilateral that comes out as a triangle is added as one.
  zar::WithQuad(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4, [&](auto tag, auto... v) {
    if constexpr (decltype(tag)::kind == zar::EntKind::Solid3) {
      A_Solid3(v...);
    } else {
      AddEnt<zar::EntKind::Solid4>(v...);
    }
  });
}

void TJGdata::A_Solid4(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  // The quadrilateral may come out as a triangle; at goes to whichever record was added.
  const TZarEntAttr a = at;  // at may lie in a list that the plain form moves
  const int32_t before4 = EntSld4N;
  const int32_t before3 = EntSld3N;
  A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
  if (TZarEntSld4* r4 = Added<zar::EntKind::Solid4>(*this, before4)) {
    r4->att = a;
  } else if (TZarEntSld3* r3 = Added<zar::EntKind::Solid3>(*this, before3)) {
    r3->att = a;
  }
}

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  AddEnt<zar::EntKind::SolidC>(ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidC(const TZarEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
  AddWithAttr<zar::EntKind::SolidC>(*this, at,
                                    [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  AddEnt<zar::EntKind::SolidE>(ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidD(const TZarEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
  AddWithAttr<zar::EntKind::SolidE>(*this, at,
                                    [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  AddEnt<zar::EntKind::SolidO>(ax, ay, ar, ah, aka, asa, ada, ari);
}

void TJGdata::A_SolidO(const TZarEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AddWithAttr<zar::EntKind::SolidO>(*this, at,
                                    [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  AddEnt<zar::EntKind::SolidG>(ax, ay, ar, ah, aka, asa, ada, ari);
}

void TJGdata::A_SolidG(const TZarEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AddWithAttr<zar::EntKind::SolidG>(*this, at,
                                    [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
