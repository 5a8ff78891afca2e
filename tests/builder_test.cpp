// Entity builder: setters with their fall-backs, the colour table, the adders' rejection
// and normalisation rules, and the attribute-block overloads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "QuadCases.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

// Fields are set by name, so the argument order here (IPNo, LGrp, Lay, Col, Ltp, Wid, Attr) is
// what the expected blocks below depend on, not the order of members in the struct.
TZarEntAttr Attr(int32_t ipno, int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid,
                 int32_t attr) {
  TZarEntAttr a;
  a.IPNo = ipno;
  a.LGrp = lgrp;
  a.Lay = lay;
  a.Col = col;
  a.Ltp = ltp;
  a.Wid = wid;
  a.Attr = attr;
  return a;
}

// Writes the seven fields as labelled decimal text. Two blocks give the same string only when all
// seven agree, so comparing strings compares the blocks and a failure shows both in full. A field
// that is not written here is not compared by any test that uses EXPECT_ATTR_EQ.
std::string Show(const TZarEntAttr& a) {
  return "{IPNo " + std::to_string(a.IPNo) + ", LGrp " + std::to_string(a.LGrp) + ", Lay " +
         std::to_string(a.Lay) + ", Col " + std::to_string(a.Col) + ", Ltp " +
         std::to_string(a.Ltp) + ", Wid " + std::to_string(a.Wid) + ", Attr " +
         std::to_string(a.Attr) + "}";
}

// A macro rather than a function, so that a failure is reported at the calling line and the caller
// can still stream a message with <<.
#define EXPECT_ATTR_EQ(expected, actual) EXPECT_EQ(Show(expected), Show(actual))

// --- Setters -------------------------------------------------------------------------------

TEST(BuilderSetters, IntegerFallbacks) {
  // One row is one setter call on a new builder. The field function picks which working value to
  // read back, so a single loop can serve setters that write different values.
  struct Row {
    const char* call;
    std::function<void(TJGdata&)> act;
    std::function<int32_t(TJGdataProbe&)> field;
    int32_t expected;
  };
  auto wid = [](TJGdataProbe& p) { return p.w_Wid(); };
  auto mbs = [](TJGdataProbe& p) { return p.w_Mbs(); };
  auto attr = [](TJGdataProbe& p) { return p.w_Attr(); };
  auto ltp = [](TJGdataProbe& p) { return p.w_Ltp(); };
  // The attribute rows fit one rule: keep the bits worth 16, 8, 4, 2 and 1, then drop 8 when 16 is
  // also set. So 24 gives 16, 63 gives 31 and then 23, and 32 gives 0, while 15 keeps its 8
  // because 16 is absent. -1 has every bit set and also ends at 23. For widths 30000 is the last
  // value kept, and 30001 becomes 0 instead of being cut back to 30000.
  const Row rows[] = {
      {"A_Wid(-1), CurWid 7",
       [](TJGdata& j) {
         // -1 asks for the current width. CurWid has to be set before the call, because the setter
         // reads it at that moment.
         j.CurWid = 7;
         j.A_Wid(-1);
       },
       wid, 7},
      {"A_Wid(-1), CurWid 40000",
       [](TJGdata& j) {
         // The current width passes the same range check as an argument: 40000 is above 30000, so
         // the result is 0 and not 40000.
         j.CurWid = 40000;
         j.A_Wid(-1);
       },
       wid, 0},
      {"A_Wid(-1), CurWid -5",
       [](TJGdata& j) {
         j.CurWid = -5;
         j.A_Wid(-1);
       },
       wid, 0},
      {"A_Wid(30000)", [](TJGdata& j) { j.A_Wid(30000); }, wid, 30000},
      {"A_Wid(30001)", [](TJGdata& j) { j.A_Wid(30001); }, wid, 0},
      {"A_Wid(-2)",
       [](TJGdata& j) {
         // CurWid is 7 here only so that a wrong fall-back would show. The expected 0 proves that
         // -2 counts as out of range and that not every negative value means "current".
         j.CurWid = 7;
         j.A_Wid(-2);
       },
       wid, 0},
      {"A_Mbs(8)", [](TJGdata& j) { j.A_Mbs(8); }, mbs, 8},
      {"A_Mbs(9)", [](TJGdata& j) { j.A_Mbs(9); }, mbs, 0},
      {"A_Mbs(-1)", [](TJGdata& j) { j.A_Mbs(-1); }, mbs, 0},
      {"A_Attr(24)", [](TJGdata& j) { j.A_Attr(24); }, attr, 16},
      {"A_Attr(8)", [](TJGdata& j) { j.A_Attr(8); }, attr, 8},
      {"A_Attr(63)", [](TJGdata& j) { j.A_Attr(63); }, attr, 23},
      {"A_Attr(15)", [](TJGdata& j) { j.A_Attr(15); }, attr, 15},
      {"A_Attr(32)", [](TJGdata& j) { j.A_Attr(32); }, attr, 0},
      {"A_Attr(-1)", [](TJGdata& j) { j.A_Attr(-1); }, attr, 23},
      {"A_Ltp(15, 1)", [](TJGdata& j) { j.A_Ltp(15, 1); }, ltp, 16},
      {"A_Ltp(0, 1), CurLtp 4",
       [](TJGdata& j) {
         // With mode 1 the number 0 stands for the current line type. The other mode 1 row turns
         // 15 into 16, while mode 0 stores 15 as given.
         j.CurLtp = 4;
         j.A_Ltp(0, 1);
       },
       ltp, 4},
      {"A_Ltp(15, 0)", [](TJGdata& j) { j.A_Ltp(15, 0); }, ltp, 15},
      {"A_LGrp(99) unchecked", [](TJGdata& j) { j.A_LGrp(99); },
       [](TJGdataProbe& p) { return p.w_LGrp(); }, 99},
      {"A_Lay(-4) unchecked", [](TJGdata& j) { j.A_Lay(-4); },
       [](TJGdataProbe& p) { return p.w_Lay(); }, -4},
  };
  for (const Row& r : rows) {
    TJGdata j;
    // The probe is made before the call but read after it. It works on the builder itself and not
    // on a copy, so it sees what the setter wrote.
    TJGdataProbe p{j};
    r.act(j);
    EXPECT_EQ(r.expected, r.field(p)) << r.call;
  }
}

TEST(BuilderSetters, ColoursAndTheirRgbOutput) {
  struct Row {
    const char* call;
    std::function<void(TJGdata&)> act;
    bool point;  // w_PtCol rather than w_Col
    int32_t col, rgb;
  };
  // In the mode 1 rows, numbers from 11 move up by 91: 11 becomes 102 and 25 becomes 116. 0 takes
  // CurCol. Mode 0 stores the number unchanged, so 11 stays 11, and because the table has no
  // colour 11 its RGB output is 0. The same red, 255, is reached by mapping 11 in mode 1 or by
  // giving 102 in mode 0.
  const Row rows[] = {
      {"A_Col(0, 1), CurCol 5", [](TJGdata& j) { j.A_Col(0, 1); }, false, 5, MakeRGB(192, 0, 192)},
      {"A_Col(11, 1)", [](TJGdata& j) { j.A_Col(11, 1); }, false, 102, 255},
      {"A_Col(11, 0)", [](TJGdata& j) { j.A_Col(11, 0); }, false, 11, 0},
      {"A_Col(6, 2)", [](TJGdata& j) { j.A_Col(6, 2); }, false, 6, MakeRGB(0, 0, 255)},
      {"A_PCol(0, 1), CurCol 5", [](TJGdata& j) { j.A_PCol(0, 1); }, true, 5, MakeRGB(192, 0, 192)},
      {"A_PCol(25, 1)", [](TJGdata& j) { j.A_PCol(25, 1); }, true, 116, MakeRGB(128, 128, 128)},
      {"A_PCol(102, 0)", [](TJGdata& j) { j.A_PCol(102, 0); }, true, 102, 255},
  };
  for (const Row& r : rows) {
    TJGdata j;
    TJGdataProbe p{j};
    // Set for every row, not just those that use it, so a setter that fell back to the current
    // colour without being asked would store 5 and fail.
    j.CurCol = 5;
    r.act(j);
    EXPECT_EQ(r.col, r.point ? p.w_PtCol() : p.w_Col()) << r.call;
    // Line colour and point colour both start at 1 in a new builder. The one that was not set must
    // still be 1, which shows that A_Col and A_PCol do not write each other's value.
    EXPECT_EQ(1, r.point ? p.w_Col() : p.w_PtCol()) << r.call << ": other colour";
    // Both setters report through the same aCol, so it holds the RGB of whichever call came last.
    EXPECT_EQ(r.rgb, j.aCol) << r.call;
  }
}

