// Attribute commands: each remembers what it last sent and stays silent when asked to
// send the same value again, unless its flag forces it.
#include <cstdint>
#include <string>
#include <utility>

#include "exchange/ZarCmdText.h"
#include <tz37/exchange/ZarColour.h>
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarRanges.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

// Layer group and layer go out in upper-case hexadecimal; a negative value as the eight
// digits of its 32-bit two's complement.
std::u16string HexLine(const char16_t* keyword, int32_t v) {
  char16_t digits[8];
  int n = 0;
  uint32_t u = static_cast<uint32_t>(v);
  do {
    digits[n++] = u"0123456789ABCDEF"[u & 0xFu];
    u >>= 4;
  } while (u != 0);
  std::u16string line(keyword);
  while (n > 0) line += digits[--n];
  return line;
}

std::u16string IntLine(const char16_t* keyword, int32_t v) {
  std::u16string line(keyword);
  AppendIntStr(line, v);
  return line;
}

// Plain 32-bit arithmetic that wraps instead of overflowing for absurd selection indexes.
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t TJGdata::GetColNo(int32_t a) { return zar::SelectionColNo(a, CurCol); }

int32_t TJGdata::GetLtpNo(int32_t a) {
  if (a <= 0) return CurLtp;
  if (a <= 9) return a;
  if (a <= 18) return a + 1;
  return Add(a, 12);
}

int32_t TJGdata::ColOf(int32_t col, int32_t mode) {
  return mode == zar::kSelectionIndex ? GetColNo(col) : col;
}

int32_t TJGdata::LtpOf(int32_t ltp, int32_t mode) {
  return mode == zar::kSelectionIndex ? GetLtpNo(ltp) : ltp;
}

void TJGdata::CurMjsFallback(int32_t& mjs, double& mw, double& mh, double& md, int32_t& col) {
  if (zar::IsTextKind(mjs)) return;
  mjs = CurMjs;
  if (mjs == 0) {
    mw = CurMjsW;
    mh = CurMjsH;
    md = CurMjsD;
    col = CurMjsC;
  }
}

void TJGdata::S_LGrp(int32_t lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  SendMem(HexLine(u"lg", lgrp));
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // The host takes a new layer group as a reason to forget the layer.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  SendMem(HexLine(u"ly", lay));
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
  const int32_t c = ColOf(col, mode);
  if (!w_FlgCol && c == w_Col) return;
  SendMem(IntLine(u"lc", c));
  w_Col = c;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  const int32_t t = LtpOf(ltp, mode);
  if (!w_FlgLtp && t == w_Ltp) return;
  SendMem(IntLine(u"lt", t));
  w_Ltp = t;
  w_FlgLtp = false;
}

void TJGdata::S_Wid(int32_t wid) {
  // Widths go out only when the host's own records used them.
  if (!WidF) return;
  const int32_t w = zar::Width(wid, CurWid);
  if (!w_FlgWid && w == w_Wid) return;
  SendMem(IntLine(u"lw", w));
  w_Wid = w;
  w_FlgWid = false;
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  int32_t c = ColOf(col, mode);
  CurMjsFallback(mjs, mw, mh, md, c);
  // Sizes are compared exactly: any change, however small, is the host's to see.
  const bool changed =
      w_FlgMjs || mjs != w_Mjs ||
      (mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || c != w_MjsC));
  if (!changed) return;
  if (mjs != 0) {
    // Kinds 1 to 10 name one of the host's predefined sizes.
    SendMem(IntLine(u"cn", mjs));
  } else {
    std::u16string& line = zar::NewLine(u"cn0 ");
    // A size that is no number is not sent, and the host keeps the last size it was told.
    if (!zar::AppendFields(line, mw, mh, md, static_cast<double>(c))) return;
    SendMem(line);
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = c;
  }
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
  const int32_t m = zar::Mbs(mbs);
  if (!w_FlgMbs && m == w_Mbs) return;
  SendMem(IntLine(u"cc", m));
  w_Mbs = m;
  w_FlgMbs = false;
}

void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string f = zar::FreeText(zar::Font(fnt, CurFont));
  if (!w_FlgFont && f == w_Font) return;
  std::u16string line;
  line.reserve(4 + f.size());
  line += u"cn\"$";
  line += f;
  SendMem(std::move(line));
  w_Font = f;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  const int32_t c = ColOf(col, mode);
  if (!w_FlgPCol && c == w_PtCol) return;
  SendMem(IntLine(u"pn", c));
  w_PtCol = c;
  w_FlgPCol = false;
}

void TJGdata::S_SCol(int32_t col) {
  const int32_t v = zar::SolidColour(col);
  // "lc10 " is a line colour too: any other colour sent since then must be replaced.
  if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && v == w_SlCol) return;
  SendMem(IntLine(u"lc10 ", v));
  w_SlCol = v;
  w_FlgSCol = false;
  w_Col = 10;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  S_SCol(zar::SolidRGB(r, g, b));
}

void TJGdata::S_Attr(int32_t att) {
  static const char16_t* const kLines[] = {u"z1", u"z2", u"z3", u"z4", u"z5"};
  const int32_t bits = zar::AttrBits(att);
  const int32_t from = t_MemN;
  for (int k = 0; k < 5; ++k)
    if ((bits & (1 << k)) != 0) SendMem(std::u16string(kLines[k]));
  t_AttrFrom = from;
  t_AttrOpen = t_MemN > from;
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  S_Attr((at1 ? 1 : 0) | (at2 ? 2 : 0) | (at3 ? 4 : 0) | (at4 ? 8 : 0) | (at5 ? 16 : 0));
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}
