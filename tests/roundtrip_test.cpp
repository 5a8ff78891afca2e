// Round trip: a random exchange file is read, written back by the re-emission with every
// override -1, saved, and read again. The second model must hold what the commands carry
// of the first: same entities, attributes and geometry, minus what no command sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "TestUtil.h"
#include "WriterLines.h"
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include "exchange/ZarRules.h"
#include "platform/KeyState.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

using tztest::ToUtf8;

// --- A random host file ------------------------------------------------------------------

class FileGen {
 public:
  // The same seed gives the same records within one build, so a failing seed can be run again by
  // itself.
  explicit FileGen(uint32_t seed) : rng_(seed) {}

  // Header records, which the test puts in front of the re-emitted commands as well.
  std::vector<std::u16string> header;
  // Everything after the header.
  std::vector<std::u16string> body;

  void Generate(int records) {
    // Two files in three carry line widths. In the others Attribute writes no "lw" record, so the
    // round trip also covers models without widths.
    widths_ = Pick(0, 2) != 0;
    header.push_back(u"file=C:\\図面 データ\\plan.zar");
    header.push_back(u"hk " + Num());
    header.push_back(u"hzs 420 297");
    std::u16string hcw = u"hcw", hch = u"hch", hcd = u"hcd", hcc = u"hcc";
    // Ten values for each of the four records, one per text kind. The factors 0.25 and 0.125 are
    // exact in binary, so the test can compare the tables read back with plain equality.
    for (int k = 0; k < 10; ++k) {
      hcw += u" " + FloatStr(Pick(1, 40) * 0.25);
      hch += u" " + FloatStr(Pick(1, 40) * 0.25);
      hcd += u" " + FloatStr(Pick(0, 8) * 0.125);
      hcc += u" " + IntStr(Pick(1, 9));
    }
    header.insert(header.end(), {hcw, hch, hcd, hcc});
    header.push_back(u"hn 0 0 420 297");
    header.push_back(u"hp3ln 1.5 2");
    if (Pick(0, 2) == 0) body.push_back(u"bz");
    for (int i = 0; i < records; ++i) Record();
  }

 private:
  // Both bounds are included, which matters wherever the result indexes an array.
  int32_t Pick(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
  }
  // Values of at most 15 significant digits, so that FloatStr gives them back exactly.
  std::u16string Num() {
    // Half of the draws are quarters from -100 to 100. The rest go for the number format: three
    // decimals, values as small as 1e-5 and as large as 9e14. Zero can come from every case but
    // the second, so a record may turn out degenerate without being asked to.
    switch (Pick(0, 5)) {
      case 0:
        return FloatStr(Pick(-100000, 100000) * 0.001);
      case 1:
        return FloatStr(Pick(1, 9) * 1e-5);
      case 2:
        return FloatStr(Pick(-9, 9) * 1e14);
      default:
        return FloatStr(Pick(-400, 400) * 0.25);
    }
  }
  std::u16string Pt() { return Num() + u" " + Num(); }
  // A point of a 3 x 3 grid, so that solid corners often coincide.
  std::u16string GridPt() { return IntStr(Pick(0, 2)) + u" " + IntStr(Pick(0, 2)); }
  // One line in 13 uses the same point text for both ends. Such a line is stored when read but
  // dropped by the re-emission, and Describe has to agree.
  std::u16string LineRec() {
    if (Pick(0, 12) == 0) {
      const std::u16string p = Pt();
      return p + u" " + p;
    }
    return Pt() + u" " + Pt();
  }
  // A direction of 0 0 makes a text or dimension undrawable, so it is produced on purpose in one
  // case of ten.
  std::u16string Vector() {
    switch (Pick(0, 9)) {
      case 0:
        return u"0 0";
      case 1:
        return u"0 " + Num();
      default:
        return Num() + u" " + Num();
    }
  }
  // The texts probe trimming, quoting and encoding: spaces at the ends, an inner quote, a tab,
  // half-width kana, a character that takes two char16_t units, and empty or blank strings, which
  // Describe treats as nothing to send.
  std::u16string Text() {
    static const char16_t* const kTexts[] = {
        u"平面図", u"寸法 100",  u" 先頭と末尾 ", u"ｱｲｳｴｵ", u"𠮷野家", u"a\"b\"",     u"x = y",
        u"A",      u"tab\there", u"　",           u"",      u"  ",     u"全角　空白", u"1F 事務所"};
    // The upper bound is tied to the array: 14 texts, so 13. Change both together.
    return kTexts[Pick(0, 13)];
  }
  std::u16string Hex() { return std::u16string(1, u"0123456789ABCDEF"[Pick(0, 15)]); }