TEST(BuilderSetters, SolidColourKeepsThePackedValueInBothFields) {
  struct Row {
    const char* call;
    std::function<void(TJGdata&)> act;
    int32_t expected;
  };
  // A packed colour is r + g * 256 + b * 65536. A_SCol checks the whole value, so anything outside
  // 0 to 0xFFFFFF becomes 0. A_SColRGB checks each part by itself: (-1, 128, 1) loses only its red
  // and gives 32768 + 65536 = 98304. A_SCol does no table lookup: 5 stays 5, where colour number 5
  // would be 192 + 192 * 65536 = 12583104.
  const Row rows[] = {
      {"A_SCol(255)", [](TJGdata& j) { j.A_SCol(255); }, 255},
      {"A_SCol(0xFFFFFF)", [](TJGdata& j) { j.A_SCol(0xFFFFFF); }, 0xFFFFFF},
      {"A_SCol(0x1000000)", [](TJGdata& j) { j.A_SCol(0x1000000); }, 0},
      {"A_SCol(-1)", [](TJGdata& j) { j.A_SCol(-1); }, 0},
      {"A_SCol(5), a colour number would give another value", [](TJGdata& j) { j.A_SCol(5); }, 5},
      {"A_SColRGB(255, 0, 0)", [](TJGdata& j) { j.A_SColRGB(255, 0, 0); }, 255},
      {"A_SColRGB(1, 2, 3)", [](TJGdata& j) { j.A_SColRGB(1, 2, 3); }, 1 + 2 * 256 + 3 * 65536},
      {"A_SColRGB(0, 0, 300)", [](TJGdata& j) { j.A_SColRGB(0, 0, 300); }, 0},
      {"A_SColRGB(-1, 128, 1)", [](TJGdata& j) { j.A_SColRGB(-1, 128, 1); }, 128 * 256 + 65536},
      {"A_SColRGB(256, 255, 0)", [](TJGdata& j) { j.A_SColRGB(256, 255, 0); }, 255 * 256},
  };
  for (const Row& r : rows) {
    TJGdata j;
    TJGdataProbe p{j};
    // 77 is the expected result of no row, so the rows that expect 0 prove that the setter really
    // wrote 0 and did not just leave the field as it was.
    j.aSCol = 77;
    r.act(j);
    EXPECT_EQ(r.expected, p.w_SlCol()) << r.call;
    EXPECT_EQ(r.expected, j.aSCol) << r.call;
  }
}

TEST(BuilderSetters, TextKindFallsBackToCurrentOnlyOutsideRange) {
  // The members that begin with e are the expected working values. curMjs is the current kind,
  // used when mjs lies outside 0 to 10.
  struct Row {
    const char* call;
    int32_t curMjs;
    int32_t mjs;
    int32_t col, mode;
    int32_t eMjs;
    double eW, eH, eD;
    int32_t eCol;
  };
  // Current free size: 7, 8, 0.5, colour 4. Arguments: 1.5, 2.5, 0.25.
  const Row rows[] = {
      {"kind 3 keeps the sizes given", 1, 3, 6, 0, 3, 1.5, 2.5, 0.25, 6},
      {"kind 0", 1, 0, 6, 0, 0, 1.5, 2.5, 0.25, 6},
      {"kind 10", 1, 10, 6, 0, 10, 1.5, 2.5, 0.25, 6},
      {"kind 11, CurMjs 0: current free size", 0, 11, 6, 0, 0, 7, 8, 0.5, 4},
      {"kind -1, CurMjs 0: current free size", 0, -1, 6, 0, 0, 7, 8, 0.5, 4},
      {"kind 11, CurMjs 5: sizes given", 5, 11, 6, 0, 5, 1.5, 2.5, 0.25, 6},
      {"mode 1 maps the colour", 1, 2, 11, 1, 2, 1.5, 2.5, 0.25, 102},
      {"mode 1, CurMjs 0 fall-back wins over the mapped colour", 0, 11, 11, 1, 0, 7, 8, 0.5, 4},
  };
  // Two steps decide the result. A kind outside 0 to 10 is first replaced by CurMjs; only if that
  // replacement is 0 do the current free size and colour displace the arguments. So kind 11 with
  // CurMjs 5 stores kind 5 with width 1.5, kind 11 with CurMjs 0 stores kind 0 with width 7, and
  // kind 0 asked for directly keeps width 1.5.
  for (const Row& r : rows) {
    TJGdata j;
    TJGdataProbe p{j};
    j.CurMjs = r.curMjs;
    j.CurMjsW = 7;
    j.CurMjsH = 8;
    j.CurMjsD = 0.5;
    j.CurMjsC = 4;
    j.A_Mjs(r.mjs, 1.5, 2.5, 0.25, r.col, r.mode);
    EXPECT_EQ(r.eMjs, p.w_Mjs()) << r.call;
    EXPECT_EQ(r.eW, p.w_MjsW()) << r.call;
    EXPECT_EQ(r.eH, p.w_MjsH()) << r.call;
    EXPECT_EQ(r.eD, p.w_MjsD()) << r.call;
    EXPECT_EQ(r.eCol, p.w_MjsC()) << r.call;
    // aCol must match the colour finally stored, not the one passed in. In the last row 11 maps to
    // 102, but the fall-back stores 4, so the expected RGB is 192 + 192 * 256 = 49344. The lookup
    // runs on a second builder so that it cannot disturb the one under test.
    TJGdata ref;
    EXPECT_EQ(TJGdataProbe{ref}.GetColRGB(r.eCol), j.aCol) << r.call;
  }
}

TEST(BuilderSetters, FontFallsBackToCurrentForEmptyOrAngleBrackets) {
  // Only the empty string and exactly "<>" take the current font. A single space and "<> " with a
  // trailing space are stored as they are, which shows that the name is not trimmed before the
  // comparison.
  const struct {
    std::u16string in, expected;
  } rows[] = {{u"", u"<cur>"},
              {u"<>", u"<cur>"},
              {u"<ＭＳ 明朝>", u"<ＭＳ 明朝>"},
              {u" ", u" "},
              {u"<> ", u"<> "}};
  for (const auto& r : rows) {
    TJGdata j;
    TJGdataProbe p{j};
    j.CurFont = u"<cur>";
    j.A_Font(r.in);
    EXPECT_TRUE(p.w_Font() == r.expected);
  }
}

