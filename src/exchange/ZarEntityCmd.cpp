// Entity commands: one output line per entity (three for a dimension, a framed block
// for a polyline); degenerate geometry sends nothing, and neither does an entity with a
// number that is not finite (zar::AppendFields refuses it).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "exchange/ZarCmdText.h"
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarKindTable.h"
#include "exchange/ZarRules.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

using zar::EntKind;
using zar::NewLine;

// A command line begins with its kind's keyword and a space (a line, without keyword, with
// nothing): keyword k of the kind's host record, as the reader reads it.
struct CommandKeyword {
  char16_t text[3] = {};
  size_t size = 0;
  constexpr CommandKeyword(const zar::HostRecord& r, int32_t k) {
    const std::u16string_view w = zar::Keyword(r, k);
    if (w.empty()) return;
    text[0] = w[0], text[1] = w[1], text[2] = u' ';
    size = 3;
  }
  constexpr operator std::u16string_view() const { return {text, size}; }
};

template <EntKind K>
constexpr CommandKeyword kKeyword{zar::KindOf<K>().input, 0};

template <size_t... k>
constexpr std::array<CommandKeyword, sizeof...(k)> TextKeywords(std::index_sequence<k...>) {
  return {CommandKeyword(zar::KindOf<EntKind::Text>().input, static_cast<int32_t>(k))...};
}

// Text keywords by text kind; any other kind is written as a horizontal text.
std::u16string_view TextKeyword(int32_t no) {
  static_assert(zar::KeywordCount(zar::KindOf<EntKind::Text>().input) == 10, "kinds 0 to 9");
  static constexpr auto kKeywords = TextKeywords(std::make_index_sequence<10>());
  return kKeywords[static_cast<size_t>(zar::TextNo(no))];
}

// The free text of a text line: a space, a double quote, then the text to the end.
void AppendQuoted(std::u16string& line, std::u16string_view text) {
  line += u" \"";
  zar::AppendFreeText(line, text);
}

// The values of a command line after its keyword, separated by single spaces: numbers as
// the host's numbers, an integer (an arc solid's code) as an integer. False when a number
// is not finite; the caller then sends nothing.
template <class... V>
bool AppendValues(std::u16string& line, const V&... v) {
  bool ok = true;
  bool first = true;
  auto one = [&](const auto& x) {
    if (!first) line += u' ';
    first = false;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(x)>, int32_t>) {
      AppendIntStr(line, x);
    } else {
      ok = ok && std::isfinite(x);
      if (ok) AppendFloatStr(line, x);
    }
  };
  (one(v), ...);
  return ok;
}

// The command of kind K for the values of its record (RecordFields<R>::values): its
// keyword, then the values. False, with nothing sent, when the send rule fails or a number
// is not finite.
template <EntKind K, class... V>
bool SendValues(TJGdata& j, const V&... v) {
  if (!zar::Sendable<K>(v...)) return false;
  std::u16string& line = NewLine(kKeyword<K>);
  if (!AppendValues(line, v...)) return false;
  j.SendMem(line);
  return true;
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (!SendValues<EntKind::Line>(*this, x1, y1, x2, y2)) DropAttrLines();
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
  std::u16string& line = NewLine(kKeyword<EntKind::Point>);
  if (!zar::AppendFields(line, x, y)) return DropAttrLines();
  SendMem(line);
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  std::u16string& line = NewLine(kKeyword<EntKind::Mark>);
  if (!zar::AppendFields(line, x, y, zar::MarkScale(bai), ang)) return DropAttrLines();
  line += u' ';
  AppendIntStr(line, zar::MarkCode(cod));
  SendMem(line);
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!SendValues<EntKind::Circle>(*this, x, y, r)) DropAttrLines();
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!SendValues<EntKind::Arc>(*this, x, y, r, sa, ea, h, ka)) DropAttrLines();
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
  if (!zar::Sendable<EntKind::Text>(no, x1, y1, x2, y2, m)) return DropAttrLines();
  std::u16string& line = NewLine(TextKeyword(no));
  if (!zar::AppendFields(line, x1, y1, x2, y2)) return DropAttrLines();
  AppendQuoted(line, m);
  SendMem(line);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!zar::Sendable<EntKind::Dim>(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m))
    return DropAttrLines();
  // Both numbered lines are built before "msg" goes out: the three lines go together or
  // not at all.
  std::u16string line;
  if (!zar::AppendFields(line, lx1, ly1, lx2, ly2)) return DropAttrLines();
  std::u16string& text = NewLine(kKeyword<EntKind::Dim>);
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
  if (!SendValues<EntKind::Solid2>(*this, x1, y1, x2, y2)) DropAttrLines();
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!SendValues<EntKind::Solid3>(*this, x1, y1, x2, y2, x3, y3)) DropAttrLines();
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  // A quadrilateral that comes out as a triangle goes out as one.
  const bool some = zar::WithQuad(x1, y1, x2, y2, x3, y3, x4, y4, [&](auto tag, auto... v) {
    if constexpr (decltype(tag)::kind == EntKind::Solid3) {
      S_Solid3(v...);
    } else if (!SendValues<EntKind::Solid4>(*this, v...)) {
      DropAttrLines();
    }
  });
  if (!some) DropAttrLines();
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!SendValues<EntKind::SolidC>(*this, x, y, r, h, ka, sa, da, cod)) DropAttrLines();
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
  if (!SendValues<EntKind::SolidE>(*this, x, y, r, h, ka, sa, da, cod)) DropAttrLines();
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!SendValues<EntKind::SolidO>(*this, x, y, r, h, ka, sa, da, ri)) DropAttrLines();
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!SendValues<EntKind::SolidG>(*this, x, y, r, h, ka, sa, da, ri)) DropAttrLines();
}