  void Attribute() {
    switch (Pick(0, 9)) {
      case 0:
        body.push_back(u"lg" + Hex());
        break;
      case 1:
        body.push_back(u"ly" + Hex());
        break;
      // Colour 10 carries a value, one of four multiples up to 3 * 0x3F1F = 48477. The other
      // colours come from 1 to 9 or from 101 to 356.
      case 2: {
        const int32_t c = Pick(0, 3);
        if (c == 0)
          body.push_back(u"lc10 " + IntStr(Pick(0, 3) * 0x3F1F));
        else
          body.push_back(u"lc" + IntStr(c == 1 ? Pick(1, 9) : Pick(101, 356)));
        break;
      }
      case 3:
        body.push_back(u"lt" + IntStr(Pick(1, 40)));
        break;
      case 4:
        // Without widths this case adds nothing, so a file may hold fewer records than Generate
        // was asked for.
        if (widths_) body.push_back(u"lw" + IntStr(Pick(0, 100)));
        break;
      case 5:
        if (Pick(0, 1)) {
          body.push_back(u"cn" + IntStr(Pick(1, 10)));
        } else {
          body.push_back(u"cn0 " + FloatStr(Pick(1, 20) * 0.5) + u" " +
                         FloatStr(Pick(1, 20) * 0.5) + u" " + FloatStr(Pick(0, 4) * 0.25) + u" " +
                         IntStr(Pick(1, 9)));
        }
        break;
      case 6: {
        static const char16_t* const kFonts[] = {u"<ＭＳ 明朝>", u"<ＭＳ ゴシック>",
                                                 u"Arial Narrow"};
        body.push_back(std::u16string(u"cn\"$") + kFonts[Pick(0, 2)]);
        break;
      }
      case 7:
        body.push_back(u"cc" + IntStr(Pick(0, 8)));
        break;
      case 8:
        body.push_back(u"pn" + IntStr(Pick(1, 9)));
        break;
      default:
        body.push_back(u"lg" + Hex());
        body.push_back(u"ly" + Hex());
        break;
    }
  }
  // "z" lines and an indicated-point number for the next entity.
  void OneShot() {
    // Each of the five bits is drawn by itself with a chance of one in five, so several can meet
    // on one entity, including "z4" with "z5", of which only "z5" is sent back.
    for (int b = 1; b <= 5; ++b) {
      if (Pick(0, 4) == 0) body.push_back(u"z" + IntStr(b));
    }
    if (Pick(0, 6) == 0) body.push_back(u"hhp" + IntStr(Pick(1, 99)) + (Pick(0, 1) ? u"ln" : u""));
  }