TEST(BuilderSetters, NeverTouchTheSendFlagsButShareTheWorkingValues) {
  // Both starting values are needed: a setter that writes true would go unnoticed with flags that
  // are already true, and one that writes false with flags that are already false.
  for (bool flag : {false, true}) {
    TJGdata j;
    TJGdataProbe p{j};
    // The accessors return references into the builder, so these pointers both preset the flags
    // and watch them. They stay valid as long as j lives.
    bool* flags[] = {&p.w_FlgLGrp(), &p.w_FlgLay(), &p.w_FlgCol(),  &p.w_FlgLtp(),  &p.w_FlgWid(),
                     &p.w_FlgMjs(),  &p.w_FlgMbs(), &p.w_FlgFont(), &p.w_FlgPCol(), &p.w_FlgSCol()};
    for (bool* f : flags) *f = flag;
    j.A_LGrp(3);
    j.A_Lay(4);
    j.A_Col(5, 0);
    j.A_Ltp(6, 0);
    j.A_Wid(7);
    j.A_Mjs(0, 1, 1, 0, 2, 0);
    j.A_Mbs(3);
    j.A_Font(u"<f>");
    j.A_PCol(8, 0);
    j.A_SCol(9);
    j.A_SColRGB(1, 1, 1);
    j.A_Attr(1);
    for (bool* f : flags) EXPECT_EQ(flag, *f);
  }
  // A setter changes what the attribute command takes as already sent.
  TJGdata j;
  // S_Init and S_Col(1, 0) put the builder in a known state with colour 1 sent. t_MemN is read
  // after that, so only what the last S_Col adds could change it.
  j.S_Init();
  j.S_Col(1, 0);
  const int32_t sent = j.t_MemN;
  // A_Col and S_Col share the working colour. After this call it is already 5, so S_Col(5, 0) sees
  // no change and emits nothing, although 5 was never sent. Code that mixes the two families on
  // one builder must allow for this.
  j.A_Col(5, 0);
  j.S_Col(5, 0);
  EXPECT_EQ(sent, j.t_MemN);
}

TEST(BuilderColRGB, TableAndZeroForEveryOtherNumber) {
  TJGdata j;
  TJGdataProbe p{j};
  // Colours 2, 101 and 108 are black and also give 0, so a result of 0 alone does not tell a
  // caller whether the number is in the table.
  const struct {
    int32_t n, r, g, b;
  } table[] = {
      {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
      {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
      {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
      {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
      {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
      {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
      {116, 128, 128, 128},
  };
  // Red sits in the lowest byte. Colour 110, for example, is 192 + 128 * 256 + 64 * 65536 =
  // 4227264.
  for (const auto& t : table) EXPECT_EQ(t.r + t.g * 256 + t.b * 65536, p.GetColRGB(t.n)) << t.n;
  // Covers the gap between 9 and 101, the first number after 116, negative numbers and both ends
  // of the integer range. Each must give 0 and not read outside the table.
  for (int32_t n : {0, 10, 11, 50, 100, 117, 200, 356, 357, -1, -101, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(0, p.GetColRGB(n)) << n;
  }
}

// --- Adders --------------------------------------------------------------------------------

// Total of all entity counts, to see that a rejected call adds nowhere.
int32_t AllCounts(const TJGdata& j) {
  // Sums all fifteen lists, including blocks, which no adder here fills. A new entity list must
  // join this sum, or a rejected call that adds to it would pass unseen.
  return j.EntLineN + j.EntCircN + j.EntArcN + j.EntTextN + j.EntPntN + j.EntMarkN + j.EntDimN +
         j.EntBlkN + j.EntSld2N + j.EntSld3N + j.EntSld4N + j.EntSldCN + j.EntSldEN + j.EntSldON +
         j.EntSldGN;
}

TEST(BuilderAdders, RejectionRules) {
  using enum zar::EntKind;
  // Each row runs on its own builder. An empty kind means the call must leave no trace; otherwise
  // the kind names the one record it must add, which need not match the adder's name: A_SolidD
  // adds a SolidE.
  struct Row {
    const char* call;
    std::function<void(TJGdata&)> add;
    std::optional<zar::EntKind> kind;  // none: nothing is added
  };
  // Space, full-width space, tab and control character 1 all count as blank, while a no-break
  // space does not, as a row below shows. Two rows capture this string by reference, so it has to
  // be declared before the table and outlive it.
  const std::u16string blank = u" \u3000\t\x01 ";
  // The limit of 1e-10 does not fall on the same side everywhere. A line is kept when either
  // difference reaches exactly 1e-10, but a circle or arc radius, a text vector and the height of
  // an arc solid must exceed it. The inner radius of a ring must lie clearly between 0 and the
  // outer one: with r = 1, 1 - 1e-9 is kept and 1 - 1e-10 is not. The accepted codes differ too:
  // A_SolidC takes 0, 5, 100 and -1, A_SolidD only 0 and 100 of these.
  const Row rows[] = {
      {"line 5e-11 both ways", [](TJGdata& j) { j.A_Line(0, 0, 5e-11, 5e-11); }, {}},
      {"line dx exactly 1e-10", [](TJGdata& j) { j.A_Line(0, 0, 1e-10, 0); }, Line},
      {"line dy only", [](TJGdata& j) { j.A_Line(3, 3, 3, 4); }, Line},
      {"circle r 1e-10", [](TJGdata& j) { j.A_Circle(0, 0, 1e-10); }, {}},
      {"circle r -5", [](TJGdata& j) { j.A_Circle(0, 0, -5); }, {}},
      {"circle r 2e-10", [](TJGdata& j) { j.A_Circle(0, 0, 2e-10); }, Circle},
      {"arc r 1e-10", [](TJGdata& j) { j.A_Arc(0, 0, 1e-10, 0, 90, 1, 0); }, {}},
      {"arc r -1", [](TJGdata& j) { j.A_Arc(0, 0, -1, 0, 90, 1, 0); }, {}},
      {"arc ah 0 is not rejected", [](TJGdata& j) { j.A_Arc(0, 0, 1, 0, 90, 0, 0); }, Arc},
      {"text blank", [&](TJGdata& j) { j.A_Text(0, 0, 0, 1, 0, blank); }, {}},
      {"text empty", [](TJGdata& j) { j.A_Text(0, 0, 0, 1, 0, u""); }, {}},
      {"text vector 0, 0", [](TJGdata& j) { j.A_Text(0, 0, 0, 0, 0, u"a"); }, {}},
      {"text vector 1e-10, -1e-10", [](TJGdata& j) { j.A_Text(0, 0, 0, 1e-10, -1e-10, u"a"); }, {}},
      {"text vector 0, 2e-10", [](TJGdata& j) { j.A_Text(0, 0, 0, 0, 2e-10, u"a"); }, Text},
      {"text NBSP is not blank", [](TJGdata& j) { j.A_Text(0, 0, 0, 1, 0, u"\u00a0"); }, Text},
      {"point never", [](TJGdata& j) { j.A_Ten(0, 0); }, Point},
      {"mark never", [](TJGdata& j) { j.A_Mark(0, 0, 0, 0, 99); }, Mark},
      {"dim line coincides", [](TJGdata& j) { j.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"x"); }, {}},
      {"dim text vector zero", [](TJGdata& j) { j.A_Dim(0, 0, 1, 0, 0, 0, 1e-10, 0, u"x"); }, {}},
      {"dim blank text is replaced", [&](TJGdata& j) { j.A_Dim(0, 0, 1, 0, 0, 0, 0, 1, blank); },
       Dim},
      {"solid2 coincide", [](TJGdata& j) { j.A_Solid2(0, 0, 9e-11, 0); }, {}},
      {"solid2", [](TJGdata& j) { j.A_Solid2(0, 0, 1, 0); }, Solid2},
      {"solid3 1=2", [](TJGdata& j) { j.A_Solid3(0, 0, 0, 0, 1, 1); }, {}},
      {"solid3 2=3", [](TJGdata& j) { j.A_Solid3(0, 0, 1, 1, 1, 1); }, {}},
      {"solid3 3=1", [](TJGdata& j) { j.A_Solid3(0, 0, 1, 1, 0, 0); }, {}},
      {"solid3 collinear", [](TJGdata& j) { j.A_Solid3(0, 0, 1, 1, 2, 2); }, Solid3},
      {"solidC cod 0", [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 90, 0); }, SolidC},
      {"solidC cod 5", [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 90, 5); }, SolidC},
      {"solidC cod 100", [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 90, 100); }, SolidC},
      {"solidC cod -1", [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 90, -1); }, SolidC},
      {"solidC cod 3", [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 90, 3); }, {}},
      {"solidC ah 1e-10", [](TJGdata& j) { j.A_SolidC(0, 0, 1, -1e-10, 0, 0, 90, 0); }, {}},
      {"solidC r 0", [](TJGdata& j) { j.A_SolidC(0, 0, 0, 1, 0, 0, 90, 0); }, {}},
      {"solidD cod 0", [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 90, 0); }, SolidE},
      {"solidD cod 100", [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 90, 100); }, SolidE},
      {"solidD cod 5", [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 90, 5); }, {}},
      {"solidD cod -1", [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 90, -1); }, {}},
      {"solidD ah 0", [](TJGdata& j) { j.A_SolidD(0, 0, 1, 0, 0, 0, 90, 0); }, {}},
      {"solidO ri r/2", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, 0.5); }, SolidO},
      {"solidO ri = r", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, 1); }, {}},
      {"solidO ri > r", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, 2); }, {}},
      {"solidO ri 0", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, 0); }, {}},
      {"solidO ri negative", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, -0.5); }, {}},
      {"solidO r 0", [](TJGdata& j) { j.A_SolidO(0, 0, 0, 1, 0, 0, 90, 0.5); }, {}},
      {"solidO ah 0", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 0, 0, 0, 90, 0.5); }, {}},
      {"solidO ri = r - 1e-10", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, 1 - 1e-10); }, {}},
      {"solidO ri = r - 1e-9", [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 90, 1 - 1e-9); }, SolidO},
      {"solidG ri r/2", [](TJGdata& j) { j.A_SolidG(0, 0, 1, 1, 0, 0, 90, 0.5); }, SolidG},
      {"solidG ri = r", [](TJGdata& j) { j.A_SolidG(0, 0, 1, 1, 0, 0, 90, 1); }, {}},
      {"solidG ri 0", [](TJGdata& j) { j.A_SolidG(0, 0, 1, 1, 0, 0, 90, 0); }, {}},
  };
  for (const Row& r : rows) {
    TJGdata j;
    TJGdataProbe p{j};
    // Without this point, a rejected call that emptied the model would look the same as one that
    // did nothing. With it, the counts must stay at exactly 1.
    j.A_Ten(0, 0);  // something already in the model
    const int32_t attr = p.w_Attr();
    r.add(j);
    if (!r.kind) {
      EXPECT_EQ(1, j.EntN) << r.call;
      EXPECT_EQ(1, AllCounts(j)) << r.call;
    } else {
      // Stops the test here on failure, because the next checks read EntNo[1], which is meaningful
      // only when a second entity exists.
      ASSERT_EQ(2, j.EntN) << r.call;
      EXPECT_EQ(2, AllCounts(j)) << r.call;
      EXPECT_EQ(zar::KindNo(*r.kind), j.EntNo[1].yn) << r.call;
      // no is the position within the entity's own list. The added point follows the one placed
      // above and gets 1; every other kind opens its list and gets 0.
      EXPECT_EQ(r.kind == Point ? 1 : 0, j.EntNo[1].no) << r.call;
    }
    // Accepted or rejected, an adder must not use up the working attribute.
    EXPECT_EQ(attr, p.w_Attr()) << r.call;
  }
}

