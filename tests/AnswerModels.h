/*
 * Draws random entities from a seeded engine and adds them to a TJGdata through its A_ methods.
 * Build sets the model-wide fields first, then runs One for each entity, which sets a style, draws
 * attributes and a position, and picks the kind. The helpers share one engine, so adding, removing
 * or reordering a draw shifts the values drawn after it.
 */
#pragma once
// Generated models of every kind, built through the builder: valid attributes, sendable
// geometry, texts in both encodings' reach.
#include <cstdint>
#include <random>
#include <string>

#include <tz37/exchange/ZarGaibu.h>

namespace tztest {


class ModelGen {
 public:
  ModelGen(uint32_t seed, bool cp932) : rng_(seed), cp932_(cp932) {}

  // The entities argument counts calls of One, not records: a polyline alone makes one to five
  // A_Line calls.
  void Build(TJGdata& j, int entities) {
    j.MojiCode = !cp932_;
    j.WidF = Pick(0, 2) != 0;
    j.Zusun = Pick(0, 3) == 0;
    j.CurLGrp = Pick(0, 15);
    j.CurLay = Pick(0, 15);
    // Fills slots 1 to 10, the same range that Style draws from; slot 0 is left as it was.
    for (size_t k = 1; k <= 10; ++k) {
      j.Mojisyu[k] = {Pick(1, 40) * 0.25, Pick(1, 40) * 0.25, Pick(0, 8) * 0.125, Pick(1, 9)};
    }
    for (int i = 0; i < entities; ++i) One(j);
  }