  void Record() {
    // Numbers 0 to 5 give attribute records, 6 to 20 single entities, and 21 to 24 fall to the
    // default case, a polyline. A new kind takes its share from that default.
    const int32_t r = Pick(0, 24);
    if (r < 6) {
      Attribute();
      return;
    }
    // Comes after the early return, so "z" and "hhp" lines are written only in front of an entity.
    OneShot();
    static const char16_t* const kTextKw[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                              u"cp", u"ct", u"ck", u"cz", u"c2"};
    switch (r) {
      case 6:
      case 7:
        body.push_back(LineRec());
        break;
      case 8:
        body.push_back(u"ci " + Pt() + u" " + (Pick(0, 8) ? FloatStr(Pick(1, 50) * 0.5) : u"0"));
        break;
      case 9:
        // The radius runs from -0.5 to 25, so it can be negative or zero, and one arc in nine is
        // given the ratio 0. Describe drops both sorts.
        body.push_back(u"ci " + Pt() + u" " + FloatStr(Pick(-1, 50) * 0.5) + u" " + Num() + u" " +
                       Num() + u" " + (Pick(0, 8) ? Num() : u"0") + u" " + Num());
        break;
      case 10:
      case 11:
        body.push_back(std::u16string(kTextKw[Pick(0, 9)]) + u" " + Pt() + u" " + Vector() +
                       u" \"" + Text());
        break;
      case 12:
        body.push_back(u"pt " + Pt());
        break;
      case 13:
        // One mark in four has scale 0, and the codes -9 to 13 reach two past either end of the
        // accepted -7 to 11. Both substitutions in Describe are thus exercised.
        body.push_back(u"pt " + Pt() + u" " + (Pick(0, 3) ? Num() : u"0") + u" " + Num() + u" " +
                       IntStr(Pick(-9, 13)));
        break;
      case 14: {  // dimension: "msg", its line, maybe attribute records, "cs"
        body.push_back(u"msg");
        body.push_back(LineRec());
        // Attributes that change between the line and its "cs" give the parts of one dimension
        // different layers and pens, the case in which re-emission has to choose between them.
        if (Pick(0, 3) == 0) Attribute();
        if (Pick(0, 3) == 0) OneShot();
        if (Pick(0, 12) == 0) {
          body.push_back(u"ci 0 0 1");  // closes the group: the line is lost
        } else {
          body.push_back(u"cs " + Pt() + u" " + Vector() + u" \"" + Text());
        }
        break;
      }
      case 15:
        body.push_back(u"BL " + Pt() + u" \"部品 A");
        break;
      case 16: {
        const int32_t n = Pick(2, 4);
        std::u16string s = u"sl";
        // Two random corners of the grid coincide with a chance of one in nine, so four-point
        // solids often lose a corner and come back as three-point ones, or vanish.
        for (int k = 0; k < n; ++k) s += u" " + GridPt();
        body.push_back(s);
        break;
      }
      case 17:
      case 18: {
        // Describe accepts 0 and 100 for both kinds, 5 and -1 for "sc" only, and 3 for neither.
        static const int32_t kCodes[] = {0, 5, 100, -1, 3};
        body.push_back((r == 17 ? u"sc " : u"se ") + Pt() + u" " +
                       (Pick(0, 8) ? FloatStr(Pick(1, 20)) : u"0") + u" " +
                       (Pick(0, 8) ? Num() : u"0") + u" " + Num() + u" " + Num() + u" " + Num() +
                       u" " + IntStr(kCodes[Pick(0, 4)]));
        break;
      }
      case 19:
      case 20: {
        const int32_t cr = Pick(1, 20);
        const int32_t k = Pick(0, 3);
        // Draws the inner radius against the outer one. Equal radii leave no ring and are dropped;
        // half of the draws take half the outer radius, for example 4 for 8, and give a ring that
        // can be sent.
        const std::u16string ri = k == 0 ? u"0" : k == 1 ? IntStr(cr) : FloatStr(cr * 0.5);
        body.push_back((r == 19 ? u"so " : u"sg ") + Pt() + u" " + IntStr(cr) + u" " + Num() +
                       u" " + Num() + u" " + Num() + u" " + Num() + u" " + ri);
        break;
      }
      default: {  // a polyline, closed by "#" or by whatever comes next
        body.push_back(u"pl");
        // May be 0, so a "pl" with no segment at all is read as well.
        const int32_t n = Pick(0, 5);
        for (int k = 0; k < n; ++k) {
          if (Pick(0, 3) == 0) OneShot();
          body.push_back(LineRec());
        }
        if (Pick(0, 1)) body.push_back(u"#");
        break;
      }
    }
  }

  std::mt19937 rng_;
  bool widths_ = false;
};

// --- What the commands carry -------------------------------------------------------------