TEST(BuilderAdders, QuadrilateralReduction) {
  // The cases come from a shared header. Each one gives four corners, whether anything is added at
  // all, and how many corners the result has.
  for (const tztest::QuadCase& r : tztest::kQuadCases) {
    TJGdata j;
    j.A_SColRGB(1, 2, 3);
    j.A_Solid4(r.x[0], r.y[0], r.x[1], r.y[1], r.x[2], r.y[2], r.x[3], r.y[3]);
    // Corners that do not even leave a triangle must add nothing, neither a quadrilateral nor a
    // smaller solid.
    if (!r.sent) {
      EXPECT_EQ(0, j.EntN) << r.what;
      continue;
    }
    ASSERT_EQ(1, j.EntN) << r.what;
    if (r.corners == 4) {
      // The lookup asks for a specific kind at entity 0. The assertion must come before the reads,
      // since the pointer is used directly afterwards.
      const TZarEntSld4* s = zar::EntityAt<zar::EntKind::Solid4>(j, 0);
      ASSERT_TRUE(s) << r.what;
      // Flattened as x, y pairs, so corner k is at 2 * k and 2 * k + 1. The comparison is exact
      // because the coordinates must be stored unchanged.
      const double got[8] = {s->x1, s->y1, s->x2, s->y2, s->x3, s->y3, s->x4, s->y4};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.x[k], got[2 * k]) << r.what << " corner " << k;
        EXPECT_EQ(r.y[k], got[2 * k + 1]) << r.what << " corner " << k;
      }
      // The solid colour is kept apart from the colour in the attribute block and must survive the
      // reduction: 1 + 2 * 256 + 3 * 65536 = 197121 in both branches.
      EXPECT_EQ(MakeRGB(1, 2, 3), s->Color) << r.what;
    } else {
      const TZarEntSld3* s = zar::EntityAt<zar::EntKind::Solid3>(j, 0);
      ASSERT_TRUE(s) << r.what;
      const double got[6] = {s->x1, s->y1, s->x2, s->y2, s->x3, s->y3};
      // a, b and c are the indices of the input corners that remain, in the order in which the
      // triangle stores them. With 0, 1, 3, for instance, the triangle's third corner must equal
      // input corner 3. A right triangle with its corners in another order fails.
      const int kept[3] = {r.a, r.b, r.c};
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.x[kept[k]], got[2 * k]) << r.what << " corner " << k;
        EXPECT_EQ(r.y[kept[k]], got[2 * k + 1]) << r.what << " corner " << k;
      }
      EXPECT_EQ(MakeRGB(1, 2, 3), s->Color) << r.what;
    }
  }
}

