// The tool kit: strict numbers, the layer form, what the sends leave out by kind, the
// named overrides, refusing and answering with their exit codes, the file beside the
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "WriterLines.h"
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/exchange/ZarToolKit.h>

namespace kit = zar::kit;
using tztest::ScratchDir;

namespace {

// --- Numbers ------------------------------------------------------------------------------

struct NumberCase {
  std::u16string text;
  // Empty means that the text must be rejected, which is different from a text that reads as 0.
  std::optional<double> want;
};

TEST(ParseNumber, AcceptsWhatTheHostWritesAndNothingElse) {
  // Values outside the range of double are rejected rather than rounded to infinity or zero: 1e999
  // overflows and 1e-400 underflows, so both give no value, while 1e-310 still fits as a
  // subnormal. A zero mantissa is exempt, since 0e999 is exactly 0.
  const std::vector<NumberCase> cases = {
      // As the host and FloatStr write numbers.
      {u"0", 0.0},
      {u"100", 100.0},
      {u"-2.5", -2.5},
      {u"0.1", 0.1},
      {u"0.333333333333333", 0.333333333333333},
      {u"1E15", 1e15},
      {u"9E-5", 9e-5},
      {u"1.23456789012346E18", 1.23456789012346e18},
      // The rest of the reader's grammar.
      {u"-0.5", -0.5},
      {u".5", 0.5},
      {u"5.", 5.0},
      {u"+2", 2.0},
      {u"1e+3", 1000.0},
      {u"-.25e1", -2.5},
      {u"1e-310", 1e-310},  // a subnormal still holds the value
      {u"0e999", 0.0},      // zero in any scale is zero
      {u"1.7976931348623157E308", 1.7976931348623157e308},  // the largest double
      // Rejected.
      {u"", std::nullopt},
      {u" 1", std::nullopt},
      {u"1 ", std::nullopt},
      {u"1\t", std::nullopt},
      {u"1,5", std::nullopt},
      {u"1e", std::nullopt},
      {u"1e+", std::nullopt},
      {u"e5", std::nullopt},
      {u"12abc", std::nullopt},
      {u"nan", std::nullopt},
      {u"NAN", std::nullopt},
      {u"inf", std::nullopt},
      {u"-INF", std::nullopt},
      {u"-", std::nullopt},
      {u".", std::nullopt},
      {u"--1", std::nullopt},
      {u"1.2.3", std::nullopt},
      {u"1e5.0", std::nullopt},
      {u"0x10", std::nullopt},
      {u"$10", std::nullopt},
      {u"\uFF11", std::nullopt},  // a full-width digit
      {u"1e999", std::nullopt},
      {u"-1e999", std::nullopt},
      {u"1e-400", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    const std::optional<double> got = kit::ParseNumber(c.text);
    SCOPED_TRACE("text \"" + tztest::ToUtf8(c.text) + "\"");
    // This has to be an ASSERT: the comparison below dereferences got, which is undefined when it
    // is empty. The first mismatch therefore ends the test and the later cases do not run.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      // The comparison is exact, without a tolerance, so the parser has to give the very double
      // that the compiler makes of the same digits.
      EXPECT_EQ(*got, *c.want);
    }
  }
}

// The sign of zero needs signbit, because -0.0 == 0.0 is true and the table above could not tell
// the two apart. The narrow overload gets its own cases, since its bytes outside ASCII look
// different from UTF-16 units.
TEST(ParseNumber, KeepsTheSignOfZeroAndReadsNarrowTextAlike) {
  ASSERT_TRUE(kit::ParseNumber(u"-0"));
  EXPECT_TRUE(std::signbit(*kit::ParseNumber(u"-0")));
  EXPECT_EQ(kit::ParseNumber(std::string_view("-0.5")), -0.5);
  EXPECT_EQ(kit::ParseNumber(std::string_view("1E15")), 1e15);
  EXPECT_FALSE(kit::ParseNumber(std::string_view("1,5")));
  EXPECT_FALSE(kit::ParseNumber(std::string_view("\xEF\xBC\x91")));  // full-width 1 in UTF-8
  // The explicit length 2 puts the zero byte inside the view. Without it the view would end at the
  // zero byte, leaving "1", which is a valid number.
  EXPECT_FALSE(kit::ParseNumber(std::string_view("1\0", 2)));
}

// --- Layers -------------------------------------------------------------------------------

TEST(Layer, ParsesAndFormatsTheGroupDashLayerForm) {
  struct Case {
    const char16_t* text;
    std::optional<kit::Layer> want;
  };
  // Group and layer are one hexadecimal digit each, in either case, so "2-A" and "2-a" both give
  // layer 10, while "10-0" has a digit too many and "1-G" a letter past F. Nothing is trimmed: a
  // space on either side makes the text invalid.
  const std::vector<Case> cases = {
      {u"0-3", kit::Layer{0, 3}},    {u"2-A", kit::Layer{2, 10}}, {u"2-a", kit::Layer{2, 10}},
      {u"F-0", kit::Layer{15, 0}},   {u"f-F", kit::Layer{15, 15}}, {u"1", std::nullopt},
      {u"1-G", std::nullopt},        {u"10-0", std::nullopt},      {u"1_3", std::nullopt},
      {u"1-3-4", std::nullopt},      {u"-1-3", std::nullopt},      {u"", std::nullopt},
      {u" 0-3", std::nullopt},       {u"0-3 ", std::nullopt},      {u"\uFF10-3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tztest::ToUtf8(c.text));
    EXPECT_EQ(kit::ParseLayer(std::u16string_view(c.text)), c.want);
  }
  EXPECT_EQ(kit::ParseLayer(std::string_view("2-A")), (kit::Layer{2, 10}));
  EXPECT_FALSE(kit::ParseLayer(std::string_view("2-\xC3\xA4")));

  EXPECT_EQ(kit::FormatLayer({0, 0}), u"0-0");
  EXPECT_EQ(kit::FormatLayer({2, 10}), u"2-A");
  EXPECT_EQ(kit::FormatLayer({15, 15}), u"F-F");
  // FormatLayer does not fail on a number outside 0 to 15 but puts a question mark in its place,
  // so {16, 3} gives "?-3". Such a text cannot be parsed back, as a question mark is no
  // hexadecimal digit.
  EXPECT_EQ(kit::FormatLayer({16, 3}), u"?-3");
  EXPECT_EQ(kit::FormatLayer({1, -1}), u"1-?");
  // All 256 pairs go through both functions, which ties the two digit tables to each other.
  for (int32_t g = 0; g < 16; ++g)
    for (int32_t l = 0; l < 16; ++l) EXPECT_EQ(kit::ParseLayer(kit::FormatLayer({g, l})), (kit::Layer{g, l}));
}

// --- What the sends leave out ---------------------------------------------------------------

// Puts `r` on its list as the reader does (list, count, index entry), with no check of
// its geometry: the builder would refuse the degenerate ones.
template <class R>
void Put(TJGdata& j, std::vector<R>& list, int32_t& count, zar::EntKind kind, const R& r) {
  // Cutting or padding the list to its count first makes the new element land at index count,
  // whatever length the vector had. The index entry below relies on that.
  list.resize(static_cast<size_t>(count));
  list.push_back(r);
  ++count;
  j.EntNo.resize(static_cast<size_t>(j.EntN));
  // The entry pairs the kind with the position in that kind's own list. The count has already
  // grown, hence the minus 1: the first line put on an empty model gets {1, 0}.
  j.EntNo.push_back({static_cast<int32_t>(kind), count - 1});
  ++j.EntN;
}

// dx and dy are the direction of the text, not its end point, so 0 0 makes a text that cannot be
// sent. The size is fixed at 2.5 so that only the direction and the string decide the outcome.
TZarEntText MakeText(double dx, double dy, std::u16string st) {
  TZarEntText t;
  t.mw = t.mh = 2.5;
  t.x2 = dx;
  t.y2 = dy;
  t.st = std::move(st);
  return t;
}

// The measured line keeps its default start and gets just its end, so an end of 0 0 stands for a
// dimension of length 0. The text is passed on separately, which lets a case spoil either the line
// or the text alone.
TZarEntDim MakeDim(double lx2, double ly2, double tx2, double ty2, std::u16string st) {
  TZarEntDim d;
  d.lin.x2 = lx2;
  d.lin.y2 = ly2;
  d.txt = MakeText(tx2, ty2, std::move(st));
  d.txt.no = 2;
  return d;
}

// One entity and the verdict expected for it. The same flag also decides the expected counts, so a
// case cannot state a verdict for CanSend that differs from the one for the two counters.
struct SendCase {
  const char* name;
  std::function<void(TJGdata&)> put;
  bool sent;
};

TEST(CanSend, FollowsTheCommandsKindByKind) {
  using enum zar::EntKind;
  const double inf = std::numeric_limits<double>::infinity();
  // Most refused cases differ from a sendable neighbour in one respect, which shows the rule that
  // refuses them. Lengths and radii have a lower limit above zero: a line of 5e-11 and a circle of
  // exactly 1e-10 are both left out. The code of an arc solid depends on the kind: 5 is accepted
  // for sc and refused for se, which accepts 100.
  const std::vector<SendCase> cases = {
      {"line", [](TJGdata& j) { Put(j, j.EntLine, j.EntLineN, Line, TZarEntLine{{}, 0, 0, 0, 1, 0}); }, true},
      {"line of one point", [](TJGdata& j) { Put(j, j.EntLine, j.EntLineN, Line, TZarEntLine{{}, 0, 2, 3, 2, 3}); }, false},
      {"line 5e-11 long", [](TJGdata& j) { Put(j, j.EntLine, j.EntLineN, Line, TZarEntLine{{}, 0, 0, 0, 5e-11, 0}); }, false},
      {"line with an infinite end", [&](TJGdata& j) { Put(j, j.EntLine, j.EntLineN, Line, TZarEntLine{{}, 0, 0, 0, inf, 0}); }, false},
      {"circle", [](TJGdata& j) { Put(j, j.EntCirc, j.EntCircN, Circle, TZarEntCircle{{}, 1, 2, 5}); }, true},
      {"circle of radius 1e-10", [](TJGdata& j) { Put(j, j.EntCirc, j.EntCircN, Circle, TZarEntCircle{{}, 1, 2, 1e-10}); }, false},
      {"circle of negative radius", [](TJGdata& j) { Put(j, j.EntCirc, j.EntCircN, Circle, TZarEntCircle{{}, 1, 2, -3}); }, false},
      {"arc", [](TJGdata& j) { Put(j, j.EntArc, j.EntArcN, Arc, TZarEntArc{{}, 0, 0, 5, 0, 90, 1, 0}); }, true},
      {"arc of ratio 0", [](TJGdata& j) { Put(j, j.EntArc, j.EntArcN, Arc, TZarEntArc{{}, 0, 0, 5, 0, 90, 0, 0}); }, false},
      {"text", [](TJGdata& j) { Put(j, j.EntText, j.EntTextN, Text, MakeText(1, 0, u"A")); }, true},
      {"blank text", [](TJGdata& j) { Put(j, j.EntText, j.EntTextN, Text, MakeText(1, 0, u" \u3000")); }, false},
      {"empty text", [](TJGdata& j) { Put(j, j.EntText, j.EntTextN, Text, MakeText(1, 0, u"")); }, false},
      {"text with direction 0 0", [](TJGdata& j) { Put(j, j.EntText, j.EntTextN, Text, MakeText(0, 0, u"A")); }, false},
      {"point", [](TJGdata& j) { Put(j, j.EntPnt, j.EntPntN, Point, TZarEntPnt{{}, 0, 0}); }, true},
      {"mark of scale 0 and code 99", [](TJGdata& j) { Put(j, j.EntMark, j.EntMarkN, Mark, TZarEntMark{{}, 0, 0, 0, 0, 99}); }, true},
      {"dimension", [](TJGdata& j) { Put(j, j.EntDim, j.EntDimN, Dim, MakeDim(3, 4, 1, 0, u"5")); }, true},
      {"dimension without a text of its own", [](TJGdata& j) { Put(j, j.EntDim, j.EntDimN, Dim, MakeDim(3, 4, 1, 0, u"")); }, true},
      {"dimension of length 0", [](TJGdata& j) { Put(j, j.EntDim, j.EntDimN, Dim, MakeDim(0, 0, 1, 0, u"5")); }, false},
      {"dimension text with direction 0 0", [](TJGdata& j) { Put(j, j.EntDim, j.EntDimN, Dim, MakeDim(3, 4, 0, 0, u"5")); }, false},
      {"block insertion", [](TJGdata& j) { Put(j, j.EntBlk, j.EntBlkN, Block, TZarEntBlk{{}, 0, 0, u"B"}); }, false},
      {"two-point solid", [](TJGdata& j) { Put(j, j.EntSld2, j.EntSld2N, Solid2, TZarEntSld2{{}, 0, 0, 0, 1, 1}); }, true},
      {"two-point solid of one point", [](TJGdata& j) { Put(j, j.EntSld2, j.EntSld2N, Solid2, TZarEntSld2{{}, 0, 1, 1, 1, 1}); }, false},
      {"three-point solid", [](TJGdata& j) { Put(j, j.EntSld3, j.EntSld3N, Solid3, TZarEntSld3{{}, 0, 0, 0, 1, 0, 1, 1}); }, true},
      {"three-point solid, corners 3 and 1 alike", [](TJGdata& j) { Put(j, j.EntSld3, j.EntSld3N, Solid3, TZarEntSld3{{}, 0, 0, 0, 1, 0, 0, 0}); }, false},
      {"four-point solid", [](TJGdata& j) { Put(j, j.EntSld4, j.EntSld4N, Solid4, TZarEntSld4{{}, 0, 0, 0, 1, 0, 1, 1, 0, 1}); }, true},
      {"four-point solid, first two alike: a triangle", [](TJGdata& j) { Put(j, j.EntSld4, j.EntSld4N, Solid4, TZarEntSld4{{}, 0, 0, 0, 0, 0, 1, 0, 1, 1}); }, true},
      {"four-point solid, corners 3 and 1 alike", [](TJGdata& j) { Put(j, j.EntSld4, j.EntSld4N, Solid4, TZarEntSld4{{}, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }, false},
      {"arc solid sc", [](TJGdata& j) { Put(j, j.EntSldC, j.EntSldCN, SolidC, TZarEntSldC{{}, 0, 0, 0, 5, 1, 0, 0, 90, 5}); }, true},
      {"arc solid sc of code 7", [](TJGdata& j) { Put(j, j.EntSldC, j.EntSldCN, SolidC, TZarEntSldC{{}, 0, 0, 0, 5, 1, 0, 0, 90, 7}); }, false},
      {"arc solid se of code 100", [](TJGdata& j) { Put(j, j.EntSldE, j.EntSldEN, SolidE, TZarEntSldC{{}, 0, 0, 0, 5, 1, 0, 0, 90, 100}); }, true},
      {"arc solid se of code 5", [](TJGdata& j) { Put(j, j.EntSldE, j.EntSldEN, SolidE, TZarEntSldC{{}, 0, 0, 0, 5, 1, 0, 0, 90, 5}); }, false},
      {"arc solid so", [](TJGdata& j) { Put(j, j.EntSldO, j.EntSldON, SolidO, TZarEntSldD{{}, 0, 0, 0, 5, 1, 0, 0, 90, 2}); }, true},
      {"arc solid so, inner radius the outer", [](TJGdata& j) { Put(j, j.EntSldO, j.EntSldON, SolidO, TZarEntSldD{{}, 0, 0, 0, 5, 1, 0, 0, 90, 5}); }, false},
      {"arc solid sg", [](TJGdata& j) { Put(j, j.EntSldG, j.EntSldGN, SolidG, TZarEntSldD{{}, 0, 0, 0, 5, 1, 0, 0, 90, 2}); }, true},
      {"arc solid sg of ratio 0", [](TJGdata& j) { Put(j, j.EntSldG, j.EntSldGN, SolidG, TZarEntSldD{{}, 0, 0, 0, 5, 0, 0, 0, 90, 2}); }, false},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case makes the entity under test the sole entry, at index 0, and
    // keeps the totals below at 0 or 1.
    TJGdata j;
    c.put(j);
    // If the case had put nothing, CanSend would be false for an index out of range, and a case
    // that expects false would pass for the wrong reason.
    ASSERT_EQ(j.EntN, 1);
    EXPECT_EQ(kit::CanSend(j, 0), c.sent);
    const kit::LeftOut left = kit::CountLeftOut(j);
    // The total includes block insertions as well as degenerate entities, so the block case also
    // expects 1 here.
    EXPECT_EQ(left.total, c.sent ? 0 : 1);
    // The dialog counts with the same rule.
    EXPECT_EQ(zar::CountRecolour(j).entities, c.sent ? 1 : 0);
  }
}

TEST(CanSend, IsFalseForEntriesThatNameNothing) {
  TJGdata j;
  // The one good entry shows that the entries pushed by hand after it do not spoil their
  // neighbours.
  Put(j, j.EntLine, j.EntLineN, zar::EntKind::Line, TZarEntLine{{}, 0, 0, 0, 1, 0});
  j.EntNo.push_back({0, 0});                                        // kind 0
  j.EntNo.push_back({16, 0});                                       // no such kind
  j.EntNo.push_back({static_cast<int32_t>(zar::EntKind::Line), 1});  // beyond EntLineN
  // The entries above were pushed without Put, so the count is set by hand. Left at 1, it would
  // make them out of range and their contents would not be tested.
  j.EntN = 4;
  EXPECT_TRUE(kit::CanSend(j, 0));
  // Indexes 1 to 3 are in range but name no entity, while -1 and 4 lie just outside the index on
  // either side. All five must give false without reading past a list.
  for (int32_t i : {-1, 1, 2, 3, 4}) EXPECT_FALSE(kit::CanSend(j, i)) << i;
  const kit::LeftOut left = kit::CountLeftOut(j);
  // Entries that name nothing have a count of their own. They are not added to the degenerate
  // ones, since their kind may not be a usable index into that array, as with 16 here.
  EXPECT_EQ(left.unnamed, 3);
  EXPECT_EQ(left.degenerateTotal, 0);
  EXPECT_EQ(left.total, 3);
}

// The eight entries mix the reasons for leaving out, so that the blocks, the counts by kind and
// the total can be checked against each other.
TEST(CountLeftOut, CountsBlocksAndDegenerateEntitiesByKind) {
  using enum zar::EntKind;
  TJGdata j;
  Put(j, j.EntLine, j.EntLineN, Line, TZarEntLine{{}, 0, 0, 0, 1, 0});  // 0 sent
  Put(j, j.EntLine, j.EntLineN, Line, TZarEntLine{{}, 0, 1, 1, 1, 1});  // 1 zero length
  Put(j, j.EntText, j.EntTextN, Text, MakeText(1, 0, u""));                 // 2 blank
  Put(j, j.EntBlk, j.EntBlkN, Block, TZarEntBlk{{}, 0, 0, u"B"});       // 3 block
  Put(j, j.EntText, j.EntTextN, Text, MakeText(0, 0, u"A"));                // 4 no direction
  Put(j, j.EntCirc, j.EntCircN, Circle, TZarEntCircle{{}, 0, 0, 0});    // 5 radius 0
  Put(j, j.EntText, j.EntTextN, Text, MakeText(1, 0, u"A"));                // 6 sent
  Put(j, j.EntBlk, j.EntBlkN, Block, TZarEntBlk{{}, 0, 0, u"C"});       // 7 block

  const kit::LeftOut all = kit::CountLeftOut(j);
  EXPECT_EQ(all.blocks, 2);
  // The array is indexed by the kind's number: one line at 1, one circle at 2 and two texts at 4.
  // Blocks have their own counter, so slot 8 stays 0 although two of them are left out.
  const std::array<int32_t, 16> want = {0, 1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(all.degenerate, want);
  EXPECT_EQ(all.degenerateTotal, 4);
  EXPECT_EQ(all.unnamed, 0);
  // The total is the sum of the three groups: 2 blocks, 4 degenerate and 0 unnamed make 6, and the
  // other two of the eight entries are sent.
  EXPECT_EQ(all.total, 6);

  // Only among the entries a tool keeps: here everything but the texts.
  const kit::LeftOut kept = kit::CountLeftOut(j, [&](int32_t i) { return j.EntNo[static_cast<size_t>(i)].yn != 4; });
  // The filter takes out the texts, and with them two of the four degenerate entities. The line
  // and the circle remain, and with the 2 blocks they make the total of 4 below.
  EXPECT_EQ(kept.blocks, 2);
  EXPECT_EQ(kept.degenerate[4], 0);
  EXPECT_EQ(kept.degenerateTotal, 2);
  EXPECT_EQ(kept.total, 4);
}

// The reader keeps what the commands will not send: a blank text and a text without a
// direction read from a host file are degenerate, and a send after "hd" drops them.
TEST(CountLeftOut, SeesDegenerateEntitiesReadFromTheHostsFile) {
  ScratchDir dir;
  const auto file = dir.path() / "sel.zar";
  // In order: a good text, an empty text, a text with direction 0 0, a line of one point and a
  // circle of radius 0. The first is sendable and the other four are left out.
  tztest::WriteBytes(file, "ch 0 0 1 0 \"A\r\nch 0 0 1 0 \"\r\nch 0 0 0 0 \"B\r\n3 3 3 3\r\nci 1 1 0\r\n");
  TJGdata j;
  ASSERT_TRUE(j.OpenTempFile(file.u16string()));
  // All five must have been kept. If the reader dropped the degenerate ones itself, there would be
  // nothing for CountLeftOut to find.
  ASSERT_EQ(j.EntN, 5);
  const kit::LeftOut left = kit::CountLeftOut(j);
  EXPECT_EQ(left.degenerate[4], 2);
  EXPECT_EQ(left.degenerate[1], 1);
  EXPECT_EQ(left.degenerate[2], 1);
  EXPECT_EQ(left.total, 4);
  EXPECT_TRUE(kit::CanSend(j, 0));
}

// --- Overrides ----------------------------------------------------------------------------------

TEST(Overrides, NamedAndPositionalSendTheSame) {
  // Both sides of each comparison are filled by this one function, so a difference in the lines
  // can come only from the way the overrides were passed. The setters act on the entities added
  // after them, so their order matters: the second colour is set just before the solid.
  auto model = [](TJGdata& j) {
    j.WidF = true;
    j.A_LGrp(2);
    j.A_Lay(11);
    j.A_Col(3, 0);
    j.A_Ltp(4, 0);
    j.A_Wid(5);
    j.A_Mjs(0, 2.5, 2.5, 0, 7, 0);
    j.A_Mbs(2);
    j.A_PLineStart();
    j.A_Line(0, 0, 1, 0);
    j.A_Line(1, 0, 1, 1);
    j.A_PLineEnd();
    j.A_Text(0, 0, 0, 1, 0, u"T");
    j.A_Ten(5, 5);
    j.A_Col(10, 0);
    j.A_SColRGB(255, 0, 0);
    j.A_Solid3(0, 0, 1, 0, 1, 1);
    j.S_Init();
  };
  struct Case {
    zar::Overrides named;
    // In the order lgrp, lay, col, ltp, wid, tcol, mbs, scol. The first seven use -1 for no
    // override, but scol uses 0, which is why the row without overrides ends in 0 instead of -1.
    std::array<int32_t, 8> positional;
  };
  // Each field is set on its own, so that two swapped positions would show up as different lines.
  // The last row sets two, because scol goes together with col 10.
  const std::vector<Case> cases = {
      {{}, {-1, -1, -1, -1, -1, -1, -1, 0}},
      {{.lgrp = 1}, {1, -1, -1, -1, -1, -1, -1, 0}},
      {{.lay = 9}, {-1, 9, -1, -1, -1, -1, -1, 0}},
      {{.col = 6}, {-1, -1, 6, -1, -1, -1, -1, 0}},
      {{.ltp = 2}, {-1, -1, -1, 2, -1, -1, -1, 0}},
      {{.wid = 8}, {-1, -1, -1, -1, 8, -1, -1, 0}},
      {{.tcol = 4}, {-1, -1, -1, -1, -1, 4, -1, 0}},
      {{.mbs = 3}, {-1, -1, -1, -1, -1, -1, 3, 0}},
      {{.col = 10, .scol = 65280}, {-1, -1, 10, -1, -1, -1, -1, 65280}},
  };
  // Accepting each entry lets the filtered sends cover the whole model, as the unfiltered ones do.
  const auto all = [](int32_t) { return true; };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& c = cases[k];
    const auto& a = c.positional;
    // Each form of send gets a new pair of models, so lines or state left by one form cannot hide
    // a difference in the next.
    TJGdata n1, p1;
    model(n1);
    model(p1);
    n1.S_EntAll(c.named);
    p1.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(tztest::SentLines(n1), tztest::SentLines(p1));
    TJGdata n2, p2;
    model(n2);
    model(p2);
    n2.S_EntAllp(c.named);
    p2.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(tztest::SentLines(n2), tztest::SentLines(p2));
    TJGdata n3, p3;
    model(n3);
    model(p3);
    EXPECT_TRUE(n3.S_EntIfp(all, c.named));
    p3.S_EntIfp(all, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(tztest::SentLines(n3), tztest::SentLines(p3));
    TJGdata n4, p4;
    model(n4);
    model(p4);
    EXPECT_TRUE(n4.S_EntIf(all, c.named));
    p4.S_EntIf(all, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(tztest::SentLines(n4), tztest::SentLines(p4));
    TJGdata n5, p5;
    model(n5);
    model(p5);
    // Two single sends go into the same model before the lines are compared, so the check also
    // covers what the second one writes after the first. The index of 2 comes before 0, which is
    // not the order of the model.
    n5.S_EntOne(2, c.named);
    p5.S_EntOne(2, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    n5.S_EntOnep(0, c.named);
    p5.S_EntOnep(0, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(tztest::SentLines(n5), tztest::SentLines(p5));
  }
  // The default keeps the stored colour; a named colour reaches the line.
  TJGdata kept;
  // The comparisons above would also pass if both forms ignored the overrides. Here the lines
  // themselves are checked: the stored colour gives "lc3", and with col = 6 "lc6" must appear and
  // "lc3" must be gone.
  model(kept);
  kept.S_EntAll();
  const auto keptLines = tztest::SentLines(kept);
  EXPECT_NE(std::find(keptLines.begin(), keptLines.end(), "lc3"), keptLines.end());
  TJGdata six;
  model(six);
  six.S_EntAll({.col = 6});
  const auto sixLines = tztest::SentLines(six);
  EXPECT_NE(std::find(sixLines.begin(), sixLines.end(), "lc6"), sixLines.end());
  EXPECT_EQ(std::find(sixLines.begin(), sixLines.end(), "lc3"), sixLines.end());
}

// --- Refusing and answering -------------------------------------------------------------------

const std::string kHostFile =
    "\xEF\xBB\xBFlg1\r\nly2\r\nlc3\r\nch 0 0 1 0 \"\r\n0 0 1 1\r\nBL 0 0 \"B\r\n";

TEST(Refuse, LeavesTheFileAsTheHostWroteItAndTellsOnStandardError) {
  ScratchDir dir;
  const auto file = dir.path() / "ZAR_TEMP.TXT";
  // The file holds a blank text, a good line and a block insertion, in that order. Two of the
  // three cannot be sent, which gives the counts of 1 and 1 below.
  tztest::WriteBytes(file, kHostFile);
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(file.u16string()));
  // A tool that has already started its answer in the buffer and then refuses.
  jg.S_Init();
  // The answer is collected in memory and reaches the disk only when it is saved. That is what
  // lets a tool refuse this late and still leave the file alone.
  jg.SendMem(u"hd");
  jg.S_EntIfp([](int32_t) { return true; });
  const kit::LeftOut left = kit::CountLeftOut(jg);
  ASSERT_EQ(left.blocks, 1);
  ASSERT_EQ(left.degenerate[4], 1);

  testing::internal::CaptureStderr();
  const int code = kit::Refuse("a blank text cannot be sent back");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, kit::kRefused);
  // The number is checked beside the constant because the exit code is visible outside the
  // program: a renumbered constant would pass the line above and fail here.
  EXPECT_EQ(code, 4);
  EXPECT_EQ(tztest::ReadBytes(file), kHostFile);
  // The prefix is the name of the running program and the line end is added by Refuse, so callers
  // pass the bare message.
  EXPECT_EQ(err, "kit_test: a blank text cannot be sent back\n");

  testing::internal::CaptureStderr();
  // The UTF-16 overload writes UTF-8 to standard error, so each of the three-byte sequences below
  // stands for one character of the message.
  EXPECT_EQ(kit::Refuse(u"ブロック 1 個"), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kit_test: \xE3\x83\x96\xE3\x83\xAD\xE3\x83\x83\xE3\x82\xAF 1 \xE5\x80\x8B\n");
  EXPECT_EQ(tztest::ReadBytes(file), kHostFile);
}

TEST(Tool, RefusesWhatItWouldLoseAndAnswersWithItsExitCodes) {
  ScratchDir dir;
  const std::u16string fn = dir.file("sel.zar");
  tztest::WriteBytes(dir.path() / "sel.zar", kHostFile);
  // The number is how many values have to come before the optional file name. With 0, the single
  // argument below is taken as the file and not as a value.
  kit::Tool t("tool [FILE]", 0);
  std::vector<std::u16string> values;
  // For Arguments, Read and the refusals, -1 means go on. Other results are exit codes that the
  // tool should return, so 0 cannot serve as the sign to continue.
  ASSERT_EQ(t.Arguments({u"tool", fn}, values), -1);
  EXPECT_EQ(t.File(), fn);
  TJGdata jg;
  ASSERT_EQ(t.Read(jg), -1);

  // One capture spans all the refusals, and their messages gather in one string. The checks below
  // therefore look for whole sentences with their counts, which tells the two similar ones apart.
  testing::internal::CaptureStderr();
  // RefuseBlocks looks at block insertions alone, while RefuseLeftOut counts the blank text too,
  // hence 1 in the first message and 2 in the second.
  EXPECT_EQ(t.RefuseBlocks(jg), kit::kRefused);
  EXPECT_EQ(t.RefuseLeftOut(jg), kit::kRefused);
  // Without the block insertion only the blank text is lost.
  const auto noBlock = [&](int32_t i) { return jg.EntNo[static_cast<size_t>(i)].yn != 8; };
  EXPECT_EQ(t.RefuseLeftOut(jg, noBlock), kit::kRefused);
  // Only the line: nothing lost.
  EXPECT_EQ(t.RefuseLeftOut(jg, [&](int32_t i) { return jg.EntNo[static_cast<size_t>(i)].yn == 1; }), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("kit_test: the selection holds 1 block insertion(s)"), std::string::npos) << err;
  EXPECT_NE(err.find("kit_test: the selection holds 2 entities that cannot be sent back (1 block insertion(s), 1 that cannot be drawn)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("kit_test: the selection holds 1 entities that cannot be sent back (0 block insertion(s), 1 that cannot be drawn)"),
            std::string::npos)
      << err;
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "sel.zar"), kHostFile);

  // The filter drops the blank text and the block, so the line is sent alone after "hd". The
  // override turns the stored lc3 into lc5, the byte order mark of the file is kept, and lt1 is
  // written although the input has no such line.
  EXPECT_EQ(t.Replace(jg, [&](int32_t i) { return kit::CanSend(jg, i); }, {.col = 5}), kit::kDone);
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "sel.zar"),
            "\xEF\xBB\xBFhd\r\nlg1\r\nly2\r\nlc5\r\nlt1\r\n0 0 1 1\r\n");
}

TEST(Tool, RefusesAFileThatIsNoExchangeFileOrIsCutUnlessToldOtherwise) {
  // The rows with a zero byte give the string its length, since a plain literal would end at that
  // byte and the cut would vanish from the test. Being cut is tested apart from having no header:
  // the first of the two has a header and is still refused. An empty file is accepted.
  const struct {
    const char* what;
    std::string bytes;
    int code;                 // of Read(), by default
    const char* message;      // a part of what the user is told; null when nothing
  } rows[] = {
      {"a README", "# mytool\r\n\r\nRun it from the host.\r\nmake build test run\r\n",
       kit::kRefused, " is no exchange file written by the host (no header, 1 line(s) that are no record)"},
      {"plain text", "hello\r\n", kit::kRefused, " is no exchange file written by the host"},
      {"cut at a zero byte", std::string("hk 0\r\nci 1 1 1\r\n\0ci 2 2 2\r\n", 25),
       kit::kRefused, " is damaged: its text ends at a zero byte after line 2"},
      {"cut, no header", std::string("0 0 1 1\r\n\0", 10), kit::kRefused, " is damaged"},
      {"a newer host's file", "hk 0\r\nhzs 420\r\nhxyz 1\r\nci 1 1 1\r\n", -1, nullptr},
      {"the host's file", kHostFile, -1, nullptr},
      {"empty", "", -1, nullptr},
  };
  ScratchDir dir;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    tztest::WriteBytes(dir.path() / "sel.zar", r.bytes);
    const std::u16string fn = dir.file("sel.zar");
    // Each row is read twice, first with the default check and then with it switched off. The
    // second pass must accept even the damaged files, silently.
    for (const bool any : {false, true}) {
      kit::Tool t("tool [FILE]", 0);
      std::vector<std::u16string> values;
      ASSERT_EQ(t.Arguments({u"tool", fn}, values), -1);
      // This has to come before Read, which does the checking.
      if (any) t.AcceptAnyFile();
      TJGdata jg;
      testing::internal::CaptureStderr();
      const int code = t.Read(jg);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(any ? -1 : r.code, code) << "any " << any;
      // Whatever is accepted must leave standard error empty, so a tool that goes on prints no
      // warning about the file.
      if (r.message && !any) {
        EXPECT_TRUE(err.starts_with("kit_test: " + kit::Utf8(fn) + " is ")) << err;
        EXPECT_NE(err.find(r.message), std::string::npos) << err;
        EXPECT_NE(err.find("left as it was"), std::string::npos) << err;
      } else {
        EXPECT_EQ("", err);
      }
      // Checked in both passes: reading leaves the bytes alone, whether the file is accepted or
      // refused.
      EXPECT_EQ(tztest::ReadBytes(dir.path() / "sel.zar"), r.bytes);
    }
  }
}

TEST(SaveAnswer, ReturnsTheExitCodeOfWhatHappened) {
  ScratchDir dir;
  TJGdata jg;
  // The same buffer serves the three saves below, so the results differ only by the path and the
  // flag.
  jg.SendMem(u"hd");
  EXPECT_EQ(kit::SaveAnswer(jg, dir.file("a.zar")), kit::kDone);
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "a.zar"), "hd\r\n");

  testing::internal::CaptureStderr();
  // The third argument tells whether the sending ran to its end. With false the result is kEscape,
  // although this folder could be written to.
  EXPECT_EQ(kit::SaveAnswer(jg, dir.file("b.zar"), false), kit::kEscape);
  // The folder in this path was not created, so the save fails when it tries to write, which gives
  // a code different from the interruption above.
  EXPECT_EQ(kit::SaveAnswer(jg, dir.file("no folder/c.zar")), kit::kFileError);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("kit_test: interrupted with Escape"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  // Nothing stood there and nothing was made: the message must not claim a removal.
  EXPECT_NE(err.find("(its folder does not exist; no file was made)"), std::string::npos) << err;
}

TEST(Tool, TakesItsArgumentsAsTheExamplesDo) {
  std::vector<std::u16string> values;
  // Two values are required and one file name may follow. The three calls below break this in
  // turn: one value too few, an option where the file should be, and one argument too many.
  kit::Tool move("move DX DY [FILE]", 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(move.Arguments({u"move", u"1"}, values), kit::kBadArguments);
  EXPECT_EQ(move.Arguments({u"move", u"1", u"2", u"-f.zar"}, values), kit::kBadArguments);
  EXPECT_EQ(move.Arguments({u"move", u"1", u"2", u"a", u"b"}, values), kit::kBadArguments);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("kit_test: usage: move DX DY [FILE]\n"), std::string::npos) << err;
  EXPECT_NE(err.find("kit_test: unknown option '-f.zar' (usage: move DX DY [FILE])\n"), std::string::npos) << err;

  // Clearing the vector makes the comparison below independent of what the refused calls may have
  // stored in it.
  values.clear();
  // A leading minus does not by itself make an option: "-0.5" is taken as a value here, while
  // "-f.zar" was refused above.
  EXPECT_EQ(move.Arguments({u"move", u"-0.5", u"10"}, values), -1);
  EXPECT_EQ(values, (std::vector<std::u16string>{u"-0.5", u"10"}));
  // Without a file argument the tool falls back on the file beside the program.
  EXPECT_EQ(move.File(), kit::ExchangeFilePath());
}

// --- The file beside the program ----------------------------------------------------------------

TEST(ExchangeFilePath, IsZarTempBesideTheRunningProgram) {
  // The name has no directory and no extension. The messages expected throughout these tests start
  // with it, so building this test under another name would break them too.
  EXPECT_EQ(kit::ProgramName(), u"kit_test");
  const std::u16string path = kit::ExchangeFilePath();
#ifdef _WIN32
  // 13 is the length of the backslash and the 12 characters of the file name. The check also
  // protects the subtraction below, which would wrap around on a shorter path and make substr
  // throw.
  ASSERT_GT(path.size(), 13u);
  EXPECT_EQ(path.substr(path.size() - 13), u"\\ZAR_TEMP.TXT");
#else
  // The link names the running program itself, so the expected path does not depend on the working
  // directory or on how the test was started.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(path, (exe.parent_path() / "ZAR_TEMP.TXT").u16string());
#endif
}

}  // namespace
