// The drawing: a model, or an answer applied to its selection, as SVG. The entities keep the
// host's coordinates; one group turns the host's y axis up and scales to the picture.
#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarColour.h>
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>
#include "exchange/ZarAnswerKeys.h"
#include "exchange/ZarRules.h"
#include "platform/Encoding.h"

using namespace tz37;

namespace zar {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Utf8(std::u16string_view s) {
  std::string out;
  platform::EncodeUtf8(s, out);
  return out;
}

// A host value exactly as the commands write it.
std::string H(double v) { return Utf8(FloatStr(v)); }

// A derived value (a scale, a computed point) to a few digits.
std::string D(double v) {
  if (!std::isfinite(v)) return "0";
  // printf's "%.9g", without the C library's snprintf (which MinGW defines inline at global scope).
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
  return std::string(buf, r.ptr);
}

std::string Xml(std::u16string_view s) {
  std::u16string t;
  for (char16_t c : s) {
    switch (c) {
      case u'&': t += u"&amp;"; break;
      case u'<': t += u"&lt;"; break;
      case u'>': t += u"&gt;"; break;
      case u'"': t += u"&quot;"; break;
      default:
        if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) t += c;  // XML allows no control characters
    }
  }
  return Utf8(t);
}

std::string Hex(int32_t rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (int shift : {0, 8, 16}) {
    const int32_t part = (rgb >> shift) & 0xFF;
    out += kDigits[part >> 4];
    out += kDigits[part & 0xF];
  }
  return out;
}

// The screen colour of host colour number n, as the dialog's sample shows it.
std::string Colour(const TJGdata& j, int32_t n) {
  int32_t index = -1;
  if (n >= 1 && n <= 9) index = n;
  if (n >= 101 && n <= 356) index = n - 91;
  if (index > 0)
    if (const auto rgb = EntrySampleRGB(j, index)) return Hex(*rgb);
  return "#808080";
}

std::string SolidColour(const TJGdata& j, const TZarEntAttr& a, int32_t color) {
  if (a.Col == 10) return Hex(color < 0 || color > 0xFFFFFF ? 0 : color);
  return Colour(j, a.Col);
}

// Dash patterns of the line types, in pixels: standard 1..9, the random lines 11..19 and
// the double-length ones 31..39 as the standard ones drawn longer.
std::vector<double> Dashes(int32_t ltp) {
  static const std::vector<double> kStd[10] = {
      {},           {},          {8, 4},          {12, 4, 2, 4},    {2, 3},
      {12, 3, 2, 3, 2, 3}, {16, 4, 2, 4, 2, 4}, {10, 6}, {4, 4}, {20, 4, 4, 4}};
  if (ltp >= 1 && ltp <= 9) return kStd[ltp];
  if (ltp >= 11 && ltp <= 19) return {6, 2, 1, 2};
  if (ltp >= 31 && ltp <= 39) {
    std::vector<double> d = kStd[ltp - 30];
    for (double& v : d) v *= 2;
    return d;
  }
  return {};
}

struct Box {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  void AddCircle(double x, double y, double r) {
    Add(x - r, y - r);
    Add(x + r, y + r);
  }
  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
};