TEST(BuilderAdders, NormalisedValues) {
  struct MarkRow {
    double bai;
    int32_t cod;
    double eBai;
    int32_t eCod;
  };
  // A factor within 1e-10 of zero, on either side, becomes 1.0; larger ones stay, including
  // negative ones such as -0.5. Codes from -7 to 11 are kept, and the ones just outside, -8 and
  // 12, become -3, as does INT32_MIN.
  const MarkRow marks[] = {{0, 12, 1.0, -3},       {1e-10, -8, 1.0, -3}, {-1e-10, -7, 1.0, -7},
                           {2e-10, 11, 2e-10, 11}, {-0.5, 0, -0.5, 0},   {3, INT32_MIN, 3, -3}};
  for (const MarkRow& m : marks) {
    TJGdata j;
    j.A_Mark(1, 2, m.bai, 45, m.cod);
    ASSERT_EQ(1, j.EntMarkN);
    EXPECT_EQ(m.eBai, j.EntMark[0].bai) << m.bai << " " << m.cod;
    EXPECT_EQ(m.eCod, j.EntMark[0].cod) << m.bai << " " << m.cod;
  }
  // The same zero rule for the he of an arc, which explains why a zero height is no reason to
  // reject an arc. The arc solids differ: they reject it.
  const double arcH[][2] = {{0, 1.0}, {1e-10, 1.0}, {-1e-10, 1.0}, {-0.5, -0.5}, {2e-10, 2e-10}};
  for (const auto& a : arcH) {
    TJGdata j;
    j.A_Arc(0, 0, 1, 0, 90, a[0], 0);
    ASSERT_EQ(1, j.EntArcN);
    EXPECT_EQ(a[1], j.EntArc[0].he) << a[0];
  }
  // Text numbers 0 to 9 are kept; 10 and -1, just outside, become 0 and the text is still added.
  const int32_t textNo[][2] = {{10, 0}, {-1, 0}, {0, 0}, {9, 9}, {2, 2}};
  for (const auto& t : textNo) {
    TJGdata j;
    j.A_Text(t[0], 0, 0, 1, 0, u" a b ");
    ASSERT_EQ(1, j.EntTextN);
    EXPECT_EQ(t[1], j.EntText[0].no) << t[0];
    // The blank test decides only whether the text is accepted. The stored text keeps its leading
    // and trailing spaces.
    EXPECT_TRUE(j.EntText[0].st == u" a b ");
  }
  // A blank text is replaced by the length of the dimension line: 3 and 4 give 5, and -2.5 and 0
  // give 2.5 without a sign. Without the rounding, 15 digits of the square root of 2 would read
  // 1.4142135623731. A text that is not blank is stored untouched, spaces included.
  const struct {
    double lx2, ly2;
    std::u16string m, expected;
  } dims[] = {
      {3, 4, u"", u"5"},
      {3, 4, u" \u3000 ", u"5"},
      {1, 1, u"", u"1.4142135624"},  // rounded to 1e-10 before FloatStr's 15 digits
      {3, 4, u" 7 m ", u" 7 m "},
      {-2.5, 0, u"\t", u"2.5"},
  };
  for (const auto& d : dims) {
    TJGdata j;
    j.A_Dim(0, 0, d.lx2, d.ly2, 0, 0, 1, 0, d.m);
    ASSERT_EQ(1, j.EntDimN);
    EXPECT_TRUE(j.EntDim[0].txt.st == d.expected)
        << d.lx2 << "," << d.ly2 << ": "
        << std::string(j.EntDim[0].txt.st.begin(), j.EntDim[0].txt.st.end());
  }
}