 private:
  int32_t Pick(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
  }
  // Values of every magnitude that FloatStr writes, most of them not exactly written.
  double Num() {
    // Draws 4 and 5 both reach the default, so a third of the values are multiples of 0.25, which
    // binary holds exactly.
    switch (Pick(0, 5)) {
      case 0:
        return Pick(-100000, 100000) * 0.001;
      case 1:
        return Pick(1, 9) * 1e-5;
      case 2:
        // At 9e14 neighbouring doubles lie 0.125 apart, so the added half survives.
        return Pick(-9, 9) * 1e14 + 0.5;
      case 3:
        return std::uniform_real_distribution<double>(-1e4, 1e4)(rng_);
      default:
        return Pick(-400, 400) * 0.25;
    }
  }
  // Runs from about 0.83 to 2000.33; the added third has no finite decimal form.
  double Pos() { return Pick(1, 4000) * 0.5 + 1.0 / 3.0; }
  TZarEntAttr Att() {
    TZarEntAttr a;
    a.LGrp = Pick(0, 15);
    a.Lay = Pick(0, 15);
    // Colour 10 falls in neither range, as only SolidAtt hands it out.
    a.Col = Pick(0, 1) ? Pick(1, 9) : Pick(101, 356);
    static const int32_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 19, 31, 35, 39};
    // The upper bound must stay the last index of kTypes, which has 15 entries.
    a.Ltp = kTypes[Pick(0, 14)];
    a.Wid = Pick(0, 3) == 0 ? Pick(0, 100) : 1;
    a.Attr = Pick(0, 2) == 0 ? Pick(0, 31) : 0;
    return a;
  }
  std::u16string Text() {
    // Code page 932 holds every character of the first list.
    static const char16_t* const kAny[] = {u"平面図", u" 先頭と末尾 ", u"ｱｲｳｴｵ", u"a\"b\"",
                                           u"x = y", u"A", u"全角　空白", u"1F 事務所"};
    static const char16_t* const kUtf8[] = {u"𠮷野家", u"é ü", u"한국"};
    // With cp932_ set the test stops before Pick, so one seed gives different draws for the two
    // encodings.
    if (!cp932_ && Pick(0, 4) == 0) return kUtf8[Pick(0, 2)];
    return kAny[Pick(0, 7)];
  }
  void Style(TJGdata& j) {
    if (Pick(0, 1)) {
      j.A_Mjs(Pick(1, 10), 0, 0, 0, 0, 0);
    } else {
      j.A_Mjs(0, Pick(1, 20) * 0.5, Pick(1, 20) * 0.5, Pick(0, 4) * 0.25, Pick(1, 9), 0);
    }
    j.A_Mbs(Pick(0, 8));
    static const char16_t* const kFonts[] = {u"<ＭＳ 明朝>", u"<ＭＳ ゴシック>", u"Arial Narrow"};
    j.A_Font(kFonts[Pick(0, 2)]);
    j.A_SCol(Pick(0, 0xFFFFFF));
  }
  // A solid takes its own colour value (10) now and then.
  TZarEntAttr SolidAtt() {
    TZarEntAttr a = Att();
    if (Pick(0, 2) == 0) a.Col = 10;
    return a;
  }
  void One(TJGdata& j) {
    Style(j);
    const TZarEntAttr a = Att();
    const TZarEntAttr sa = SolidAtt();
    const double x = Pos(), y = Pos();
    // Draws 14 and 15 have no case of their own and make polylines, two chances in sixteen.
    switch (Pick(0, 15)) {
      case 0:
        j.A_Line(a, x, y, Num(), Num());
        break;
      case 1:
        j.A_Circle(a, x, y, Pick(1, 50) * 0.5);
        break;
      case 2:
        j.A_Arc(a, x, y, Pick(1, 50) * 0.5, Num(), Num(), Pick(1, 8) * 0.25, Num());
        break;
      case 3:
        j.A_Text(a, Pick(0, 9), x, y, Pick(1, 5), Pick(-2, 2), Text());
        break;
      case 4:
        j.A_Ten(a, x, y);
        break;
      case 5:
        j.A_Mark(a, x, y, Pick(1, 4) * 0.5, Num(), Pick(-7, 11));
        break;
      case 6:
        j.A_Dim(a, x, y, x + Pick(1, 100), y + Pick(0, 3), x, y + 2, 1, 0,
                Pick(0, 2) ? Text() : u"");
        break;
      case 7:
        j.A_Solid2(sa, x, y, x + Pick(1, 9), y - Pick(1, 9));
        break;
      case 8:
        j.A_Solid3(sa, x, y, x + Pick(1, 9), y, x, y + Pick(1, 9));
        break;
      case 9:
        // Every two corners differ by at least 1 in x or y, so none coincide.
        j.A_Solid4(sa, x, y, x + Pick(1, 9), y, x + Pick(1, 9), y + Pick(1, 9), x, y + 1);
        break;
      case 10: {
        static const int32_t kCodes[] = {0, 5, 100, -1};
        j.A_SolidC(sa, x, y, Pick(1, 20), Pick(1, 4) * 0.5, Num(), Num(), Num(), kCodes[Pick(0, 3)]);
        break;
      }
      case 11:
        j.A_SolidD(sa, x, y, Pick(1, 20), Pick(1, 4) * 0.5, Num(), Num(), Num(), Pick(0, 1) * 100);
        break;
      case 12:
      case 13: {
        const double r = Pick(2, 20);
        if (Pick(0, 1))
          j.A_SolidO(sa, x, y, r, 1, Num(), Num(), Num(), r / 2);
        else
          j.A_SolidG(sa, x, y, r, 0.5, Num(), Num(), Num(), r / 3);
        break;
      }
      default: {
        // A polyline, its segments each with their own pen.
        j.A_PLineStart();
        double px = x, py = y;
        for (int k = Pick(1, 5); k > 0; --k) {
          // Since x grows by at least 1 each time, no segment has zero length even when the y step
          // is 0.
          const double nx = px + Pick(1, 9), ny = py - Pick(-9, 9);
          j.A_Line(Pick(0, 2) ? a : Att(), px, py, nx, ny);
          px = nx, py = ny;
        }
        j.A_PLineEnd();
        break;
      }
    }
  }

  std::mt19937 rng_;
  bool cp932_;
};

}  // namespace tztest