void EntityBox(const TJGdata& j, int32_t i, Box& b) {
  VisitEntity(j, i, Overloaded{
      [&](const TZarEntLine& r) { b.Add(r.x1, r.y1), b.Add(r.x2, r.y2); },
      [&](const TZarEntCircle& r) { b.AddCircle(r.cx, r.cy, std::fabs(r.cr)); },
      [&](const TZarEntArc& r) { b.AddCircle(r.cx, r.cy, std::fabs(r.cr)); },
      [&](const TZarEntText& r) { b.Add(r.x1, r.y1); },
      [&](const TZarEntPnt& r) { b.Add(r.px, r.py); },
      [&](const TZarEntMark& r) { b.Add(r.px, r.py); },
      [&](const TZarEntDim& r) { b.Add(r.lin.x1, r.lin.y1), b.Add(r.lin.x2, r.lin.y2); },
      [&](const TZarEntBlk& r) { b.Add(r.px, r.py); },
      [&](const TZarEntSld2& r) { b.Add(r.x1, r.y1), b.Add(r.x2, r.y2); },
      [&](const TZarEntSld3& r) { b.Add(r.x1, r.y1), b.Add(r.x2, r.y2), b.Add(r.x3, r.y3); },
      [&](const TZarEntSld4& r) {
        b.Add(r.x1, r.y1), b.Add(r.x2, r.y2), b.Add(r.x3, r.y3), b.Add(r.x4, r.y4);
      },
      [&](const TZarEntSldC& r) { b.AddCircle(r.cx, r.cy, std::fabs(r.cr)); },
      [&](const TZarEntSldD& r) { b.AddCircle(r.cx, r.cy, std::fabs(r.cr)); },
  });
}

void Extent(const TJGdata& j, Box& b) {
  for (int32_t i = 0; i < j.EntN; ++i) EntityBox(j, i, b);
}

// A point of an ellipse of radius r, ratio he, tilt ka (degrees) at parameter t (degrees).
void EllipsePoint(double cx, double cy, double r, double he, double ka, double t, double& x,
                  double& y) {
  const double a = t * kPi / 180, k = ka * kPi / 180;
  const double u = r * std::cos(a), v = r * he * std::sin(a);
  x = cx + u * std::cos(k) - v * std::sin(k);
  y = cy + u * std::sin(k) + v * std::cos(k);
}

// The path of an elliptic arc from sa through sweep degrees (counter-clockwise for a
// positive sweep), as SVG arc commands in the host's coordinates (whose y axis points up,
// so the sweep flag 1 turns counter-clockwise there).
std::string ArcPath(double cx, double cy, double r, double he, double ka, double sa,
                    double sweep, bool moveFirst) {
  std::string d;
  // More than a whole turn draws nothing more.
  if (!std::isfinite(sweep)) sweep = 360;
  sweep = std::clamp(sweep, -360.0, 360.0);
  double x, y;
  EllipsePoint(cx, cy, r, he, ka, sa, x, y);
  d += (moveFirst ? "M" : "L") + D(x) + " " + D(y);
  const double rx = r, ry = std::fabs(r * he);
  // At most a half turn per command, so that the flags are never ambiguous.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 180.0 - 1e-9)));
  const bool ccw = (sweep >= 0) == (he >= 0);
  for (int k = 1; k <= pieces; ++k) {
    EllipsePoint(cx, cy, r, he, ka, sa + sweep * k / pieces, x, y);
    d += " A" + D(rx) + " " + D(ry) + " " + D(ka) + " 0 " + (ccw ? "1 " : "0 ") + D(x) + " " +
         D(y);
  }
  return d;
}

double Sweep(double sa, double ea) {
  double s = std::fmod(ea - sa, 360.0);
  if (s <= 1e-9) s += 360.0;
  return s;
}

class Painter {
 public:
  Painter(const TJGdata& j, double scale, std::string& out) : j_(j), s_(scale), out_(out) {}

  // Stroke attributes in the host's units for a pen of line type ltp and width wid.
  std::string Stroke(const std::string& colour, int32_t ltp, int32_t wid) const {
    const double px = 1.0 + std::min(5.0, std::max(0, wid) * 0.02);
    std::string a = " stroke=\"" + colour + "\" stroke-width=\"" + D(px / s_) + "\"";
    const std::vector<double> dash = Dashes(ltp);
    if (!dash.empty()) {
      a += " stroke-dasharray=\"";
      for (size_t k = 0; k < dash.size(); ++k) a += (k ? " " : "") + D(dash[k] / s_);
      a += "\"";
    }
    return a;
  }

  static std::string Tag(const char* kind, int32_t i) {
    return std::string(" data-kind=\"") + kind + "\" data-i=\"" + std::to_string(i) + "\"";
  }