TEST(BuilderAdders, RecordsTakeTheWorkingAttributesAndTheirOwnFields) {
  TJGdata j;
  TJGdataProbe p{j};
  // Written through the probe. Like the setter calls below, it gives its field a value no other
  // attribute has, so a record that mixed up two fields would fail.
  p.w_IPNo() = 12;
  j.A_LGrp(3);
  j.A_Lay(4);
  j.A_Col(5, 0);
  j.A_Ltp(6, 0);
  j.A_Wid(7);
  // 9 is 8 + 1 without 16, so the setter stores it unchanged and the records can be compared with
  // 9.
  j.A_Attr(9);
  j.A_PCol(8, 0);
  j.A_SColRGB(10, 20, 30);
  const TZarEntAttr w = Attr(12, 3, 4, 5, 6, 7, 9);
  TZarEntAttr wp = w;
  // Points and marks take their colour from A_PCol, here 8, and everything else from the same
  // working values as the other entities.
  wp.Col = 8;
  // 10 + 20 * 256 + 30 * 65536 = 1971210, the Color expected in every solid. The colour number 5
  // in its attribute block is separate.
  const int32_t scol = MakeRGB(10, 20, 30);

  // The arguments count upwards so that each stored field has its own expected number, and two
  // swapped parameters show up.
  j.A_Line(1, 2, 3, 4);
  j.A_Line(5, 6, 7, 8);  // w_Attr and w_IPNo stay for the next entity
  j.A_Circle(1, 2, 3);
  j.A_Arc(1, 2, 3, 4, 5, 6, 7);
  j.A_Ten(1, 2);
  j.A_Mark(1, 2, 3, 4, 5);
  j.A_Solid2(1, 2, 3, 4);
  j.A_Solid3(1, 2, 3, 4, 5, 7);
  j.A_Solid4(1, 2, 3, 4, 5, 7, 8, 9);
  j.A_SolidC(1, 2, 3, 4, 5, 6, 7, 100);
  j.A_SolidD(11, 12, 13, 14, 15, 16, 17, 0);
  j.A_SolidO(1, 2, 3, 4, 5, 6, 7, 2);
  // The inner radii 2 and 12 are not in sequence with the other arguments because they must stay
  // below the outer radii 3 and 13; otherwise the adder would reject the ring.
  j.A_SolidG(11, 12, 13, 14, 15, 16, 17, 12);

  using enum zar::EntKind;
  // The expected kinds in the order of the calls above, which is also the order of the index in
  // EntNo.
  const zar::EntKind kinds[] = {Line,   Line,   Circle, Arc,    Point,  Mark,  Solid2,
                                Solid3, Solid4, SolidC, SolidE, SolidO, SolidG};
  ASSERT_EQ(13, j.EntN);
  for (int32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(zar::KindNo(kinds[i]), j.EntNo[static_cast<size_t>(i)].yn) << i;
    // Only the second line has an earlier record of its own kind, so it alone has position 1.
    EXPECT_EQ(i == 1 ? 1 : 0, j.EntNo[static_cast<size_t>(i)].no) << i;
  }
  // Each adder fills its own list, named here, not looked up.
  const int32_t counts[] = {j.EntLineN, j.EntCircN, j.EntArcN,  j.EntTextN, j.EntPntN,
                            j.EntMarkN, j.EntDimN,  j.EntBlkN,  j.EntSld2N, j.EntSld3N,
                            j.EntSld4N, j.EntSldCN, j.EntSldEN, j.EntSldON, j.EntSldGN};
  // In the order of counts. Texts, dimensions and blocks stay at 0, and the sum is 13, the same as
  // EntN.
  const int32_t added[] = {2, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1};
  // An assertion, because the checks below read the first record of each list that should be
  // filled.
  for (int k = 0; k < 15; ++k) ASSERT_EQ(added[k], counts[k]) << "count of kind " << k + 1;

  for (int k = 0; k < 2; ++k) {
    const TZarEntLine& l = j.EntLine[static_cast<size_t>(k)];
    EXPECT_ATTR_EQ(w, l.att);
    EXPECT_EQ(0, l.CrvNo);
  }
  EXPECT_EQ(5, j.EntLine[1].x1);
  EXPECT_EQ(8, j.EntLine[1].y2);
  const TZarEntLine& l = j.EntLine[0];
  EXPECT_EQ(1, l.x1);
  EXPECT_EQ(2, l.y1);
  EXPECT_EQ(3, l.x2);
  EXPECT_EQ(4, l.y2);

  const TZarEntCircle& c = j.EntCirc[0];
  EXPECT_ATTR_EQ(w, c.att);
  EXPECT_EQ(1, c.cx);
  EXPECT_EQ(2, c.cy);
  EXPECT_EQ(3, c.cr);

  const TZarEntArc& a = j.EntArc[0];
  EXPECT_ATTR_EQ(w, a.att);
  // The arc stores its arguments in the order given, so the value at index k must be k + 1. The
  // angles sa and ea come before he and ka here, unlike in the arc solids.
  const double arc[] = {a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(k + 1, arc[k]) << "arc value " << k;

  EXPECT_ATTR_EQ(wp, j.EntPnt[0].att);
  EXPECT_EQ(1, j.EntPnt[0].px);
  EXPECT_EQ(2, j.EntPnt[0].py);
  const TZarEntMark& m = j.EntMark[0];
  EXPECT_ATTR_EQ(wp, m.att);
  EXPECT_EQ(1, m.px);
  EXPECT_EQ(2, m.py);
  EXPECT_EQ(3, m.bai);
  EXPECT_EQ(4, m.ang);
  EXPECT_EQ(5, m.cod);

  const TZarEntSld2& s2 = j.EntSld2[0];
  EXPECT_ATTR_EQ(w, s2.att);
  EXPECT_EQ(scol, s2.Color);
  EXPECT_EQ(1, s2.x1);
  EXPECT_EQ(2, s2.y1);
  EXPECT_EQ(3, s2.x2);
  EXPECT_EQ(4, s2.y2);
  const TZarEntSld3& s3 = j.EntSld3[0];
  EXPECT_ATTR_EQ(w, s3.att);
  EXPECT_EQ(scol, s3.Color);
  // The last corner is enough here; the quadrilateral test compares all corners of both kinds.
  EXPECT_EQ(5, s3.x3);
  EXPECT_EQ(7, s3.y3);
  const TZarEntSld4& s4 = j.EntSld4[0];
  EXPECT_ATTR_EQ(w, s4.att);
  EXPECT_EQ(scol, s4.Color);
  EXPECT_EQ(8, s4.x4);
  EXPECT_EQ(9, s4.y4);

  // Arc solids store he, ka, sa, da in record order from parameters ah, aka, asa, ada.
  for (const auto& [s, first, fl] : {std::tuple{&j.EntSldC[0], 1, 100}, {&j.EntSldE[0], 11, 0}}) {
    EXPECT_ATTR_EQ(w, s->att);
    EXPECT_EQ(scol, s->Color);
    // The first argument is 1 for one solid and 11 for the other, so the seven values must run 1
    // to 7 and 11 to 17. A record stored in the wrong one of the two lists would fail.
    const double v[] = {s->cx, s->cy, s->cr, s->he, s->ka, s->sa, s->da};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(first + k, v[k]) << "arc solid value " << k;
    EXPECT_EQ(fl, s->fl);
  }
  for (const auto& [s, first, ri] : {std::tuple{&j.EntSldO[0], 1, 2}, {&j.EntSldG[0], 11, 12}}) {
    EXPECT_ATTR_EQ(w, s->att);
    EXPECT_EQ(scol, s->Color);
    const double v[] = {s->cx, s->cy, s->cr, s->he, s->ka, s->sa, s->da};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(first + k, v[k]) << "ring solid value " << k;
    EXPECT_EQ(ri, s->ri);
  }
  // The builder never clears the one-shot attributes.
  EXPECT_EQ(9, p.w_Attr());
  EXPECT_EQ(12, p.w_IPNo());
}

TEST(BuilderAdders, TextsTakeTheirSizeFromTheKindTableOrTheFreeSize) {
  // Kind 0 uses the sizes given to A_Mjs, and the other kinds use their table entry. The row for
  // kind 1 relies on the entry a new builder starts with, 3, 3, 0 and colour 2, while entry 2 is
  // overwritten below.
  struct Row {
    int32_t mjs;
    double eW, eH, eD;
    int32_t eCol;
  };
  // Entry 2 of the table is (4, 5, 0.5, colour 6); the free size is (1.5, 2.5, 0.25, 7).
  const Row rows[] = {{2, 4, 5, 0.5, 6}, {0, 1.5, 2.5, 0.25, 7}, {1, 3, 3, 0, 2}};
  for (const Row& r : rows) {
    for (bool dim : {false, true}) {
      TJGdata j;
      j.Mojisyu[2] = TZarMojisyu{4, 5, 0.5, 6};
      // 9 must not reach the text, whose colour follows its kind. Only the line of a dimension
      // takes it.
      j.A_Col(9, 0);
      j.A_LGrp(2);
      j.A_Mjs(r.mjs, 1.5, 2.5, 0.25, 7, 0);
      j.A_Mbs(3);
      j.A_Font(u"<ＭＳ 明朝>");
      j.A_Attr(2);
      if (dim) {
        j.A_Dim(0, 0, 3, 4, 10, 11, 12, 13, u"寸法");
      } else {
        j.A_Text(5, 10, 11, 12, 13, u"平面図");
      }
      // A dimension holds its text as a full text record inside itself, so one set of checks
      // covers both adders.
      const TZarEntText& t = dim ? j.EntDim[0].txt : j.EntText[0];
      const std::string what = std::string(dim ? "dim" : "text") + " kind " + std::to_string(r.mjs);
      // A_Dim has no parameter for the text number; its text gets 2, while A_Text stores the 5
      // passed to it.
      EXPECT_EQ(dim ? 2 : 5, t.no) << what;
      EXPECT_EQ(3, t.cc) << what;
      EXPECT_EQ(r.mjs, t.cn) << what;
      EXPECT_EQ(r.eW, t.mw) << what;
      EXPECT_EQ(r.eH, t.mh) << what;
      EXPECT_EQ(r.eD, t.md) << what;
      EXPECT_EQ(r.eCol, t.att.Col) << what;
      EXPECT_EQ(2, t.att.LGrp) << what;
      EXPECT_EQ(2, t.att.Attr) << what;
      EXPECT_EQ(10, t.x1) << what;
      EXPECT_EQ(11, t.y1) << what;
      EXPECT_EQ(12, t.x2) << what;
      EXPECT_EQ(13, t.y2) << what;
      EXPECT_TRUE(t.fo == u"<ＭＳ 明朝>") << what;
      EXPECT_TRUE(t.st == (dim ? u"寸法" : u"平面図")) << what;
      if (dim) {
        const TZarEntDim& d = j.EntDim[0];
        // The values not set above are those of a new builder: IPNo 0, layer 0, line type 1 and
        // width 0. The dimension and its line share the colour 9, even though its text has
        // another.
        EXPECT_ATTR_EQ(Attr(0, 2, 0, 9, 1, 0, 2), d.att);
        EXPECT_ATTR_EQ(d.att, d.lin.att);
        EXPECT_EQ(0, d.lin.CrvNo);
        EXPECT_EQ(3, d.lin.x2);
        EXPECT_EQ(4, d.lin.y2);
        // The line and text of a dimension live only inside its record. They must not show up as
        // entities of their own.
        EXPECT_EQ(0, j.EntLineN);
        EXPECT_EQ(0, j.EntTextN);
      }
    }
  }
}

TEST(BuilderAdders, ListsAndIndexGrowInBlocksOf1000) {
  TJGdata j;
  // i + 1 keeps the first line from having zero length, which would be rejected and leave the list
  // one short.
  for (int i = 0; i < 1000; ++i) j.A_Line(0, 0, i + 1, 0);
  EXPECT_EQ(1000u, j.EntLine.size());
  EXPECT_EQ(1000u, j.EntNo.size());
  j.A_Line(0, 0, -1, 0);
  // The vector size is the room reserved, not the number of records: 1001 lines occupy 2000 slots.
  // Code must go by EntLineN, since the slots after it hold no entity.
  EXPECT_EQ(2000u, j.EntLine.size());
  EXPECT_EQ(2000u, j.EntNo.size());
  EXPECT_EQ(1001, j.EntLineN);
  EXPECT_EQ(-1, j.EntLine[1000].x2);
  EXPECT_EQ(1000, j.EntNo[1000].no);
  // Each list grows by itself. The first circle gets a block of 1000 in its own list, while the
  // shared index already has room and stays at 2000.
  j.A_Circle(0, 0, 1);
  EXPECT_EQ(1000u, j.EntCirc.size());
  EXPECT_EQ(0, j.EntNo[1001].no);
}

// --- Attribute-block overloads -----------------------------------------------------------

// The attributes of a list's last record; a failure rather than a crash when the adder
// filled another list.
template <class R>
const TZarEntAttr& LastOf(const std::vector<R>& list, int32_t n) {
  // Static, because the function returns a reference that must remain valid after it ends.
  static const TZarEntAttr none{};
  // The last record is at n - 1 and not at the end of the vector, which has spare slots. The
  // reference returned is good only until the list grows again.
  if (n < 1 || static_cast<size_t>(n) > list.size()) {
    ADD_FAILURE() << "the adder's own list holds no record";
    return none;
  }
  return list[static_cast<size_t>(n) - 1].att;
}

TEST(BuilderOverloads, GiveTheBlockToTheNewRecordOnly) {
  // The same lambda makes both forms of the call with the same geometry, so the two records can
  // differ only in their attributes. reject is nullptr for points and marks, which are never
  // refused.
  struct Row {
    const char* adder;
    std::function<void(TJGdata&, const TZarEntAttr*)> add;  // nullptr: the plain form
    std::function<void(TJGdata&, const TZarEntAttr*)> reject;
    std::function<const TZarEntAttr&(const TJGdata&)> last;
  };
  using J = TJGdata;
  using A = const TZarEntAttr*;
  const Row rows[] = {
      {"A_Line", [](J& j, A a) { a ? j.A_Line(*a, 0, 0, 1, 1) : j.A_Line(0, 0, 1, 1); },
       [](J& j, A a) { j.A_Line(*a, 0, 0, 0, 0); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntLine, j.EntLineN); }},
      {"A_Ten", [](J& j, A a) { a ? j.A_Ten(*a, 1, 1) : j.A_Ten(1, 1); }, nullptr,
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntPnt, j.EntPntN); }},
      {"A_Mark", [](J& j, A a) { a ? j.A_Mark(*a, 1, 1, 1, 0, 1) : j.A_Mark(1, 1, 1, 0, 1); },
       nullptr,
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntMark, j.EntMarkN); }},
      {"A_Circle", [](J& j, A a) { a ? j.A_Circle(*a, 0, 0, 1) : j.A_Circle(0, 0, 1); },
       [](J& j, A a) { j.A_Circle(*a, 0, 0, 0); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntCirc, j.EntCircN); }},
      {"A_Arc",
       [](J& j, A a) { a ? j.A_Arc(*a, 0, 0, 1, 0, 90, 1, 0) : j.A_Arc(0, 0, 1, 0, 90, 1, 0); },
       [](J& j, A a) { j.A_Arc(*a, 0, 0, -1, 0, 90, 1, 0); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntArc, j.EntArcN); }},
      {"A_Text",
       [](J& j, A a) { a ? j.A_Text(*a, 1, 0, 0, 1, 0, u"t") : j.A_Text(1, 0, 0, 1, 0, u"t"); },
       [](J& j, A a) { j.A_Text(*a, 1, 0, 0, 1, 0, u"  "); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntText, j.EntTextN); }},
      {"A_Solid2", [](J& j, A a) { a ? j.A_Solid2(*a, 0, 0, 1, 1) : j.A_Solid2(0, 0, 1, 1); },
       [](J& j, A a) { j.A_Solid2(*a, 0, 0, 0, 0); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSld2, j.EntSld2N); }},
      {"A_Solid3",
       [](J& j, A a) { a ? j.A_Solid3(*a, 0, 0, 1, 0, 1, 1) : j.A_Solid3(0, 0, 1, 0, 1, 1); },
       [](J& j, A a) { j.A_Solid3(*a, 0, 0, 1, 0, 1, 0); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSld3, j.EntSld3N); }},
      {"A_Solid4",
       [](J& j, A a) {
         // A proper square, so it stays in the list of quadrilaterals. With two equal corners it
         // could end up as a triangle, and the check would look in the wrong list. The rejected
         // call repeats corner 1 as corner 3.
         a ? j.A_Solid4(*a, 0, 0, 1, 0, 1, 1, 0, 1) : j.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
       },
       [](J& j, A a) { j.A_Solid4(*a, 0, 0, 1, 0, 0, 0, 0, 1); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSld4, j.EntSld4N); }},
      {"A_SolidC",
       [](J& j, A a) {
         a ? j.A_SolidC(*a, 0, 0, 1, 1, 0, 0, 9, 0) : j.A_SolidC(0, 0, 1, 1, 0, 0, 9, 0);
       },
       [](J& j, A a) { j.A_SolidC(*a, 0, 0, 1, 1, 0, 0, 9, 3); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSldC, j.EntSldCN); }},
      {"A_SolidD",
       [](J& j, A a) {
         // The rejecting code here is 5, which A_SolidC accepts; the two adders need different
         // ones.
         a ? j.A_SolidD(*a, 0, 0, 1, 1, 0, 0, 9, 0) : j.A_SolidD(0, 0, 1, 1, 0, 0, 9, 0);
       },
       [](J& j, A a) { j.A_SolidD(*a, 0, 0, 1, 1, 0, 0, 9, 5); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSldE, j.EntSldEN); }},
      {"A_SolidO",
       [](J& j, A a) {
         a ? j.A_SolidO(*a, 0, 0, 1, 1, 0, 0, 9, 0.5) : j.A_SolidO(0, 0, 1, 1, 0, 0, 9, 0.5);
       },
       [](J& j, A a) { j.A_SolidO(*a, 0, 0, 1, 1, 0, 0, 9, 1); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSldO, j.EntSldON); }},
      {"A_SolidG",
       [](J& j, A a) {
         a ? j.A_SolidG(*a, 0, 0, 1, 1, 0, 0, 9, 0.5) : j.A_SolidG(0, 0, 1, 1, 0, 0, 9, 0.5);
       },
       [](J& j, A a) { j.A_SolidG(*a, 0, 0, 1, 1, 0, 0, 9, 0); },
       [](const J& j) -> const TZarEntAttr& { return LastOf(j.EntSldG, j.EntSldGN); }},
  };
  const TZarEntAttr at = Attr(9, 1, 2, 3, 4, 5, 6);
  for (const Row& r : rows) {
    TJGdata j;
    TJGdataProbe p{j};
    // Each of these differs from the same field of the block: group 7 against 1, colour 8 against
    // 2, attribute 1 against 6. A block that leaked into the working values would therefore be
    // seen.
    j.A_LGrp(7);
    j.A_Col(8, 0);
    j.A_Attr(1);
    j.A_Mjs(2, 1, 1, 0, 5, 0);
    r.add(j, nullptr);
    // A copy, not a reference, because the next call changes which record is last.
    const TZarEntAttr plain = r.last(j);
    r.add(j, &at);
    EXPECT_EQ(2, j.EntN) << r.adder;
    EXPECT_ATTR_EQ(at, r.last(j)) << r.adder;
    EXPECT_EQ(7, p.w_LGrp()) << r.adder << ": working attributes untouched";
    EXPECT_EQ(8, p.w_Col()) << r.adder;
    EXPECT_EQ(1, p.w_Attr()) << r.adder;
    if (r.reject) {
      // A rejected call must leave the previous record alone.
      const TZarEntAttr other = Attr(1, 1, 1, 1, 1, 1, 1);
      r.reject(j, &other);
      EXPECT_EQ(2, j.EntN) << r.adder;
      EXPECT_ATTR_EQ(at, r.last(j)) << r.adder << " after a rejected call";
    }
    // The plain record must differ from the block. If they were equal, an overload that ignored
    // its block would pass the comparison above.
    EXPECT_NE(Show(at), Show(plain)) << r.adder;
  }
}