std::string D(double v) {
  char buf[40];
  // Seventeen significant digits tell any two different doubles apart, so comparing the
  // descriptions as strings compares the numbers exactly. The longest result has about 24
  // characters and fits the buffer.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
std::string I(int32_t v) { return std::to_string(v); }

// "z4" is not sent beside "z5".
int32_t SentBits(int32_t a) { return (a & 7) | ((a & 16) ? 16 : (a & 8)); }

// The flags leave out what the command of a kind does not carry. If a text showed its line type,
// say, it would differ after the round trip without anything being wrong.
std::string Att(const TZarEntAttr& a, bool col, bool ltp, bool wid) {
  std::string s = "ip" + I(a.IPNo) + " lg" + I(a.LGrp) + " ly" + I(a.Lay) + " z" + I(a.Attr);
  if (col) s += " c" + I(a.Col);
  if (ltp) s += " t" + I(a.Ltp);
  if (wid) s += " w" + I(a.Wid);
  return s;
}

// The string is passed separately because a dimension without a text of its own is described with
// its measured length in place of t.st.
std::string TextPart(const TZarEntText& t, const std::u16string& st) {
  return "no" + I(t.no) + " cc" + I(t.cc) + " cn" + I(t.cn) + " size " + D(t.mw) + "," + D(t.mh) +
         "," + D(t.md) + " at " + D(t.x1) + "," + D(t.y1) + " dir " + D(t.x2) + "," + D(t.y2) +
         " font " + ToUtf8(t.fo) + " \"" + ToUtf8(st) + "\"";
}

bool Blank(const std::u16string& s) { return IsBlank(s); }
bool NoDir(double x, double y) { return zar::NearZero(x) && zar::NearZero(y); }

std::string Solid(int kind, const TZarEntAttr& att, int32_t color, bool wid,
                  const std::vector<double>& v) {
  std::string s = "k";
  s += I(kind);
  s += ' ';
  s += Att(att, true, false, wid);
  // The value counts only with colour 10. For other colours it is not sent, so a difference in it
  // must not fail the test.
  if (att.Col == 10) {
    s += " rgb";
    s += I(color);
  }
  for (double x : v) {
    s += ' ';
    s += D(x);
  }
  return s;
}

// The description of entity i of j. With sent = true it is what the commands carry of it,
// or nothing when they drop it; crv is then the polyline number it is to come back with.
std::optional<std::string> Describe(const TJGdata& j, int32_t i, bool sent, int32_t crv) {
  using Desc = std::optional<std::string>;
  using enum zar::EntKind;
  // Takes the attributes by value, so the entity in the model stays as it is. Bits 8 and 16
  // together, 24, become 16.
  auto att = [&](TZarEntAttr a) {
    if (sent) {
      a.IPNo = 0;  // "hhp" is never sent
      a.Attr = SentBits(a.Attr);
    }
    return a;
  };
  // One handler per record type. The two for arc and ring solids also take the kind, since one
  // record type serves two kinds there: "sc" with "se", and "so" with "sg". Each handler gives
  // nothing only when sent is true, which Stored relies on.
  const auto describe = zar::Overloaded{
      [&](const TZarEntLine& r) -> Desc {
        if (sent && zar::Coincide(r.x1, r.y1, r.x2, r.y2)) return std::nullopt;
        // The stored polyline number is replaced by the one the caller predicts, because the
        // reader numbers the polylines anew.
        return "line " + Att(att(r.att), true, true, true) + " crv" + I(sent ? crv : r.CrvNo) +
               " " + D(r.x1) + " " + D(r.y1) + " " + D(r.x2) + " " + D(r.y2);
      },
      [&](const TZarEntCircle& r) -> Desc {
        if (sent && zar::BadRadius(r.cr)) return std::nullopt;
        return "circle " + Att(att(r.att), true, true, true) + " " + D(r.cx) + " " + D(r.cy) +
               " " + D(r.cr);
      },
      [&](const TZarEntArc& r) -> Desc {
        if (sent && (zar::BadRadius(r.cr) || zar::NearZero(r.he))) return std::nullopt;
        return "arc " + Att(att(r.att), true, true, true) + " " + D(r.cx) + " " + D(r.cy) + " " +
               D(r.cr) + " " + D(r.sa) + " " + D(r.ea) + " " + D(r.he) + " " + D(r.ka);
      },
      [&](const TZarEntText& r) -> Desc {
        // A text carries no line type or width; its colour is its kind's or the free size's.
        if (sent && (NoDir(r.x2, r.y2) || Blank(r.st))) return std::nullopt;
        return "text " + Att(att(r.att), true, false, false) + " " + TextPart(r, r.st);
      },
      [&](const TZarEntPnt& r) -> Desc {
        return "point " + Att(att(r.att), true, false, true) + " " + D(r.px) + " " + D(r.py);
      },
      [&](const TZarEntMark& r) -> Desc {
        double bai = r.bai;
        int32_t cod = r.cod;
        // A mark is never dropped here: scale 0 is sent as 1 and a code outside -7 to 11 as -3, so
        // "pt 1 2 0 0 99" comes back with scale 1 and code -3.
        if (sent && zar::NearZero(bai)) bai = 1;
        if (sent && (cod < -7 || cod > 11)) cod = -3;
        return "mark " + Att(att(r.att), true, false, true) + " " + D(r.px) + " " + D(r.py) +
               " " + D(bai) + " " + D(r.ang) + " " + I(cod);
      },
      [&](const TZarEntDim& r) -> Desc {
        const TZarEntLine& l = r.lin;
        // A blank text is no reason to drop a dimension, unlike a plain text: the length of its
        // line takes the text's place below.
        if (sent && (zar::Coincide(l.x1, l.y1, l.x2, l.y2) || NoDir(r.txt.x2, r.txt.y2))) {
          return std::nullopt;
        }
        TZarEntAttr a = r.att, la = l.att, ta = r.txt.att;
        std::u16string st = r.txt.st;
        if (sent) {
          // The layer comes from the dimension, the pen from its line; every part is read
          // back under the same layer and pen. The "z" lines go before "msg", so the line
          // takes them and the dimension and its text none.
          a = att(r.att);
          a.Col = l.att.Col;
          a.Ltp = l.att.Ltp;
          a.Wid = l.att.Wid;
          // Copied before the bits of a are cleared on the next line. The other way round the line
          // would lose the "z" bits that it is expected to come back with.
          la = a;
          a.Attr = 0;
          ta.IPNo = 0;
          ta.LGrp = a.LGrp;
          ta.Lay = a.Lay;
          ta.Ltp = a.Ltp;
          ta.Wid = a.Wid;
          ta.Attr = 0;
          if (Blank(st)) {
            // Rounds the length to a multiple of 1e-10 before it becomes text; a line from 0 0 to
            // 3 4 gives "5". The writer's own text must match this digit for digit.
            st = FloatStr(std::trunc(Distance(l.x1, l.y1, l.x2, l.y2) / 1e-10 + 0.5) * 1e-10);
          }
        }
        return "dim " + Att(a, true, true, true) + " | line " + Att(la, true, true, true) +
               " crv" + I(l.CrvNo) + " " + D(l.x1) + " " + D(l.y1) + " " + D(l.x2) + " " +
               D(l.y2) + " | text " + Att(ta, true, true, true) + " " + TextPart(r.txt, st);
      },
      [&](const TZarEntBlk&) -> Desc {
        if (sent) return std::nullopt;  // block insertions have no command
        return "block";
      },
      [&](const TZarEntSld2& r) -> Desc {
        if (sent && zar::Coincide(r.x1, r.y1, r.x2, r.y2)) return std::nullopt;
        return Solid(9, att(r.att), r.Color, true, {r.x1, r.y1, r.x2, r.y2});
      },
      [&](const TZarEntSld3& r) -> Desc {
        if (sent && (zar::Coincide(r.x1, r.y1, r.x2, r.y2) ||
                     zar::Coincide(r.x2, r.y2, r.x3, r.y3) ||
                     zar::Coincide(r.x3, r.y3, r.x1, r.y1))) {
          return std::nullopt;
        }
        return Solid(10, att(r.att), r.Color, false, {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3});
      },
      [&](const TZarEntSld4& r) -> Desc {
        const double x[4] = {r.x1, r.x2, r.x3, r.x4};
        const double y[4] = {r.y1, r.y2, r.y3, r.y4};
        if (sent) {
          // Names the corners that remain. With 0 the solid vanishes; with 3 it is described as
          // kind 10 from corners a, b and c, because it comes back as a three-point solid;
          // otherwise all four stay. The reduced triangle must still pass the three-point test, so
          // it can vanish after all.
          const zar::QuadReduction q = zar::ReduceQuad(x, y);
          if (q.corners == 0) return std::nullopt;
          if (q.corners == 3) {
            if (zar::Coincide(x[q.a], y[q.a], x[q.b], y[q.b]) ||
                zar::Coincide(x[q.b], y[q.b], x[q.c], y[q.c]) ||
                zar::Coincide(x[q.c], y[q.c], x[q.a], y[q.a])) {
              return std::nullopt;
            }
            return Solid(10, att(r.att), r.Color, false,
                         {x[q.a], y[q.a], x[q.b], y[q.b], x[q.c], y[q.c]});
          }
        }
        return Solid(11, att(r.att), r.Color, false,
                     {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4});
      },
      [&](zar::EntKind k, const TZarEntSldC& r) -> Desc {
        const bool codeOk =
            r.fl == 0 || r.fl == 100 || (k == SolidC && (r.fl == 5 || r.fl == -1));
        if (sent && (zar::BadRadius(r.cr) || zar::NearZero(r.he) || !codeOk)) return std::nullopt;
        // Of the two kinds only the second, "se", sends its width.
        return Solid(zar::KindNo(k), att(r.att), r.Color, k == SolidE,
                     {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, double(r.fl)});
      },
      [&](zar::EntKind k, const TZarEntSldD& r) -> Desc {
        if (sent && (zar::BadRadius(r.cr) || zar::BadRadius(r.ri) || r.ri >= r.cr - 1e-10 ||
                     zar::NearZero(r.he))) {
          return std::nullopt;
        }
        return Solid(zar::KindNo(k), att(r.att), r.Color, false,
                     {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri});
      },
  };
  Desc d;
  // The visit fails for an index entry without a usable entity. Such an entry is still described
  // on the stored side, by its kind number, so an unexpected one in the second model shows up as a
  // difference.
  if (!zar::VisitEntity(j, i, [&](zar::EntKind k, const auto& r) {
        // Picks the handler by its signature: those that take the kind get it, the others get the
        // record alone. A record type without a handler does not compile.
        if constexpr (std::is_invocable_v<decltype(describe), zar::EntKind, decltype(r)>) {
          d = describe(k, r);
        } else {
          d = describe(r);
        }
      })) {
    if (!sent) d = "kind " + I(j.EntNo[static_cast<size_t>(i)].yn);
  }
  return d;
}

using Descs = std::vector<std::string>;

// An entity that the commands drop takes its "z" lines back with it, so the bits of the
// next entity are its own.
class Emission {
 public:
  Emission(const TJGdata& j, Descs& out) : j_(j), out_(out) {}
  // Appends only what survives, so positions in the expected list match the entities of the second
  // model and not those of the first.
  void Entity(int32_t i, int32_t crv) {
    if (auto d = Describe(j_, i, true, crv)) out_.push_back(*d);
  }

 private:
  const TJGdata& j_;
  Descs& out_;
};

// The polyline number of entity i when it is a line of a polyline, else 0.
int32_t PolylineOf(const TJGdata& j, int32_t i) {
  const TZarEntLine* l = zar::EntityAt<zar::EntKind::Line>(j, i);
  // Zero and negative numbers both mean a line of its own, and so does an entity that is not a
  // line.
  return l && l->CrvNo > 0 ? l->CrvNo : 0;
}

// Predicts the second model from the first. Ungrouped, everything comes in index order and every
// line loses its polyline number. Grouped, the entities outside polylines come first and the
// polylines follow by ascending number, as S_EntAllp sends them.
Descs Expected(const TJGdata& j, bool grouped) {
  Descs out;
  std::set<int32_t> numbers;  // polyline numbers that occur, in ascending order
  for (int32_t i = 0; i < j.EntN; ++i)
    if (const int32_t crv = PolylineOf(j, i)) numbers.insert(crv);
  Emission emit(j, out);
  for (int32_t i = 0; i < j.EntN; ++i) {
    if (grouped && PolylineOf(j, i) > 0) continue;
    emit.Entity(i, 0);
  }
  if (grouped) {
    // Every number sends a group, even one whose segments all vanish, so the numbers come
    // back as their rank.
    int32_t rank = 0;
    // The set is sorted, so numbers 2, 5 and 9 come back as 1, 2 and 3. The rank goes up before
    // the segments are looked at, so a polyline whose segments are all dropped still uses one up.
    // The inner scan keeps the segments in stored order.
    for (int32_t crv : numbers) {
      ++rank;
      for (int32_t i = 0; i < j.EntN; ++i)
        if (PolylineOf(j, i) == crv) emit.Entity(i, rank);
    }
  }
  return out;
}

Descs Stored(const TJGdata& j) {
  Descs out;
  // Dereferencing is sound because Describe always has a result when sent is false, also for an
  // unknown kind.
  for (int32_t i = 0; i < j.EntN; ++i) out.push_back(*Describe(j, i, false, 0));
  return out;
}

std::string Utf8File(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  std::string s = "\xEF\xBB\xBF";
  for (const auto* part : {&a, &b}) {
    for (const std::u16string& l : *part) s += ToUtf8(l) + "\r\n";
  }
  return s;
}

bool NeverEscape(void*) { return false; }

class RoundTrip : public ::testing::Test {
 protected:
  // Replaces the real key for each test of the fixture, so that an Escape pressed on the machine
  // during the run cannot cut a re-emission short. TearDown takes the source out again.
  void SetUp() override { platform::SetEscapeKeySource(&NeverEscape, nullptr); }
  void TearDown() override { platform::SetEscapeKeySource(nullptr, nullptr); }
};

TEST_F(RoundTrip, ReadReEmitSaveReadKeepsTheEntities) {
  tztest::ScratchDir dir;
  int entities = 0, polylines = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    FileGen gen(seed);
    // The first two seeds have no records, so files of a header and at most a "bz" go through the
    // round trip as well.
    gen.Generate(seed <= 2 ? 0 : 150);
    // Written once per seed, outside the inner loop: both walks start from the same file.
    tztest::WriteBytes(dir.path() / "in.txt", Utf8File(gen.header, gen.body));

    for (bool grouped : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (grouped ? ", S_EntAllp" : ", S_EntAll"));
      TJGdata first;
      ASSERT_TRUE(first.OpenTempFile(dir.file("in.txt")));
      first.S_Init();
      // Sent after S_Init and before the entities, so that they lead the output file. The walks do
      // not send these records themselves, and the second read needs them for its text kind
      // tables.
      for (const std::u16string& h : gen.header) first.SendMem(h);
      if (grouped) {
        first.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
      } else {
        first.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
      }
      first.SaveTempFile(dir.file("out.txt"));

      TJGdata second;
      ASSERT_TRUE(second.OpenTempFile(dir.file("out.txt")));
      EXPECT_TRUE(second.MojiCode);
      EXPECT_EQ(first.Zusun, second.Zusun);
      for (size_t k = 1; k <= 10; ++k) {
        EXPECT_EQ(first.Mojisyu[k].MjsW, second.Mojisyu[k].MjsW);
        EXPECT_EQ(first.Mojisyu[k].MjsC, second.Mojisyu[k].MjsC);
      }
      const Descs expected = Expected(first, grouped);
      const Descs actual = Stored(second);
      // The sizes are asserted first because the loop below indexes both lists with one counter.
      ASSERT_EQ(expected.size(), actual.size());
      for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(expected[k], actual[k]) << "entity " << k;
      // Counts what came back, not what was generated. The two totals make sure the comparison did
      // not pass on nearly empty models.
      entities += static_cast<int>(actual.size());
      if (grouped) {
        for (int32_t k = 0; k < second.EntLineN; ++k)
          polylines = std::max(polylines, second.EntLine[static_cast<size_t>(k)].CrvNo);
      }
    }
  }
  // The generator must really produce a substantial model.
  EXPECT_GT(entities, 5000);
  EXPECT_GT(polylines, 3);
}