  std::string TextElement(const TZarEntText& t, const std::u16string& st, const char* kind,
                          int32_t i, bool tagged) const {
    const double angle = std::atan2(t.y2, t.x2) * 180 / kPi;
    const double h = t.mh > 0 ? t.mh : 1.0;
    std::u16string family = t.fo;
    if (family.size() >= 2 && family.front() == u'<' && family.back() == u'>')
      family = family.substr(1, family.size() - 2);
    // A full-width character is mw wide, a half-width one half that, spacing md between.
    double length = 0;
    int32_t chars = 0;
    for (char16_t c : st) {
      if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
      length += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? t.mw / 2 : t.mw;
      ++chars;
    }
    if (chars > 1) length += t.md * (chars - 1);
    const std::string x = H(t.x1), y = H(t.y1);
    std::string e = "<text" + (tagged ? Tag(kind, i) : std::string()) + " x=\"" + x + "\" y=\"" +
                    y + "\" font-size=\"" + D(h) + "\" font-family=\"" + Xml(family) +
                    ", 'MS Gothic', 'IPAGothic', 'Noto Sans CJK JP', sans-serif\" fill=\"" +
                    Colour(j_, t.att.Col) + "\" stroke=\"none\"";
    if (length > 0 && t.mw > 0)
      e += " textLength=\"" + D(length) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    e += " transform=\"translate(" + x + " " + y + ") scale(1 -1) rotate(" + D(-angle) +
         ") translate(" + D(-t.x1) + " " + D(-t.y1) + ")\">" + Xml(st) + "</text>";
    return e;
  }

