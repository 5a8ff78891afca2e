// Entity commands: one output line per entity (three for a dimension, a framed block
// for a polyline); degenerate geometry sends nothing, and neither does an entity with a
// number that is not finite (zar::AppendFields refuses it).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "exchange/ZarCmdText.h"
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarRules.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

// Lines are built in one reused buffer and stored at their exact length: a buffer sized
// for the worst case would be kept by every one of a million stored lines.
std::u16string& NewLine(std::u16string_view keyword) {
  thread_local std::u16string line;
  line.assign(keyword);
  return line;
}

// Text keywords by text kind; any other kind is written as a horizontal text.
const char16_t* TextKeyword(int32_t no) {
  static const char16_t* const kKeywords[] = {u"ch ", u"cv ", u"cs ", u"cr ", u"co ",
                                              u"cp ", u"ct ", u"ck ", u"cz ", u"c2 "};
  return kKeywords[zar::TextNo(no)];
}

// The free text of a text line: a space, a double quote, then the text to the end.
void AppendQuoted(std::u16string& line, std::u16string_view text) {
  line += u" \"";
  zar::AppendFreeText(line, text);
}

// The arc solids share one line form after the keyword: seven numbers, then the code or
// the inner radius. False, as zar::AppendFields, when a number is not finite.
template <class Last>
bool AppendArcSolid(std::u16string& line, double x, double y, double r, double h, double ka,
                    double sa, double da, Last last) {
  if constexpr (std::is_same_v<Last, int32_t>) {
    if (!zar::AppendFields(line, x, y, r, h, ka, sa, da)) return false;
    line += u' ';
    AppendIntStr(line, last);
    return true;
  } else {
    return zar::AppendFields(line, x, y, r, h, ka, sa, da, last);
  }
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (zar::Coincide(x1, y1, x2, y2)) return DropAttrLines();
  std::u16string& line = NewLine(u"");
  if (!zar::AppendFields(line, x1, y1, x2, y2)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_PLineStart() { SendMem(std::u16string(u"pl")); }

void TJGdata::S_PLineEnd() { SendMem(std::u16string(u"#")); }

void TJGdata::S_PLine() {
  if (t_PLineN <= 0) return DropAttrLines();
  const size_t n = static_cast<size_t>(t_PLineN);
  if (n == 1) {
    const TZarPLine& s = t_PLine[0];
    S_Line(s.x1, s.y1, s.x2, s.y2);
    return;
  }
  S_PLineStart();
  for (size_t i = 0; i < n; ++i) {
    const TZarPLine& s = t_PLine[i];
    S_Line(s.x1, s.y1, s.x2, s.y2);
  }
  S_PLineEnd();
  // The buffer stays: the caller decides when the next polyline begins.
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  t_PLine.clear();
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  ++t_PLineN;
  t_PLine.resize(static_cast<size_t>(t_PLineN));
  t_PLine[static_cast<size_t>(t_PLineN) - 1] = TZarPLine{px1, py1, px2, py2};
}

void TJGdata::S_Ten(double x, double y) {
  std::u16string& line = NewLine(u"pt ");
  if (!zar::AppendFields(line, x, y)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  std::u16string& line = NewLine(u"pt ");
  if (!zar::AppendFields(line, x, y, zar::MarkScale(bai), ang)) return DropAttrLines();
  line += u' ';
  AppendIntStr(line, zar::MarkCode(cod));
  SendMem(line);
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (zar::BadRadius(r)) return DropAttrLines();
  std::u16string& line = NewLine(u"ci ");
  if (!zar::AppendFields(line, x, y, r)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (zar::BadRadius(r) || zar::NearZero(h)) return DropAttrLines();
  std::u16string& line = NewLine(u"ci ");
  if (!zar::AppendFields(line, x, y, r, sa, ea, h, ka)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  if (zar::NoDirection(x2, y2) || IsBlank(m)) return DropAttrLines();
  std::u16string& line = NewLine(TextKeyword(no));
  if (!zar::AppendFields(line, x1, y1, x2, y2)) return DropAttrLines();
  AppendQuoted(line, m);
  SendMem(line);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (zar::Coincide(lx1, ly1, lx2, ly2) || zar::NoDirection(tx2, ty2)) return DropAttrLines();
  // Both numbered lines are built before "msg" goes out: the three lines go together or
  // not at all.
  std::u16string line;
  if (!zar::AppendFields(line, lx1, ly1, lx2, ly2)) return DropAttrLines();
  std::u16string& text = NewLine(u"cs ");
  if (!zar::AppendFields(text, tx1, ty1, tx2, ty2)) return DropAttrLines();
  SendMem(std::u16string(u"msg"));
  SendMem(line);

  if (IsBlank(m)) {
    text += u" \"";
    AppendFloatStr(text, zar::DimLength(lx1, ly1, lx2, ly2));
  } else {
    AppendQuoted(text, m);
  }
  SendMem(text);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (zar::Coincide(x1, y1, x2, y2)) return DropAttrLines();
  std::u16string& line = NewLine(u"sl ");
  if (!zar::AppendFields(line, x1, y1, x2, y2)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (zar::Coincide(x1, y1, x2, y2) || zar::Coincide(x2, y2, x3, y3) ||
      zar::Coincide(x3, y3, x1, y1))
    return DropAttrLines();
  std::u16string& line = NewLine(u"sl ");
  if (!zar::AppendFields(line, x1, y1, x2, y2, x3, y3)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  const double x[4] = {x1, x2, x3, x4};
  const double y[4] = {y1, y2, y3, y4};
  const zar::QuadReduction q = zar::ReduceQuad(x, y);
  if (q.corners == 3) {
    S_Solid3(x[q.a], y[q.a], x[q.b], y[q.b], x[q.c], y[q.c]);
    return;
  }
  if (q.corners != 4) return DropAttrLines();
  std::u16string& line = NewLine(u"sl ");
  if (!zar::AppendFields(line, x1, y1, x2, y2, x3, y3, x4, y4)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (zar::BadRadius(r) || zar::NearZero(h) || !zar::IsSolidCCode(cod)) return DropAttrLines();
  std::u16string& line = NewLine(u"sc ");
  if (!AppendArcSolid(line, x, y, r, h, ka, sa, da, cod)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (zar::BadRadius(r) || zar::NearZero(h) || !zar::IsSolidDCode(cod)) return DropAttrLines();
  std::u16string& line = NewLine(u"se ");
  if (!AppendArcSolid(line, x, y, r, h, ka, sa, da, cod)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (zar::BadRing(r, ri, h)) return DropAttrLines();
  std::u16string& line = NewLine(u"so ");
  if (!AppendArcSolid(line, x, y, r, h, ka, sa, da, ri)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (zar::BadRing(r, ri, h)) return DropAttrLines();
  std::u16string& line = NewLine(u"sg ");
  if (!AppendArcSolid(line, x, y, r, h, ka, sa, da, ri)) return DropAttrLines();
  SendMem(line);
}