TEST(BuilderOverloads, DimensionTextKeepsItsKindColour) {
  const TZarEntAttr at = Attr(1, 2, 3, 3, 4, 5, 16);
  // Kind 2 takes its colour from the table and kind 0 from the free size, the two sources that
  // could compete with the colour of the block.
  for (int32_t kind : {2, 0}) {
    TJGdata j;
    j.Mojisyu[2].MjsC = 6;
    // The free colour 9 must appear in no record: with a block, even a dimension text of kind 0
    // uses the block's 3.
    j.A_Mjs(kind, 1, 1, 0, 9, 0);
    j.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, u"");
    ASSERT_EQ(1, j.EntDimN);
    const TZarEntDim& d = j.EntDim[0];
    EXPECT_ATTR_EQ(at, d.att);
    EXPECT_ATTR_EQ(at, d.lin.att);
    TZarEntAttr txt = at;
    // Only the colour differs, and only for a table kind: 6 from entry 2 in place of 3. The other
    // six fields come from the block.
    if (kind == 2) txt.Col = 6;
    EXPECT_ATTR_EQ(txt, d.txt.att) << "kind " << kind;
    EXPECT_TRUE(d.txt.st == u"5");

    // A text with at takes at's colour whatever its kind.
    j.A_Text(at, 0, 0, 0, 1, 0, u"x");
    EXPECT_ATTR_EQ(at, j.EntText[0].att) << "kind " << kind;
  }
  TJGdata j;
  // The block does not relax the rejection rules: both ends of the dimension line coincide, so
  // nothing is added.
  j.A_Dim(at, 0, 0, 0, 0, 0, 0, 1, 0, u"x");
  EXPECT_EQ(0, j.EntN);
}