  void Entity(int32_t i) {
    if (!Drawable(j_, i)) return;
    // A value that is not finite has no place in the picture.
    bool finite = true;
    VisitEntity(j_, i, [&](const auto& r) { finite = FiniteValues(r); });
    if (!finite) return;
    const double px = 1.0 / s_;  // one pixel in the host's units
    VisitEntity(j_, i, Overloaded{
        [&](const TZarEntLine& r) {
          out_ += "<line" + Tag("line", i) + " x1=\"" + H(r.x1) + "\" y1=\"" + H(r.y1) +
                  "\" x2=\"" + H(r.x2) + "\" y2=\"" + H(r.y2) + "\"" +
                  Stroke(Colour(j_, r.att.Col), r.att.Ltp, r.att.Wid) + "/>\n";
        },
        [&](const TZarEntCircle& r) {
          out_ += "<circle" + Tag("circle", i) + " cx=\"" + H(r.cx) + "\" cy=\"" + H(r.cy) +
                  "\" r=\"" + H(r.cr) + "\"" + Stroke(Colour(j_, r.att.Col), r.att.Ltp, r.att.Wid) +
                  "/>\n";
        },
        [&](const TZarEntArc& r) {
          const double sweep = Sweep(r.sa, r.ea);
          out_ += "<path" + Tag("arc", i) + " data-cx=\"" + H(r.cx) + "\" data-cy=\"" + H(r.cy) +
                  "\" d=\"" + ArcPath(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, sweep, true) + "\"" +
                  Stroke(Colour(j_, r.att.Col), r.att.Ltp, r.att.Wid) + "/>\n";
        },
        [&](const TZarEntText& r) { out_ += TextElement(r, r.st, "text", i, true) + "\n"; },
        [&](const TZarEntPnt& r) {
          out_ += "<circle" + Tag("point", i) + " cx=\"" + H(r.px) + "\" cy=\"" + H(r.py) +
                  "\" r=\"" + D(2 * px) + "\" fill=\"" + Colour(j_, r.att.Col) +
                  "\" stroke=\"none\"" + "/>\n";
        },
        [&](const TZarEntMark& r) {
          // A cross of the mark's size, turned by its angle.
          const double size = 6 * px * (NearZero(r.bai) ? 1 : std::fabs(r.bai));
          const double a = r.ang * kPi / 180, c = std::cos(a) * size, s = std::sin(a) * size;
          out_ += "<path" + Tag("mark", i) + " data-x=\"" + H(r.px) + "\" data-y=\"" + H(r.py) +
                  "\" data-code=\"" + std::to_string(r.cod) + "\" d=\"M" + D(r.px - c) + " " +
                  D(r.py - s) + " L" + D(r.px + c) + " " + D(r.py + s) + " M" + D(r.px + s) +
                  " " + D(r.py - c) + " L" + D(r.px - s) + " " + D(r.py + c) + "\"" +
                  Stroke(Colour(j_, r.att.Col), 1, r.att.Wid) + "/>\n";
        },
        [&](const TZarEntDim& r) {
          const TZarEntLine& l = r.lin;
          std::u16string st = r.txt.st;
          if (IsBlank(st)) st = FloatStr(DimLength(l.x1, l.y1, l.x2, l.y2));
          // Ticks across the ends, three pixels each way.
          const double len = Distance(l.x1, l.y1, l.x2, l.y2);
          const double nx = len > 0 ? -(l.y2 - l.y1) / len * 3 * px : 0;
          const double ny = len > 0 ? (l.x2 - l.x1) / len * 3 * px : 0;
          out_ += "<g" + Tag("dim", i) + ">";
          out_ += "<line x1=\"" + H(l.x1) + "\" y1=\"" + H(l.y1) + "\" x2=\"" + H(l.x2) +
                  "\" y2=\"" + H(l.y2) + "\"" + Stroke(Colour(j_, l.att.Col), l.att.Ltp, l.att.Wid) +
                  "/>";
          out_ += "<path d=\"M" + D(l.x1 - nx) + " " + D(l.y1 - ny) + " L" + D(l.x1 + nx) + " " +
                  D(l.y1 + ny) + " M" + D(l.x2 - nx) + " " + D(l.y2 - ny) + " L" + D(l.x2 + nx) +
                  " " + D(l.y2 + ny) + "\"" + Stroke(Colour(j_, l.att.Col), 1, l.att.Wid) + "/>";
          out_ += TextElement(r.txt, st, "", i, false) + "</g>\n";
        },
        [&](const TZarEntBlk&) {},  // no command draws a block insertion
        [&](const TZarEntSld2& r) {
          // Two corners: a band between them, as thick as a line can be seen.
          out_ += "<line" + Tag("solid2", i) + " x1=\"" + H(r.x1) + "\" y1=\"" + H(r.y1) +
                  "\" x2=\"" + H(r.x2) + "\" y2=\"" + H(r.y2) + "\" stroke=\"" +
                  SolidColour(j_, r.att, r.Color) + "\" stroke-width=\"" + D(3 * px) + "\"" +
                  "/>\n";
        },
        [&](const TZarEntSld3& r) {
          out_ += "<polygon" + Tag("solid3", i) + " points=\"" + H(r.x1) + "," + H(r.y1) + " " +
                  H(r.x2) + "," + H(r.y2) + " " + H(r.x3) + "," + H(r.y3) + "\" fill=\"" +
                  SolidColour(j_, r.att, r.Color) + "\" stroke=\"none\"" + "/>\n";
        },
        [&](const TZarEntSld4& r) {
          out_ += "<polygon" + Tag("solid4", i) + " points=\"" + H(r.x1) + "," + H(r.y1) + " " +
                  H(r.x2) + "," + H(r.y2) + " " + H(r.x3) + "," + H(r.y3) + " " + H(r.x4) + "," +
                  H(r.y4) + "\" fill=\"" + SolidColour(j_, r.att, r.Color) + "\" stroke=\"none\"" +
                  "/>\n";
        },
        [&](EntKind k, const TZarEntSldC& r) {
          // A sector from the centre; code 100 a segment cut off by the chord.
          const double sweep = std::fabs(r.da) < 1e-9 ? 360 : std::clamp(r.da, -360.0, 360.0);
          std::string d = ArcPath(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, sweep, true);
          if (r.fl != 100 && std::fabs(sweep) < 360) d = "M" + H(r.cx) + " " + H(r.cy) + " L" + d.substr(1);
          out_ += "<path" + Tag(k == EntKind::SolidC ? "solidc" : "solide", i) + " data-cx=\"" +
                  H(r.cx) + "\" data-cy=\"" + H(r.cy) + "\" d=\"" + d + " Z\" fill=\"" +
                  SolidColour(j_, r.att, r.Color) + "\" stroke=\"none\"" + "/>\n";
        },
        [&](EntKind k, const TZarEntSldD& r) {
          // A ring sector between the inner and the outer radius.
          const double sweep = std::fabs(r.da) < 1e-9 ? 360 : std::clamp(r.da, -360.0, 360.0);
          const std::string outer = ArcPath(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, sweep, true);
          const std::string inner =
              ArcPath(r.cx, r.cy, r.ri, r.he, r.ka, r.sa + sweep, -sweep, std::fabs(sweep) >= 360);
          out_ += "<path" + Tag(k == EntKind::SolidO ? "solido" : "solidg", i) + " data-cx=\"" +
                  H(r.cx) + "\" data-cy=\"" + H(r.cy) + "\" d=\"" + outer + " " + inner +
                  " Z\" fill=\"" + SolidColour(j_, r.att, r.Color) +
                  "\" fill-rule=\"evenodd\" stroke=\"none\"" + "/>\n";
        },
    });
  }

