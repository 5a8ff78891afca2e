// The rules that the commands, the builder and the reader share, each at its boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "QuadCases.h"
#include "exchange/ZarRules.h"

namespace {

// Runs the shared drawing rules of namespace zar over tables of inputs placed on and just beside
// each boundary, and compares each answer with a value worked out by hand. A test declares a small
// row type, fills an array and loops over it. The EXPECT macros let a loop go on after a mismatch,
// so one run can report several bad rows, mostly with their inputs printed. The tests share no
// state and may run in any order.
TEST(Rules, PointsCoincideOnlyBelowTheTolerance) {
  struct Row {
    double x1, y1, x2, y2;
    bool coincide;
  };
  const Row rows[] = {
      {0, 0, 0, 0, true},          {0, 0, 5e-11, -5e-11, true}, {0, 0, 1e-10, 0, false},
      {0, 0, 0, -1e-10, false},    {5, 5, 5, 5.00000000001, true}, {1, 2, 1, 3, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(zar::Coincide(r.x1, r.y1, r.x2, r.y2), r.coincide)
        << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
  }
}

// Near zero includes the tolerance, with either sign; a radius counts its sign.
TEST(Rules, NearZeroRadiusAndTextDirection) {
  struct Row {
    double v;
    bool nearZero, badRadius;
  };
  // The boundary value 1e-10 counts as near zero, although Coincide no longer accepts that
  // distance. BadRadius also refuses what is clearly negative: -2e-10 is not near zero, yet is a
  // bad radius.
  const Row rows[] = {
      {0, true, true},         {1e-10, true, true},    {-1e-10, true, true},
      {2e-10, false, false},   {-2e-10, false, true},  {-5, false, true},
      {0.5, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(zar::NearZero(r.v), r.nearZero) << r.v;
    EXPECT_EQ(zar::BadRadius(r.v), r.badRadius) << r.v;
  }
  struct Dir {
    double x, y;
    bool none;
  };
  // A direction is missing only when both components are near zero, so one component of -2e-10 is
  // enough to give one.
  const Dir dirs[] = {{0, 0, true}, {1e-10, -1e-10, true}, {0, 1, false}, {-2e-10, 0, false}};
  for (const Dir& d : dirs) EXPECT_EQ(zar::NoDirection(d.x, d.y), d.none) << d.x << "," << d.y;
}

TEST(Rules, RingNeedsBothRadiiTheInnerOneInsideAndARatio) {
  struct Row {
    double r, ri, h;
    bool bad;
  };
  // The third row depends on how the comparison is written. In doubles 1 - (1 - 1e-10) comes out
  // slightly above 1e-10, so testing r - ri against exactly 1e-10 would accept this ring, while
  // testing ri against r - 1e-10 refuses it. The ratio may be negative, as -2 shows, but not near
  // zero.
  const Row rows[] = {
      {1, 0.5, 1, false},    {1, 1, 1, true},       {1, 1 - 1e-10, 1, true},
      {1, 1 - 2e-10, 1, false}, {1, 0, 1, true},    {1, -0.5, 1, true},
      {0, -1, 1, true},      {1, 0.5, 0, true},     {1, 0.5, -1e-10, true},
      {1, 0.5, -2, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(zar::BadRing(r.r, r.ri, r.h), r.bad) << r.r << " " << r.ri << " " << r.h;
}

TEST(Rules, ArcSolidCodes) {
  struct Row {
    int32_t cod;
    bool c, d;
  };
  // The sign matters: 100 passes both checks and -100 neither.
  const Row rows[] = {{0, true, true},  {100, true, true}, {5, true, false}, {-1, true, false},
                      {3, false, false}, {1, false, false}, {-100, false, false}};
  for (const Row& r : rows) {
    EXPECT_EQ(zar::IsSolidCCode(r.cod), r.c) << r.cod;
    EXPECT_EQ(zar::IsSolidECode(r.cod), r.d) << r.cod;
  }
}

TEST(Rules, DimensionLengthRoundsToTheTolerance) {
  struct Row {
    double x1, y1, x2, y2;
    double length;
  };
  // Lengths go to the nearest multiple of 1e-10: 0.4e-10 drops to 0, 0.6e-10 rises to 1e-10.
  const Row rows[] = {
      {0, 0, 3, 4, 5},
      {0, 0, 1, 0, 1},
      {0, 0, 0, 2e-10, 2e-10},
      {0, 0, 0, 0.4e-10, 0},
      {0, 0, 0, 0.6e-10, 1e-10},
      {1, 1, 1, 1 + 1.23456789012e-3, 0.0012345679},
  };
  for (const Row& r : rows) {
    // The margin absorbs binary representation error but is far below the rounding step, so an
    // unrounded 0.00123456789012 would still fail against 0.0012345679.
    EXPECT_NEAR(zar::DimLength(r.x1, r.y1, r.x2, r.y2), r.length, 1e-15)
        << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
  }
}

TEST(Rules, QuadrilateralReduction) {
  for (const tztest::QuadCase& r : tztest::kQuadCases) {
    const zar::QuadReduction q = zar::ReduceQuad(r.x, r.y);
    EXPECT_EQ(q.corners, r.corners) << r.what;
    EXPECT_EQ(zar::Sendable<zar::EntKind::Solid4>(r.x[0], r.y[0], r.x[1], r.y[1], r.x[2], r.y[2],
                                                  r.x[3], r.y[3]),
              r.sent)
        << r.what;
    // The reduced corners are compared only for a triangle. The test uses the computed count, so a
    // row that wrongly yields another count reports just that mismatch.
    if (q.corners != 3) continue;
    EXPECT_EQ(q.a, r.a) << r.what;
    EXPECT_EQ(q.b, r.b) << r.what;
    EXPECT_EQ(q.c, r.c) << r.what;
  }
}

// Integer ranges with the value each one falls back to.
TEST(Rules, RangesAndFallbacks) {
  struct Row {
    const char* rule;
    int32_t (*apply)(int32_t);
    int32_t in, out;
  };
  // The yes/no rules become 1 or 0 to fit the table's function pointer. These lambdas must stay
  // without captures, or they no longer convert to it.
  const auto layer = [](int32_t v) { return zar::IsLayerNo(v) ? 1 : 0; };
  const auto fixedKind = [](int32_t v) { return zar::IsFixedTextKind(v) ? 1 : 0; };
  const auto kind = [](int32_t v) { return zar::IsTextKind(v) ? 1 : 0; };
  const auto width = [](int32_t v) { return zar::Width(v, 7); };
  // Out of range gives 0 for most rules but -3 for a mark code, and a width of -1 takes the
  // current width, here 7. In AttrBits, 16 displaces 8: 63 loses 32, then 8, leaving 23, while 8
  // alone stays.
  const Row rows[] = {
      {"layer", layer, 0, 1},           {"layer", layer, 15, 1},
      {"layer", layer, -1, 0},          {"layer", layer, 16, 0},
      {"mark code", zar::MarkCode, -7, -7}, {"mark code", zar::MarkCode, 11, 11},
      {"mark code", zar::MarkCode, -8, -3}, {"mark code", zar::MarkCode, 12, -3},
      {"text no", zar::TextNo, 9, 9},   {"text no", zar::TextNo, 10, 0},
      {"text no", zar::TextNo, -1, 0},  {"fixed text kind", fixedKind, 1, 1},
      {"fixed text kind", fixedKind, 10, 1}, {"fixed text kind", fixedKind, 0, 0},
      {"fixed text kind", fixedKind, 11, 0}, {"text kind", kind, 0, 1},
      {"text kind", kind, 10, 1},       {"text kind", kind, -1, 0},
      {"text kind", kind, 11, 0},       {"cc", zar::Mbs, 0, 0},
      {"cc", zar::Mbs, 8, 8},           {"cc", zar::Mbs, 9, 0},
      {"cc", zar::Mbs, -1, 0},          {"width", width, -1, 7},
      {"width", width, 0, 0},           {"width", width, 30000, 30000},
      {"width", width, 30001, 0},       {"width", width, -2, 0},
      {"solid colour", zar::SolidColour, 0xFFFFFF, 0xFFFFFF},
      {"solid colour", zar::SolidColour, 0x1000000, 0},
      {"solid colour", zar::SolidColour, -1, 0},
      {"attribute bits", zar::AttrBits, 31, 23}, {"attribute bits", zar::AttrBits, 24, 16},
      {"attribute bits", zar::AttrBits, 8, 8},   {"attribute bits", zar::AttrBits, 63, 23},
      {"attribute bits", zar::AttrBits, 7, 7},   {"attribute bits", zar::AttrBits, 32, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.apply(r.in), r.out) << r.rule << " of " << r.in;
  // The current width is range-checked too, so -1 cannot bring in 40000.
  EXPECT_EQ(zar::Width(-1, 40000), 0) << "a current width out of range";
}

TEST(Rules, MarkScaleSolidRgbAndFont) {
  struct Scale {
    double in, out;
  };
  // Only a scale near zero becomes 1; a negative one such as -0.5 is kept.
  for (const Scale& s : {Scale{0, 1}, Scale{-1e-10, 1}, Scale{2e-10, 2e-10}, Scale{-0.5, -0.5}})
    EXPECT_EQ(zar::MarkScale(s.in), s.out) << s.in;

  struct Rgb {
    int32_t r, g, b, packed;
  };
  // Red is the lowest byte. A component outside 0 to 255 counts as 0 and is not clamped: {256, 1,
  // 1} gives 0 + 256 + 65536 = 65792.
  const Rgb rgbs[] = {{255, 0, 0, 255},     {0, 255, 0, 65280},   {0, 0, 255, 16711680},
                      {256, 1, 1, 65792},   {-1, 1, 300, 256},    {255, 255, 255, 0xFFFFFF}};
  for (const Rgb& c : rgbs)
    EXPECT_EQ(zar::SolidRGB(c.r, c.g, c.b), c.packed) << c.r << "," << c.g << "," << c.b;

  const std::u16string current = u"<ＭＳ 明朝>";
  struct FontRow {
    std::u16string given, used;
  };
  // The match with "<>" is exact and nothing is trimmed, so "<> " with its trailing space is used
  // as given.
  const FontRow fonts[] = {
      {u"", current}, {u"<>", current}, {u"<F>", u"<F>"}, {u" ", u" "}, {u"<> ", u"<> "}};
  for (const FontRow& f : fonts) EXPECT_EQ(zar::Font(f.given, current), f.used);
}

}  // namespace