// The dialog's job without the dialog: read, recolour to `choice`, save. The answers are
// committed: the ones under e2e come from tz37.exe itself under Wine, the code page 932
// ones from the Windows build of this test, so both builds must write these bytes. The
// output is left in the working folder (the build tree) to compare by hand.
TEST_F(RoundTrip, AnswersAreTheCommittedBytesOnEveryBuild) {
  // The choice is passed to RecolourAll unchanged. The row names pair 10 with colour 101, 12 with
  // 103 and 265 with 356, a step of 91, while both 0 and -1 stand beside colour 2.
  struct Row {
    const char* name;
    const char* input;  // below tests/, or nullptr for no exchange file
    int32_t choice;
    bool interrupted;
    const char* expected;
  };
  const Row rows[] = {
      {"every_code", "data/cp932/every_code.txt", 0, false, "data/cp932/every_code_answer.txt"},
      {"best_fit", "data/cp932/best_fit.txt", 0, false, "data/cp932/best_fit_answer.txt"},
      {"lf", "data/cp932/lf.txt", 3, false, "data/cp932/lf_answer.txt"},
      {"sample_col2", "../samples/ZAR_TEMP.TXT", 0, false, "e2e/expected/sample_col2.txt"},
      {"sample_col101", "../samples/ZAR_TEMP.TXT", 10, false, "e2e/expected/sample_col101.txt"},
      {"sample_col356", "../samples/ZAR_TEMP.TXT", 265, false, "e2e/expected/sample_col356.txt"},
      {"polyline_col103", "e2e/input/polyline_utf8.txt", 12, false,
       "e2e/expected/polyline_col103.txt"},
      {"polyline_col2", "e2e/input/polyline_utf8.txt", -1, false, "e2e/expected/polyline_col2.txt"},
      {"text_cp932_col5", "e2e/input/text_cp932.txt", 5, false, "e2e/expected/text_cp932_col5.txt"},
      {"hrgb_col4", "e2e/input/hrgb_utf8.txt", 4, false, "e2e/expected/hrgb_col4.txt"},
      {"layer3A_interrupted", "e2e/input/layer3A_cp932.txt", 0, true,
       "e2e/expected/layer3A_interrupted.txt"},
      {"no_exchange_file", nullptr, 0, false, "e2e/expected/no_exchange_file.txt"},
  };
  const std::filesystem::path tests = tztest::Utf8Path(TZ_TEST_DATA).parent_path();
  tztest::ScratchDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Input and answer share one file name, so the answer of the row before is still there.
    // Without this the row that has no exchange file would read it as its input.
    std::filesystem::remove(dir.path() / "ZAR_TEMP.TXT");
    if (r.input)
      tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", tztest::ReadBytes(tests / r.input));
    TJGdata jg;
    // The result is not checked, because the row without an exchange file opens one that does not
    // exist and must still produce an answer.
    jg.OpenTempFile(dir.file("ZAR_TEMP.TXT"));
    jg.S_Init();
    // The callback gives the row's fixed reply each time it is called; true is the interrupted
    // case.
    zar::RecolourAll(jg, r.choice, [&](int32_t, int32_t) { return r.interrupted; });
    jg.SaveTempFile(dir.file("ZAR_TEMP.TXT"));
    const std::string answer = tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT");
    // Written before the comparison and without a folder in its name, so it remains in the working
    // folder whether or not the row passes.
    tztest::WriteBytes(std::string("answer_") + r.name + ".txt", answer);
    const std::string expected = tztest::ReadBytes(tests / r.expected);
    // An empty expected file would equal an empty answer, so it counts as a failure by itself.
    EXPECT_FALSE(expected.empty()) << r.expected << " is missing";
    // Compared with == inside EXPECT_TRUE, so a failure prints the short message and not the bytes
    // of both files.
    EXPECT_TRUE(answer == expected) << "differs from " << r.expected << "; see answer_" << r.name
                                    << ".txt in the test's working folder";
  }
}

}  // namespace