 private:
  const TJGdata& j_;
  double s_;
  std::string& out_;
};

// The scale that fits the box into the width, and the picture's height.
struct Frame {
  double scale = 1, height = 0, width = 0;
  Box box;
};

Frame FitFrame(Box b, int32_t width) {
  Frame f;
  if (b.Empty()) b.Add(0, 0), b.Add(100, 100);
  double w = b.x1 - b.x0, h = b.y1 - b.y0;
  if (w <= 0 && h <= 0) w = h = 1;
  // A margin of a twentieth all round.
  const double m = std::max(w, h) / 20;
  b.x0 -= m, b.x1 += m, b.y0 -= m, b.y1 += m;
  w = b.x1 - b.x0, h = b.y1 - b.y0;
  f.width = width;
  f.scale = width / w;
  f.height = std::max(40.0, std::ceil(h * f.scale)) + 30;  // room for the scale bar
  f.box = b;
  return f;
}

// A group in the host's coordinates: x to the right, y up, placed at pixel column `left`.
std::string OpenDrawing(const Frame& f, double left) {
  return "<g class=\"drawing\" transform=\"matrix(" + D(f.scale) + " 0 0 " + D(-f.scale) + " " +
         D(left - f.box.x0 * f.scale) + " " + D(f.box.y1 * f.scale) +
         ")\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
}

std::string ScaleBar(const Frame& f, double left) {
  // A round length near a fifth of the picture's width.
  const double target = f.width / f.scale / 5;
  const double p = std::pow(10.0, std::floor(std::log10(target)));
  double len = p;
  for (double k : {2.0, 5.0, 10.0})
    if (k * p <= target) len = k * p;
  const double px = len * f.scale, y = f.height - 12;
  return "<g class=\"scale\" stroke=\"#000000\" fill=\"#000000\"><path d=\"M" + D(left + 10) + " " +
         D(y) + " h" + D(px) + " M" + D(left + 10) + " " + D(y - 4) + " v8 M" + D(left + 10 + px) +
         " " + D(y - 4) + " v8\" fill=\"none\"/><text x=\"" + D(left + 14 + px) + "\" y=\"" +
         D(y + 4) + "\" font-size=\"11\" font-family=\"sans-serif\" stroke=\"none\">" +
         Utf8(FloatStr(len)) + "</text></g>\n";
}

std::string Header(double width, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + D(width) + "\" height=\"" +
         D(height) + "\" viewBox=\"0 0 " + D(width) + " " + D(height) + "\">\n<rect width=\"" +
         D(width) + "\" height=\"" + D(height) + "\" fill=\"#ffffff\"/>\n";
}

