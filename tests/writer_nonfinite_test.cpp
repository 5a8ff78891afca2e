// NaN and infinities: no command line carries one. An entity with such a number is not
// sent and its "z" lines are taken back, as for degenerate geometry; a text size or an
// area with one is not sent either. The builder keeps what the caller gave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "WriterLines.h"
#include <tz37/exchange/ZarGaibu.h>

using tztest::RunCases;
using V = std::vector<std::string>;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WriterNotFinite, EntitiesAreNotSentAndTakeTheirZLinesBack) {
  // Each row sends "z1" and "z2" first; none of them may stay.
  RunCases({
      {"line", [](TJGdata& j) { j.S_Attr(3); j.S_Line(kNaN, 0, 1, 1); j.S_Attr(3); j.S_Line(0, 0, 1, -kInf); }, V{}},
      {"point", [](TJGdata& j) { j.S_Attr(3); j.S_Ten(0, kInf); }, V{}},
      {"mark scale and angle",
       [](TJGdata& j) { j.S_Attr(3); j.S_Mark(0, 0, kNaN, 0, 1); j.S_Attr(3); j.S_Mark(0, 0, 1, kInf, 1); }, V{}},
      {"circle centre and radius",
       [](TJGdata& j) { j.S_Attr(3); j.S_Circle(kInf, 0, 1); j.S_Attr(3); j.S_Circle(0, 0, kInf); }, V{}},
      {"arc angles and ratio",
       [](TJGdata& j) { j.S_Attr(3); j.S_Arc(0, 0, 1, kNaN, 90, 1, 1); j.S_Attr(3); j.S_Arc(0, 0, 1, 0, 90, kNaN, 1);
                        j.S_Attr(3); j.S_Arc(0, 0, 1, 0, 90, 1, -kInf); },
       V{}},
      {"text point and vector",
       [](TJGdata& j) { j.S_Attr(3); j.S_Text(0, kNaN, 0, 1, 0, u"a"); j.S_Attr(3); j.S_Text(1, 0, 0, kNaN, kNaN, u"a"); },
       V{}},
      // Nothing of the three lines goes out, "msg" included.
      {"dimension line and text",
       [](TJGdata& j) { j.S_Attr(3); j.S_Dim(0, 0, kInf, 0, 0, 0, 1, 0, u""); j.S_Attr(3);
                        j.S_Dim(0, 0, 1, 0, kNaN, 0, 1, 0, u"x"); },
       V{}},
      {"solids",
       [](TJGdata& j) { j.S_Attr(3); j.S_Solid2(0, 0, kNaN, 1); j.S_Attr(3); j.S_Solid3(0, 0, 1, 0, 0, kInf);
                        j.S_Attr(3); j.S_Solid4(0, 0, 1, 0, 1, 1, kNaN, 1); },
       V{}},
      // The corner that the reduction keeps is the one that is not finite.
      {"quadrilateral turned triangle", [](TJGdata& j) { j.S_Attr(3); j.S_Solid4(0, 0, 0, 0, kInf, 0, 1, 1); }, V{}},
      {"arc solids",
       [](TJGdata& j) { j.S_Attr(3); j.S_SolidC(0, 0, 1, 1, 1, 0, kNaN, 0); j.S_Attr(3); j.S_SolidD(0, 0, 1, kInf, 1, 0, 90, 0);
                        j.S_Attr(3); j.S_SolidO(0, 0, 2, 1, 1, 0, 90, kNaN); j.S_Attr(3); j.S_SolidG(kInf, 0, 2, 1, 1, 0, 90, 1); },
       V{}},
  });
}

TEST(WriterNotFinite, PolylinesTextSizesAndTheArea) {
  RunCases({
      {"polyline segment skipped inside the frame",
       [](TJGdata& j) { j.S_PLineSet(0, 0, 1, 0); j.S_PLineSet(1, 0, kNaN, 1); j.S_PLineSet(1, 0, 1, 1); j.S_PLine(); },
       V{"pl", "0 0 1 0", "1 0 1 1", "#"}},
      // An unsent size leaves the flag set and the last size remembered.
      {"free text size",
       [](TJGdata& j) { j.S_Mjs(0, kNaN, 2, 0, 1, 0); j.S_Mjs(0, 2.5, 2.5, 0, 1, 0); j.S_Mjs(0, 2.5, kInf, 0, 1, 0);
                        j.S_Mjs(0, 2.5, 2.5, 0, 1, 0); },
       V{"cn0 2.5 2.5 0 1"}},
      {"fixed text kind sends no size", [](TJGdata& j) { j.S_Mjs(3, kNaN, kNaN, kNaN, 1, 0); }, V{"cn3"}},
      {"area", [](TJGdata& j) { j.AreaX2 = kInf; j.S_Area(); j.AreaX2 = 420; j.AreaY2 = kNaN; j.S_Area(); }, V{}},
  });
}

TEST(WriterNotFinite, BuilderKeepsTheValuesAndReEmissionSkipsTheEntity) {
  TJGdata j;
  j.A_Attr(1);
  j.A_Line(kNaN, 0, 1, 1);
  j.A_Circle(0, 0, kInf);
  j.A_Mark(0, 0, kNaN, 0, 1);
  j.A_Ten(2, 3);
  ASSERT_EQ(j.EntN, 4);
  EXPECT_TRUE(std::isnan(j.EntLine[0].x1));
  EXPECT_EQ(j.EntCirc[0].cr, kInf);
  EXPECT_TRUE(std::isnan(j.EntMark[0].bai));
  j.S_Init();
  j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(tztest::SentLines(j), (V{"lg0", "ly0", "lc1", "lt1", "pn1", "z1", "pt 2 3"}));
}

}  // namespace