// The block is a value: taking it from a record of the very list that grows (the 1001st
// entry moves the list) must still give the new record those values.
TEST(BuilderOverloads, BlockTakenFromTheGrowingListIsCopied) {
  // att receives the index because the check is on the record added last, number 1000, and not on
  // the one the block came from.
  struct Row {
    const char* adder;
    std::function<void(TJGdata&)> add;   // plain form, one record
    std::function<void(TJGdata&)> again; // overload, with the block of the last record
    std::function<const TZarEntAttr&(const TJGdata&, int32_t)> att;
  };
  using J = TJGdata;
  // The dimension row reads the attributes of its line part, which are filled from the block after
  // the record's own. The last row starts from a triangle and adds a quadrilateral with equal
  // third and fourth corners, so the list that grows is again the one the block lies in.
  const Row rows[] = {
      {"A_Line", [](J& j) { j.A_Line(0, 0, 1, 1); },
       [](J& j) { j.A_Line(j.EntLine[999].att, 0, 0, 2, 2); },
       [](const J& j, int32_t i) -> const TZarEntAttr& { return j.EntLine[size_t(i)].att; }},
      {"A_Dim", [](J& j) { j.A_Dim(0, 0, 1, 1, 0, 0, 1, 0, u"d"); },
       [](J& j) { j.A_Dim(j.EntDim[999].att, 0, 0, 2, 2, 0, 0, 1, 0, u"d"); },
       [](const J& j, int32_t i) -> const TZarEntAttr& { return j.EntDim[size_t(i)].lin.att; }},
      {"A_Solid4 as a triangle", [](J& j) { j.A_Solid3(0, 0, 1, 0, 1, 1); },
       [](J& j) { j.A_Solid4(j.EntSld3[999].att, 0, 0, 1, 0, 1, 1, 1, 1); },
       [](const J& j, int32_t i) -> const TZarEntAttr& { return j.EntSld3[size_t(i)].att; }},
  };
  for (const Row& r : rows) {
    TJGdata j;
    j.A_LGrp(4);
    j.A_Col(6, 0);
    j.A_Attr(2);
    // Exactly fills the first block of 1000, so the next record forces the list to move while the
    // argument still refers to an element in it.
    for (int i = 0; i < 1000; ++i) r.add(j);
    // Changes the working values after the 1000 records. A new record that used them instead of
    // the block would show group 9 and colour 1, not 4 and 6.
    j.A_LGrp(9);
    j.A_Col(1, 0);
    r.again(j);
    ASSERT_EQ(1001, j.EntN) << r.adder;
    EXPECT_ATTR_EQ(Attr(0, 4, 0, 6, 1, 0, 2), r.att(j, 1000)) << r.adder;
  }
}

// Likewise the text of a stored text or dimension, handed to the next adder.
TEST(BuilderAdders, TextTakenFromTheGrowingListIsCopied) {
  // Fifteen characters are more than the usual string libraries keep inside the string object, so
  // the text has its own memory and a reference left dangling by the move is more likely to show.
  const std::u16string text = u"同じ文字列を写す長めのテキスト";
  {
    TJGdata j;
    for (int i = 0; i < 1000; ++i) j.A_Text(0, 0, 0, 1, 0, text);
    // The argument is the text of the last record in a full list. The adder has to read or copy it
    // before the growth moves that record.
    j.A_Text(0, 0, 0, 1, 0, j.EntText[999].st);
    ASSERT_EQ(1001, j.EntTextN);
    EXPECT_TRUE(j.EntText[1000].st == text);
  }
  {
    TJGdata j;
    for (int i = 0; i < 1000; ++i) j.A_Dim(0, 0, 1, 1, 0, 0, 1, 0, text);
    // The same for the text nested in a dimension, which moves along with the whole dimension
    // record.
    j.A_Dim(0, 0, 1, 1, 0, 0, 1, 0, j.EntDim[999].txt.st);
    ASSERT_EQ(1001, j.EntDimN);
    EXPECT_TRUE(j.EntDim[1000].txt.st == text);
  }
}

TEST(BuilderOverloads, QuadrilateralTurnedTriangleTakesTheBlock) {
  const TZarEntAttr at = Attr(1, 2, 3, 10, 4, 5, 2);
  TJGdata j;
  // Goes in first so that the triangle made from a quadrilateral is the second record. A block
  // written to the wrong index would change this one.
  j.A_Solid3(0, 0, 5, 0, 5, 5);  // an earlier triangle with the working attributes
  const TZarEntAttr working = j.EntSld3[0].att;
  j.A_Solid4(at, 0, 0, 1, 0, 1, 1, 1, 1);  // c4 = c3: a triangle
  ASSERT_EQ(2, j.EntSld3N);
  EXPECT_EQ(0, j.EntSld4N);
  EXPECT_ATTR_EQ(at, j.EntSld3[1].att);
  EXPECT_ATTR_EQ(working, j.EntSld3[0].att);
  j.A_Solid4(at, 0, 0, 1, 0, 0, 0, 0, 1);  // c3 = c1: nothing
  EXPECT_EQ(2, j.EntSld3N);
  EXPECT_EQ(0, j.EntSld4N);
  // Four corners but only two different points. No triangle remains, so the counts stay as they
  // were.
  j.A_Solid4(at, 0, 0, 0, 0, 2, 2, 2, 2);  // a degenerate triangle: nothing
  EXPECT_EQ(2, j.EntSld3N);
  EXPECT_EQ(2, j.EntN);
}

}  // namespace