void SheetFrame(const TJGdata& j, const Frame& f, std::string& out) {
  out += "<rect class=\"sheet\" x=\"0\" y=\"0\" width=\"" + H(j.ZumenXsize) + "\" height=\"" +
         H(j.ZumenYsize) + "\" stroke=\"#c0c0c0\" stroke-width=\"" + D(1 / f.scale) + "\"/>\n";
}

}  // namespace

std::string DrawSvg(const TJGdata& jg, const SvgOptions& options) {
  Box b;
  Extent(jg, b);
  if (options.sheetFrame) b.Add(0, 0), b.Add(jg.ZumenXsize, jg.ZumenYsize);
  const struct Frame f = FitFrame(b, std::max(50, options.width));
  std::string out = Header(f.width, f.height);
  out += OpenDrawing(f, 0);
  if (options.sheetFrame) SheetFrame(jg, f, out);
  Painter p(jg, f.scale, out);
  for (int32_t i = 0; i < jg.EntN; ++i) p.Entity(i);
  out += "</g>\n";
  if (options.scaleBar) out += ScaleBar(f, 0);
  out += "</svg>\n";
  return out;
}

std::string DrawAnswerSvg(const TJGdata& selection, const TJGdata& answer, const AnswerInfo& info,
                          bool sideBySide, const SvgOptions& options) {
  Box b;
  Extent(answer, b);
  if (!info.replaces || sideBySide) Extent(selection, b);
  if (options.sheetFrame) b.Add(0, 0), b.Add(selection.ZumenXsize, selection.ZumenYsize);
  const int32_t width = std::max(50, options.width);
  const struct Frame f = FitFrame(b, width);
  const double gap = sideBySide ? 20 : 0;
  std::string out = Header(sideBySide ? 2 * f.width + gap : f.width, f.height);
  double left = 0;
  if (sideBySide) {
    // Before: the selection, with what does not come back drawn over.
    std::set<std::u16string> kept;
    for (int32_t i = 0; i < answer.EntN; ++i)
      if (Drawable(answer, i)) kept.insert(GeometryKey(answer, i));
    out += "<g class=\"before\">\n" + OpenDrawing(f, 0);
    if (options.sheetFrame) SheetFrame(selection, f, out);
    Painter p(selection, f.scale, out);
    for (int32_t i = 0; i < selection.EntN; ++i) p.Entity(i);
    if (info.replaces) {
      // A red dashed box round each selected entity that does not come back.
      const double m = 3 / f.scale;
      out += "<g class=\"deleted-marks\" stroke=\"#ff0000\" stroke-width=\"" + D(1.5 / f.scale) +
             "\" stroke-dasharray=\"" + D(4 / f.scale) + " " + D(3 / f.scale) + "\">\n";
      for (int32_t i = 0; i < selection.EntN; ++i) {
        if (kept.contains(GeometryKey(selection, i))) continue;
        Box e;
        EntityBox(selection, i, e);
        if (e.Empty()) continue;
        out += "<rect class=\"deleted\" data-i=\"" + std::to_string(i) + "\" x=\"" + D(e.x0 - m) +
               "\" y=\"" + D(e.y0 - m) + "\" width=\"" + D(e.x1 - e.x0 + 2 * m) + "\" height=\"" +
               D(e.y1 - e.y0 + 2 * m) + "\"/>\n";
      }
      out += "</g>\n";
    }
    out += "</g>\n";
    if (options.scaleBar) out += ScaleBar(f, 0);
    out += "</g>\n";
    left = f.width + gap;
  }
  out += "<g class=\"after\">\n" + OpenDrawing(f, left);
  if (options.sheetFrame) SheetFrame(selection, f, out);
  if (!info.replaces) {
    Painter p(selection, f.scale, out);
    for (int32_t i = 0; i < selection.EntN; ++i) p.Entity(i);
  }
  Painter p(answer, f.scale, out);
  for (int32_t i = 0; i < answer.EntN; ++i) p.Entity(i);
  out += "</g>\n";
  if (options.scaleBar) out += ScaleBar(f, left);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace zar
