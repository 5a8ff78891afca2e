// Stored-entity re-emission: per-kind command order, the override rules, polyline
// regrouping, Escape polling, and the linear S_EntAllp against the plain quadratic walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "EscapeScript.h"
#include "ReEmitReference.h"
#include "WriterLines.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include "platform/KeyState.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

using Lines = std::vector<std::string>;
using Overrides = std::array<int32_t, 8>;
// Every slot at -1 keeps each entity's stored group, layer, pen and text settings. The tests name
// the slots a1 to a8, so a1 is index 0 and a8 is index 7.
constexpr Overrides kStored = {-1, -1, -1, -1, -1, -1, -1, -1};

using tztest::EscGuard;
using tztest::EscScript;

void EntAll(TJGdata& j, const Overrides& a) {
  j.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}
void EntAllp(TJGdata& j, const Overrides& a) {
  j.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// The attributes most rows use: group 2, layer 11, colour 3, type 4, width 5, bit z1,
// point colour 6, solid colour red, free text size 2.5 x 2.5 colour 7, cc 2, font <F>.
void StandardAttributes(TJGdata& j) {
  // Needed for the "lw" lines: the rows built on these attributes expect "lw5", while the polyline
  // tests below leave WidF alone and expect no "lw" line at all.
  j.WidF = true;
  j.A_LGrp(2);
  j.A_Lay(11);
  j.A_Col(3, 0);
  j.A_Ltp(4, 0);
  j.A_Wid(5);
  j.A_Attr(1);
  j.A_PCol(6, 0);
  j.A_SColRGB(255, 0, 0);
  j.A_Mjs(0, 2.5, 2.5, 0, 7, 0);
  j.A_Mbs(2);
  j.A_Font(u"<F>");
}

// Stores a block insertion by hand, through the probe. The index entry takes EntBlkN before it is
// raised, so it holds the zero-based list position: the first block is entry 0, and its name goes
// into EntBlk[0] once the count is 1.
void AddBlock(TJGdata& j) {
  TJGdataProbe p{j};
  p.AddEntNo(zar::KindNo(zar::EntKind::Block), j.EntBlkN);
  ++j.EntBlkN;
  // The list grows in steps of 1000, tested after the count went up: at count 1 it is sized 1 +
  // 999 = 1000, at count 1001 it is sized 2000. The slot written below therefore exists, as long
  // as the count is raised one at a time.
  if (j.EntBlkN % 1000 == 1) j.EntBlk.resize(static_cast<size_t>(j.EntBlkN) + 999);
  j.EntBlk[static_cast<size_t>(j.EntBlkN) - 1].nam = u"blk";
}

// Each call builds its own model, so a build function must be repeatable: the tests run the same
// one through both walks. S_Init comes after the build and directly before the walk, so the result
// holds what the walk sent.
Lines Emit(const std::function<void(TJGdata&)>& build, const Overrides& a, bool grouped) {
  TJGdata j;
  build(j);
  j.S_Init();
  grouped ? EntAllp(j, a) : EntAll(j, a);
  return tztest::SentLines(j);
}

// --- The dialog's count ------------------------------------------------------------------

// Whether a sent line is an entity's own, not one of the attribute lines before it: the
// numbers of a line, or a line that begins with an entity keyword.
bool EntityLine(const std::string& line) {
  // The whole first word must match, so "cs 5 6 7 8" counts but "cc2", "cn0 3 3 0 5" and "lc3" do
  // not, and neither do "pl", "#" and "bz". A new entity command has to be added here, or the
  // count test will take its line for an attribute.
  static const std::set<std::string> kKeywords = {"ci", "ch", "cv", "cs", "cr", "co", "cp",
                                                  "ct", "ck", "cz", "c2", "pt", "msg", "sl",
                                                  "sc", "se", "so", "sg"};
  // The cast matters because isdigit is undefined for a negative char, which the bytes of
  // non-ASCII text can be. The minus sign covers a line that starts at a negative coordinate.
  if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'))
    return true;
  // For a line without a space find gives npos, and substr then takes the whole line; that is how
  // a bare "msg" is matched.
  return kKeywords.count(line.substr(0, line.find(' '))) > 0;
}

// The count that the dialog shows before OK is of the entities whose lines OK writes: one
// entity at a time, as the reader or the builder stores it, degenerate or not finite too.
TEST(RecolourCount, CountsTheEntitiesThatOkRedraws) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each row stores exactly one entity. Counts of 0 and 0 mean that it is held in the model but
  // that no line of it would be written; a block insertion shows up in blocks only.
  struct Row {
    const char* what;
    std::function<void(TJGdata&)> add;
    int32_t entities, blocks;
  };
  // Gives back a builder that feeds the lines to the reader. The list is copied into a vector
  // inside the closure because the array behind an initializer_list ends with the full expression,
  // long before the builder runs. The views themselves point at literals and stay valid.
  auto read = [](std::initializer_list<std::u16string_view> list) {
    return [lines = std::vector<std::u16string_view>(list)](TJGdata& j) {
      TJGdataProbe p{j};
      for (std::u16string_view l : lines) p.ParseTempLine(l);
    };
  };
  // Some rows depend on a tolerance or a substitute. In the four-point solid of one side, corners
  // 1 and 2 are 1e-11 apart and corners 3 and 4 are 5e-11 apart; both pairs count as coinciding,
  // so nothing is left to draw. The mark with scale 0 and code 99 still counts, since such values
  // are replaced and not dropped. Code 5 is valid for "sc" but not for "se".
  const Row rows[] = {
      {"line", read({u"0 0 1 0"}), 1, 0},
      {"line of one point", read({u"2 2 2 2"}), 0, 0},
      {"line not finite", [&](TJGdata& j) { j.A_Line(0, 0, nan, 1); }, 0, 0},
      {"circle", read({u"ci 0 0 1"}), 1, 0},
      {"circle without radius", read({u"ci 0 0 0"}), 0, 0},
      {"circle not finite", [&](TJGdata& j) { j.A_Circle(inf, 0, 1); }, 0, 0},
      {"arc with ratio 0", read({u"ci 0 0 1 0 90 0 0"}), 0, 0},
      {"text", read({u"ch 0 0 1 0 \"t"}), 1, 0},
      {"text without direction", read({u"ch 0 0 0 0 \"t"}), 0, 0},
      {"text without text", read({u"ch 0 0 1 0 \""}), 0, 0},
      {"point", read({u"pt 1 2"}), 1, 0},
      {"mark of scale 0 and a bad code", read({u"pt 1 2 0 0 99"}), 1, 0},
      {"mark not finite", [&](TJGdata& j) { j.A_Mark(1, 2, 1, nan, 0); }, 0, 0},
      {"dimension", read({u"msg", u"0 0 1 0", u"cs 0 0 1 0 \"1"}), 1, 0},
      {"dimension of one point", read({u"msg", u"1 1 1 1", u"cs 0 0 1 0 \"1"}), 0, 0},
      {"block insertion", read({u"BL 0 0 b"}), 0, 1},
      {"two-point solid of one point", read({u"sl 0 0 0 0 0 0 0 0"}), 0, 0},
      {"three-point solid", read({u"sl 0 0 1 0 1 1"}), 1, 0},
      {"four-point solid", read({u"sl 0 0 1 0 1 1 0 1"}), 1, 0},
      {"four-point solid of one side", read({u"sl 0 0 1e-11 0 1 1 1 1.00000000005"}), 0, 0},
      {"arc solid sc with code 5", read({u"sc 0 0 1 1 0 0 90 5"}), 1, 0},
      {"arc solid se with code 5", read({u"se 0 0 1 1 0 0 90 5"}), 0, 0},
      {"ring solid", read({u"so 0 0 2 1 0 0 90 1"}), 1, 0},
      {"ring solid of a larger inner radius", read({u"sg 0 0 1 1 0 0 90 2"}), 0, 0},
  };
  for (const Row& r : rows) {
    TJGdata j;
    r.add(j);
    // The last check of the loop only asks whether some entity line was sent. That equals a count
    // of 1 only when the model holds a single entity, so a row that stores none or two must stop
    // here. The dimension rows feed three lines and still store one.
    ASSERT_EQ(j.EntN, 1) << r.what;
    const zar::RecolourCount c = zar::CountRecolour(j);
    EXPECT_EQ(c.entities, r.entities) << r.what;
    EXPECT_EQ(c.blocks, r.blocks) << r.what;
    j.S_Init();
    zar::RecolourAll(j, 1, {});
    const Lines sent = tztest::SentLines(j);
    // Compares two truth values: whether an entity line went out, and whether the count promised
    // one. For the block insertion both are false, as it has no command.
    EXPECT_EQ(std::any_of(sent.begin(), sent.end(), EntityLine), c.entities == 1) << r.what;
  }
}

// --- Per kind ------------------------------------------------------------------------------

TEST(ReEmitKinds, EachKindSendsItsCommandsInOrder) {
  // Group and layer go out as one hexadecimal digit, so layer 11 is "lyB". The tail returns to the
  // model's current group and layer, which are 0 here.
  const Lines head = {"lg2", "lyB"};
  const Lines tail = {"lg0", "ly0"};
  struct Row {
    const char* kind;
    std::function<void(TJGdata&)> add;
    Lines body;
  };
  // The bodies fix which attributes a kind sends. Text has no "lc", "lt" or "lw"; points and marks
  // send "pn" in place of "lc"; of the solids only the two-point one and "se" send "lw". The "z"
  // line comes last before the geometry, and for a dimension before "msg". The dimension from 0 0
  // to 3 4 has an empty text, so its length 5 is written.
  const Row rows[] = {
      {"line", [](TJGdata& j) { j.A_Line(1, 2, 3, 4); }, {"lc3", "lt4", "lw5", "z1", "1 2 3 4"}},
      {"circle", [](TJGdata& j) { j.A_Circle(1, 2, 3); }, {"lc3", "lt4", "lw5", "z1", "ci 1 2 3"}},
      {"arc",
       [](TJGdata& j) { j.A_Arc(1, 2, 3, 4, 5, 6, 7); },
       {"lc3", "lt4", "lw5", "z1", "ci 1 2 3 4 5 6 7"}},
      {"text",
       [](TJGdata& j) { j.A_Text(3, 1, 2, 3, 4, u" 文字"); },
       {"cn0 2.5 2.5 0 7", "cc2", "cn\"$<F>", "z1", "cr 1 2 3 4 \" 文字"}},
      {"point", [](TJGdata& j) { j.A_Ten(1, 2); }, {"pn6", "lw5", "z1", "pt 1 2"}},
      {"mark", [](TJGdata& j) { j.A_Mark(1, 2, 3, 45, 5); }, {"pn6", "lw5", "z1", "pt 1 2 3 45 5"}},
      {"dimension",
       [](TJGdata& j) { j.A_Dim(0, 0, 3, 4, 5, 6, 7, 8, u""); },
       {"lc3", "lt4", "lw5", "cn0 2.5 2.5 0 7", "cc2", "cn\"$<F>", "z1", "msg", "0 0 3 4",
        "cs 5 6 7 8 \"5"}},
      {"two-point solid",
       [](TJGdata& j) { j.A_Solid2(1, 2, 3, 4); },
       {"lc3", "lw5", "z1", "sl 1 2 3 4"}},
      {"three-point solid",
       [](TJGdata& j) { j.A_Solid3(1, 2, 3, 4, 5, 7); },
       {"lc3", "z1", "sl 1 2 3 4 5 7"}},
      {"four-point solid",
       [](TJGdata& j) { j.A_Solid4(1, 2, 3, 4, 5, 7, 8, 9); },
       {"lc3", "z1", "sl 1 2 3 4 5 7 8 9"}},
      {"arc solid sc",
       [](TJGdata& j) { j.A_SolidC(1, 2, 3, 4, 5, 6, 7, 100); },
       {"lc3", "z1", "sc 1 2 3 4 5 6 7 100"}},
      {"arc solid se, with width",
       [](TJGdata& j) { j.A_SolidD(1, 2, 3, 4, 5, 6, 7, 100); },
       {"lc3", "lw5", "z1", "se 1 2 3 4 5 6 7 100"}},
      {"ring solid so",
       [](TJGdata& j) { j.A_SolidO(1, 2, 3, 4, 5, 6, 7, 2); },
       {"lc3", "z1", "so 1 2 3 4 5 6 7 2"}},
      {"ring solid sg",
       [](TJGdata& j) { j.A_SolidG(1, 2, 3, 4, 5, 6, 7, 2); },
       {"lc3", "z1", "sg 1 2 3 4 5 6 7 2"}},
      {"block insertion", [](TJGdata& j) { AddBlock(j); }, {}},
      {"unknown kinds 0 and 16",
       [](TJGdata& j) {
         // Kinds run from 1 to 15, so 0 and 16 lie just outside at either end. The walk has to
         // pass over such an index entry without sending anything.
         TJGdataProbe p{j};
         p.AddEntNo(0, 0);
         p.AddEntNo(16, 0);
       },
       {}},
      {"index entries past their lists",
       [](TJGdata& j) {
         // Known kinds, but with list positions that hold no entity, one too high and one
         // negative. The expectation is the same as for an empty model, so each walk must check
         // the position before it uses it.
         TJGdataProbe p{j};
         p.AddEntNo(zar::KindNo(zar::EntKind::Line), 5000);
         p.AddEntNo(zar::KindNo(zar::EntKind::Circle), -1);
       },
       {}},
  };
  for (const Row& r : rows) {
    auto build = [&](TJGdata& j) {
      StandardAttributes(j);
      r.add(j);
    };
    // Without a body not even "lg2" and "lyB" appear, because the group and layer of a skipped
    // entity are not sent. What remains is the closing pair, which goes out because nothing was
    // sent since S_Init that it could repeat.
    Lines expected = r.body.empty() ? Lines{"lg0", "ly0"} : head;
    if (!r.body.empty()) {
      expected.insert(expected.end(), r.body.begin(), r.body.end());
      expected.insert(expected.end(), tail.begin(), tail.end());
    }
    EXPECT_EQ(expected, Emit(build, kStored, false)) << r.kind << " by S_EntAll";
    EXPECT_EQ(expected, Emit(build, kStored, true)) << r.kind << " by S_EntAllp";
  }
}

// The closing lines come from CurLGrp and CurLay and not from a fixed 0: group 3 and layer 10 give
// "lg3" and "lyA". They are sent even when there is no entity, with "bz" in front when Zusun is
// set.
TEST(ReEmitKinds, EmptyModelSendsOnlyBzAndTheClosingLayer) {
  for (bool grouped : {false, true}) {
    for (bool zusun : {false, true}) {
      auto build = [&](TJGdata& j) {
        j.Zusun = zusun;
        j.CurLGrp = 3;
        j.CurLay = 10;
      };
      Lines expected = {"lg3", "lyA"};
      if (zusun) expected.insert(expected.begin(), "bz");
      EXPECT_EQ(expected, Emit(build, kStored, grouped)) << grouped << zusun;
    }
  }
}

TEST(ReEmitKinds, BzComesFirst) {
  auto build = [](TJGdata& j) {
    j.Zusun = true;
    j.A_Ten(1, 2);
  };
  for (bool grouped : {false, true}) {
    const Lines got = Emit(build, kStored, grouped);
    // Calling front() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ("bz", got.front());
    EXPECT_EQ(1, std::count(got.begin(), got.end(), "bz"));
  }
}

// --- Overrides -----------------------------------------------------------------------------

TEST(ReEmitOverrides, OnlyMinusOneKeepsTheStoredValue) {
  struct Row {
    const char* what;
    std::function<void(TJGdata&)> add;
    Overrides a;
    Lines expected;  // after S_Init, closing lines included
  };
  auto line = [](TJGdata& j) { j.A_Line(1, 2, 3, 4); };
  auto point = [](TJGdata& j) { j.A_Ten(1, 2); };
  auto text = [](TJGdata& j) { j.A_Text(0, 1, 2, 3, 4, u"t"); };
  // Text of kind 2, which normally goes out as "cn2" without sizes. A colour override cannot
  // travel in that form, so the a6 row expects the sizes spelled out, "cn0 3 3 0 5"; the zeros
  // given to A_Mjs do not appear in it.
  auto text2 = [](TJGdata& j) {
    j.A_Mjs(2, 0, 0, 0, 0, 0);
    j.A_Text(0, 1, 2, 3, 4, u"t");
  };
  // Colour 10 is the one whose solids carry a value of their own after the number, here "lc10
  // 255".
  auto solid10 = [](TJGdata& j) {
    j.A_Col(10, 0);
    j.A_SCol(255);
    j.A_Solid2(1, 2, 3, 4);
  };
  auto solid3 = [](TJGdata& j) { j.A_Solid3(1, 2, 3, 4, 5, 7); };
  // a8 counts only when a3 is 10 and the entity is a solid: solid10 with a3 10 and a8 65280 sends
  // "lc10 65280", while a3 -1 keeps 255 and a3 3 sends plain "lc3". On a line a3 10 is just
  // "lc10". A negative a8 is sent as 0. With a1 0 the closing "lg0" is missing because group 0 was
  // already the last one sent.
  const Row rows[] = {
      {"a1 -1: stored group",
       line,
       {-1, -1, -1, -1, -1, -1, -1, -1},
       {"lg2", "lyB", "lc3", "lt4", "lw5", "z1", "1 2 3 4", "lg0", "ly0"}},
      {"a1 16: stored group",
       line,
       {16, -1, -1, -1, -1, -1, -1, -1},
       {"lg2", "lyB", "lc3", "lt4", "lw5", "z1", "1 2 3 4", "lg0", "ly0"}},
      {"a1 99: stored group",
       line,
       {99, -1, -1, -1, -1, -1, -1, -1},
       {"lg2", "lyB", "lc3", "lt4", "lw5", "z1", "1 2 3 4", "lg0", "ly0"}},
      {"a1 0 and a2 15",
       line,
       {0, 15, -1, -1, -1, -1, -1, -1},
       {"lg0", "lyF", "lc3", "lt4", "lw5", "z1", "1 2 3 4", "ly0"}},
      {"a2 -7: stored layer",
       line,
       {0, -7, -1, -1, -1, -1, -1, -1},
       {"lg0", "lyB", "lc3", "lt4", "lw5", "z1", "1 2 3 4", "ly0"}},
      {"a3 -2 is a colour number",
       line,
       {-1, -1, -2, -1, -1, -1, -1, -1},
       {"lg2", "lyB", "lc-2", "lt4", "lw5", "z1", "1 2 3 4", "lg0", "ly0"}},
      {"a3 10 on a line is colour 10",
       line,
       {-1, -1, 10, -1, -1, -1, -1, 65280},
       {"lg2", "lyB", "lc10", "lt4", "lw5", "z1", "1 2 3 4", "lg0", "ly0"}},
      {"a4, a5 on a line",
       line,
       {-1, -1, -1, 7, 40000, -1, -1, -1},
       {"lg2", "lyB", "lc3", "lt7", "lw0", "z1", "1 2 3 4", "lg0", "ly0"}},
      {"a3 10 on a point",
       point,
       {-1, -1, 10, 7, 8, 9, 5, 65280},
       {"lg2", "lyB", "pn10", "lw8", "z1", "pt 1 2", "lg0", "ly0"}},
      {"a3..a5 and a8 leave a text alone",
       text,
       {-1, -1, 9, 9, 9, -1, -1, 9},
       {"lg2", "lyB", "cn0 2.5 2.5 0 7", "cc2", "cn\"$<F>", "z1", "ch 1 2 3 4 \"t", "lg0", "ly0"}},
      {"a6 sends a kind-2 text as free size",
       text2,
       {-1, -1, -1, -1, -1, 5, -1, -1},
       {"lg2", "lyB", "cn0 3 3 0 5", "cc2", "cn\"$<F>", "z1", "ch 1 2 3 4 \"t", "lg0", "ly0"}},
      {"a6 -1 keeps the kind",
       text2,
       {-1, -1, -1, -1, -1, -1, -1, -1},
       {"lg2", "lyB", "cn2", "cc2", "cn\"$<F>", "z1", "ch 1 2 3 4 \"t", "lg0", "ly0"}},
      {"a7 9 is handed on",
       text,
       {-1, -1, -1, -1, -1, -1, 9, -1},
       {"lg2", "lyB", "cn0 2.5 2.5 0 7", "cc0", "cn\"$<F>", "z1", "ch 1 2 3 4 \"t", "lg0", "ly0"}},
      {"solid of colour 10 keeps its value",
       solid10,
       {-1, -1, -1, -1, -1, -1, -1, 65280},
       {"lg2", "lyB", "lc10 255", "lw5", "z1", "sl 1 2 3 4", "lg0", "ly0"}},
      {"a3 10 sends a8",
       solid10,
       {-1, -1, 10, -1, -1, -1, -1, 65280},
       {"lg2", "lyB", "lc10 65280", "lw5", "z1", "sl 1 2 3 4", "lg0", "ly0"}},
      {"a3 3 ignores a8",
       solid10,
       {-1, -1, 3, -1, -1, -1, -1, 65280},
       {"lg2", "lyB", "lc3", "lw5", "z1", "sl 1 2 3 4", "lg0", "ly0"}},
      {"stored colour 3 with a8 only",
       solid3,
       {-1, -1, -1, -1, 9, -1, -1, 65280},
       {"lg2", "lyB", "lc3", "z1", "sl 1 2 3 4 5 7", "lg0", "ly0"}},
      {"a3 10 on a solid of colour 3",
       solid3,
       {-1, -1, 10, -1, -1, -1, -1, -5},
       {"lg2", "lyB", "lc10 0", "z1", "sl 1 2 3 4 5 7", "lg0", "ly0"}},
  };
  for (const Row& r : rows) {
    auto build = [&](TJGdata& j) {
      StandardAttributes(j);
      r.add(j);
    };
    // No row has a polyline segment, so both walks must give the same lines in the same order.
    EXPECT_EQ(r.expected, Emit(build, r.a, false)) << r.what;
    EXPECT_EQ(r.expected, Emit(build, r.a, true)) << r.what << " (S_EntAllp)";
  }
}

TEST(ReEmitOverrides, DimensionTakesLayerFromItselfAndPenFromItsLine) {
  auto build = [](TJGdata& j) {
    StandardAttributes(j);
    j.A_Mjs(3, 0, 0, 0, 0, 0);
    j.A_Dim(0, 0, 3, 4, 5, 6, 7, 8, u"D");
    // The three parts of the dimension get different values, so each output line shows which part
    // it was read from. The attribute bits are 16 on the dimension, 2 on its line and 4 on its
    // text; only "z5" appears, so only the dimension's own bits are sent.
    TZarEntDim& d = j.EntDim[0];
    d.att.Attr = 16;
    d.att.Col = 9;
    d.att.Ltp = 9;
    d.att.Wid = 9;
    d.lin.att.LGrp = 5;
    d.lin.att.Lay = 5;
    d.lin.att.Col = 101;
    d.lin.att.Ltp = 2;
    d.lin.att.Wid = 1;
    d.lin.att.Attr = 2;
    d.txt.att.LGrp = 6;
    d.txt.att.Attr = 4;
    d.txt.cc = 8;
  };
  EXPECT_EQ((Lines{"lg2", "lyB", "lc101", "lt2", "lw1", "cn3", "cc8", "cn\"$<F>", "z5", "msg",
                   "0 0 3 4", "cs 5 6 7 8 \"D", "lg0", "ly0"}),
            Emit(build, kStored, false));
  // Overrides reach the dimension through the same commands: a3 to a5 replace the line's pen, a6
  // turns "cn3" into a free size of colour 4, and a7 gives "cc3". The a8 value 77 leaves no trace,
  // as a dimension is no solid. The closing "ly0" follows although layer 0 was sent last, because
  // the group changed in between.
  EXPECT_EQ((Lines{"lg1", "ly0", "lc7", "lt8", "lw9", "cn0 3 3 0 4", "cc3", "cn\"$<F>", "z5", "msg",
                   "0 0 3 4", "cs 5 6 7 8 \"D", "lg0", "ly0"}),
            Emit(build, {1, 0, 7, 8, 9, 4, 3, 77}, false));
}

// --- Polylines -----------------------------------------------------------------------------

TEST(ReEmitPolylines, GroupedByNumberAfterEverythingElse) {
  // Index: 0 line of polyline 2, 1 line of its own, 2 line of polyline 1, 3 line of
  // polyline 2, 4 circle.
  auto build = [](TJGdata& j) {
    // Line k stands at x = k, so the first number of an output line tells which entity it is.
    for (int k = 0; k < 4; ++k) j.A_Line(k, 0, k, 1);
    j.A_Circle(0, 0, 1);
    const int32_t crv[] = {2, 0, 1, 2};
    for (int k = 0; k < 4; ++k) j.EntLine[static_cast<size_t>(k)].CrvNo = crv[k];
  };
  // The plain walk ignores polyline numbers: strict index order, no "pl" and no "#".
  EXPECT_EQ(
      (Lines{"lg0", "ly0", "lc1", "lt1", "0 0 0 1", "1 0 1 1", "2 0 2 1", "3 0 3 1", "ci 0 0 1"}),
      Emit(build, kStored, false));
  // The first pass writes what belongs to no polyline, index 1 and the circle. The numbers then
  // follow in ascending order: polyline 1 with index 2, then polyline 2 with indices 0 and 3 in
  // their stored order. No attribute is repeated, since none changed.
  EXPECT_EQ((Lines{"lg0", "ly0", "lc1", "lt1", "1 0 1 1", "ci 0 0 1", "pl", "2 0 2 1", "#", "pl",
                   "0 0 0 1", "3 0 3 1", "#"}),
            Emit(build, kStored, true));
}

// Pen lines go out only on a change, "z" lines before every entity that has the bits. Segment 2
// changes the colour, so "lc5" and "z2" stand inside the group; segment 3 has the same colour and
// bits and sends "z2" again but no "lc5".
TEST(ReEmitPolylines, SegmentAttributesAndSingleSegmentGroups) {
  auto build = [](TJGdata& j) {
    j.A_Line(0, 0, 1, 0);
    j.A_Attr(2);
    j.A_Col(5, 0);
    j.A_Line(1, 0, 2, 0);
    j.A_Line(5, 5, 6, 6);
    j.EntLine[0].CrvNo = 4;
    j.EntLine[1].CrvNo = 4;
    j.EntLine[2].CrvNo = 7;  // alone in its polyline
  };
  // Attribute lines of a segment come before "pl" for the first one, inside the group
  // for the others; a one-segment polyline still gets "pl" and "#".
  EXPECT_EQ((Lines{"lg0", "ly0", "lc1", "lt1", "pl", "0 0 1 0", "lc5", "z2", "1 0 2 0", "#", "pl",
                   "z2", "5 5 6 6", "#"}),
            Emit(build, kStored, true));
}

// --- Escape --------------------------------------------------------------------------------

struct EscRun {
  // The writer's lines as they stand after the run, and how often the Escape key was asked for.
  // Together they show where a walk stopped.
  Lines lines;
  int32_t polls;
};

// Builds, resets the writer, sends "hd" and runs op (S_EntAll or S_EntAllp with every
// override -1 by default) with Escape down at poll downAt.
EscRun RunWithEscape(const std::function<void(TJGdata&)>& build, bool grouped, int32_t downAt,
                     const std::function<void(TJGdata&)>& op = nullptr) {
  TJGdata j;
  build(j);
  j.S_Init();
  j.SendMem(u"hd");  // an earlier line, thrown away on an abort as well
  EscScript esc;
  // Polls count from 1, so 1 aborts at the first one. The tests pass 0 for a key that is never
  // down.
  esc.downAt = downAt;
  {
    // The guard covers the walk alone: the model is built before it, and the inner scope ends it
    // before the lines and the poll count are read.
    EscGuard g(esc);
    if (op) {
      op(j);
    } else {
      grouped ? EntAllp(j, kStored) : EntAll(j, kStored);
    }
  }
  return {tztest::SentLines(j), esc.polls};
}

void Points(TJGdata& j, int n) {
  // Group 2 differs from the current group 0, so a walk that got as far as a point has to send
  // "lg0" and "ly0" at the end, also after an abort.
  j.A_LGrp(2);
  for (int i = 0; i < n; ++i) j.A_Ten(i, 0);
}

// A poll comes before the entities at positions 0, 100, 200 and so on, which makes n / 100 rounded
// up: 100 entities give 1 poll, 101 give 2 and 301 give 4. An empty model is never polled. The
// grouped walk adds nothing here, as there is no polyline.
TEST(ReEmitEscape, PolledAtEveryHundredthEntity) {
  for (bool grouped : {false, true}) {
    const struct {
      int n, polls;
    } rows[] = {{0, 0}, {1, 1}, {100, 1}, {101, 2}, {250, 3}, {300, 3}, {301, 4}};
    for (const auto& r : rows) {
      EXPECT_EQ(r.polls, RunWithEscape([&](TJGdata& j) { Points(j, r.n); }, grouped, 0).polls)
          << r.n << " entities, grouped " << grouped;
    }
  }
}

TEST(ReEmitEscape, AbortThrowsTheBufferAwayAndStillClosesTheLayer) {
  for (bool grouped : {false, true}) {
    // Held at the start: nothing of the model, "hd" gone too.
    EscRun r = RunWithEscape([](TJGdata& j) { Points(j, 250); }, grouped, 1);
    EXPECT_EQ(1, r.polls);
    EXPECT_EQ((Lines{"lg0", "ly0"}), r.lines) << grouped;
    // Held at position 200: the closing lines follow what was last sent.
    r = RunWithEscape([](TJGdata& j) { Points(j, 250); }, grouped, 3);
    EXPECT_EQ(3, r.polls);
    EXPECT_EQ((Lines{"lg0", "ly0"}), r.lines) << grouped;
    // On group 0 throughout, the closing lines send nothing and the buffer stays empty.
    r = RunWithEscape(
        [](TJGdata& j) {
          // These points stay on group 0. Poll 2 falls at position 100, after "lg0" and "ly0" were
          // sent with the first points. The abort drops those lines, but the writer still takes
          // them as the last ones sent, so the closing pair is left out.
          for (int i = 0; i < 150; ++i) j.A_Ten(i, 0);
        },
        grouped, 2);
    EXPECT_EQ(Lines{}, r.lines) << grouped;
  }
}

TEST(ReEmitEscape, SecondPassPollsOncePerPolylineNumberUsedOrNot) {
  // 120 points, then segments of polylines 2 and 5: numbers 1, 3 and 4 are unused.
  auto build = [](TJGdata& j) {
    Points(j, 120);
    // Back to group 0 so that the segments end on the current group. No closing lines follow them
    // then, and the last "#" is the last line of the output, which the check of the final seven
    // lines needs.
    j.A_LGrp(0);
    j.A_Line(0, 0, 1, 0);
    j.A_Line(1, 0, 2, 0);
    j.A_Line(2, 0, 3, 0);
    j.EntLine[0].CrvNo = 5;
    j.EntLine[1].CrvNo = 2;
    j.EntLine[2].CrvNo = 5;
  };
  const EscRun all = RunWithEscape(build, true, 0);
  // The first pass has 123 entities and polls at positions 0 and 100. The second polls once for
  // each number from 1 to the highest, 5. So poll 2 + k belongs to polyline number k, which the
  // aborts below rely on.
  EXPECT_EQ(2 + 5, all.polls);
  const Lines groups = {"pl", "1 0 2 0", "#", "pl", "0 0 1 0", "2 0 3 0", "#"};
  // Guards the iterator arithmetic on the next line: end() - 7 is undefined when fewer than seven
  // lines were sent.
  ASSERT_GE(all.lines.size(), groups.size());
  EXPECT_EQ(groups, Lines(all.lines.end() - 7, all.lines.end()));

  // Escape at the poll for number 4 (an unused one): aborted after polyline 2 was sent.
  EscRun r = RunWithEscape(build, true, 2 + 4);
  EXPECT_EQ(2 + 4, r.polls);
  EXPECT_EQ(Lines{}, r.lines);  // everything ended on group 0, layer 0
  // Escape in the first pass: no poll of the second pass.
  r = RunWithEscape(build, true, 2);
  EXPECT_EQ(2, r.polls);
  // The last lines sent before this abort belonged to group 2 points, so here the closing pair is
  // needed, unlike in the aborts of the second pass.
  EXPECT_EQ((Lines{"lg0", "ly0"}), r.lines);
  // Escape at the poll for number 5: after everything but the last polyline.
  r = RunWithEscape(build, true, 2 + 5);
  EXPECT_EQ(2 + 5, r.polls);
  EXPECT_EQ(Lines{}, r.lines);
  // One poll too many is never made.
  r = RunWithEscape(build, true, 2 + 6);
  EXPECT_EQ(2 + 5, r.polls);
  EXPECT_EQ(all.lines, r.lines);
}

// --- The abort check ------------------------------------------------------------------------

TEST(ReEmitAbortCheck, ReplacesTheEscapeKeyOrSwitchesItOff) {
  enum class Check { Default, AbortAtSecondAsk, Never, None };
  const struct {
    Check check;
    bool completed;
    int32_t asked;       // asks of the custom check
    int32_t escPolls;    // polls of the Escape key, which is down at the first one
  } rows[] = {
      {Check::Default, false, 0, 1},
      {Check::AbortAtSecondAsk, false, 2, 0},
      {Check::Never, true, 3, 0},
      {Check::None, true, 0, 0},
  };
  for (const bool grouped : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << "check " << int(r.check) << ", grouped " << grouped);
      TJGdata j;
      // These points are there for DataInit to clear. If it kept them the model would hold 500,
      // and both the three asks and the 250 "pt" lines expected below would be wrong.
      Points(j, 250);
      int32_t asked = 0;
      if (r.check == Check::AbortAtSecondAsk) j.SetAbortCheck([&] { return ++asked == 2; });
      // Never true, but it still counts, so the row can tell a check that was asked and said no
      // from one that was not asked.
      if (r.check == Check::Never) j.SetAbortCheck([&] { return ++asked < 0; });
      if (r.check == Check::None) j.SetAbortCheck(nullptr);
      j.DataInit();  // keeps the check
      Points(j, 250);
      j.S_Init();
      j.SendMem(u"hd");
      EscScript esc;
      esc.downAt = 1;
      bool completed = false;
      {
        EscGuard g(esc);
        const auto all = [](int32_t) { return true; };
        // Both calls return true when the walk reached its end and false when it was aborted. The
        // filter accepts every entity, so the output is that of the full model.
        completed = grouped ? j.S_EntIfp(all) : j.S_EntIf(all);
      }
      EXPECT_EQ(r.completed, completed);
      EXPECT_EQ(r.asked, asked);
      EXPECT_EQ(r.escPolls, esc.polls);
      const Lines lines = tztest::SentLines(j);
      if (r.completed) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("hd", lines.front());
        EXPECT_EQ(250, std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.starts_with("pt "); }));
      } else {
        EXPECT_EQ((Lines{"lg0", "ly0"}), lines);
      }
    }
  }
}

// The 150 points are asked about at positions 0 and 100, and the second ask aborts. AbortRequested
// goes through the same check, so calling it by hand raises the counter to 3 and gets a no,
// because only the second ask is answered with yes.
TEST(ReEmitAbortCheck, InterruptsTheUnfilteredSendsAndIsAskedOnItsOwn) {
  TJGdata j;
  Points(j, 150);
  int32_t asked = 0;
  j.SetAbortCheck([&] { return ++asked == 2; });
  j.S_Init();
  j.S_EntAllp();
  EXPECT_EQ(2, asked);
  EXPECT_EQ((Lines{"lg0", "ly0"}), tztest::SentLines(j));
  EXPECT_FALSE(j.AbortRequested());  // the third ask, made by hand
  EXPECT_EQ(3, asked);
  j.SetAbortCheck({});
  EXPECT_FALSE(j.AbortRequested());
}

// --- The linear S_EntAllp against the plain walk -----------------------------------------

// A model of every kind with changing attributes; lines get polyline numbers with gaps,
// interleaved with each other and with other entities, some 0 or negative.
void BuildRandomModel(TJGdata& j, uint32_t seed, int n, int32_t maxCrv) {
  // The model depends on the arguments alone. This matters because every run builds it again: the
  // reference and the walk under test, and each Escape position, must see the same entities. The
  // order of the pick calls is part of that, so a new call changes every model after it.
  std::mt19937 rng(seed);
  auto pick = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  // Halves from -20 to 20, which a double holds exactly.
  auto num = [&] { return pick(-40, 40) * 0.5; };
  j.WidF = pick(0, 1) == 1;
  j.Zusun = pick(0, 3) == 0;
  j.CurLGrp = pick(0, 3);
  j.CurLay = pick(0, 3);
  for (int i = 0; i < n; ++i) {
    // Attributes change only now and then, so stretches of equal values, where the writer leaves
    // lines out, alternate with changes. Regrouping the segments moves those changes, which is
    // where two walks could differ.
    if (pick(0, 3) == 0) j.A_LGrp(pick(0, 2));
    if (pick(0, 3) == 0) j.A_Lay(pick(0, 2));
    if (pick(0, 3) == 0) j.A_Col(pick(0, 1) ? 10 : pick(1, 3), 0);
    if (pick(0, 5) == 0) j.A_Ltp(pick(1, 3), 0);
    if (pick(0, 5) == 0) j.A_Wid(pick(0, 2));
    if (pick(0, 5) == 0) j.A_PCol(pick(1, 3), 0);
    if (pick(0, 5) == 0) j.A_SCol(pick(0, 3) * 100);
    if (pick(0, 5) == 0) j.A_Mjs(pick(0, 3), 2, 2, 0, pick(1, 3), 0);
    // Set for every entity, unlike the attributes above: three in four have no bits, the rest a
    // random mix of the five.
    j.A_Attr(pick(0, 3) == 0 ? pick(0, 31) : 0);
    // Two entities in three are lines, kind 1, to give the polylines enough segments. The others
    // are drawn evenly from kinds 2 to 15.
    const auto kind = static_cast<zar::EntKind>(pick(0, 2) ? 1 : pick(2, 15));
    const double x = num(), y = num();
    switch (kind) {
      using enum zar::EntKind;
      case Line:
        j.A_Line(x, y, x + 1, y + num());
        break;
      case Circle:
        j.A_Circle(x, y, 1);
        break;
      case Arc:
        j.A_Arc(x, y, 1, 0, 90, 1, 0);
        break;
      case Text:
        j.A_Text(pick(0, 9), x, y, 1, 0, u"文字 t");
        break;
      case Point:
        j.A_Ten(x, y);
        break;
      case Mark:
        j.A_Mark(x, y, 1, 0, pick(-7, 11));
        break;
      case Dim:
        j.A_Dim(x, y, x + 2, y, x, y + 1, 1, 0, pick(0, 1) ? u"" : u"12");
        break;
      case Block:
        AddBlock(j);
        break;
      case Solid2:
        j.A_Solid2(x, y, x + 1, y);
        break;
      case Solid3:
        j.A_Solid3(x, y, x + 1, y, x, y + 1);
        break;
      case Solid4:
        j.A_Solid4(x, y, x + 1, y, x + 1, y + 1, x, y + 1);
        break;
      case SolidC:
        j.A_SolidC(x, y, 2, 1, 0, 0, 90, 0);
        break;
      case SolidE:
        j.A_SolidD(x, y, 2, 1, 0, 0, 90, 100);
        break;
      case SolidO:
        j.A_SolidO(x, y, 2, 1, 0, 0, 90, 1);
        break;
      case SolidG:
        j.A_SolidG(x, y, 2, 1, 0, 0, 90, 1);
        break;
    }
  }
  // Of ten lines, two on average get number 0, one gets -1 to -3, and seven get a polyline from 1
  // to maxCrv. With 450 entities and maxCrv 300 that is about 300 lines and 210 segments for 300
  // numbers, so many numbers stay unused and leave gaps.
  for (int32_t k = 0; k < j.EntLineN; ++k) {
    const int32_t r = pick(0, 9);
    j.EntLine[static_cast<size_t>(k)].CrvNo = r < 2 ? 0 : r == 2 ? -pick(1, 3) : pick(1, maxCrv);
  }
}

// Runs the grouped walk or the reference under identical conditions, through the op hook of
// RunWithEscape, so their lines and poll counts can be compared directly.
EscRun RunEntAllp(const std::function<void(TJGdata&)>& build, const Overrides& a, int32_t downAt,
                  bool reference) {
  return RunWithEscape(build, true, downAt, [&](TJGdata& j) {
    reference ? tztest::ReferenceEntAllp(j, a) : EntAllp(j, a);
  });
}

TEST(ReEmitLinear, SameOutputAndPollsAsThePlainWalk) {
  const Overrides overrides[] = {
      kStored, {1, -1, 3, -1, 2, -1, -1, -1}, {-1, 4, 10, 5, -1, 6, 7, 255}};
  const struct {
    int n;
    int32_t maxCrv;
  } shapes[] = {{0, 1}, {1, 1}, {7, 3}, {60, 9}, {260, 40}, {450, 300}};
  int compared = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const auto& s : shapes) {
      auto build = [&](TJGdata& j) { BuildRandomModel(j, seed, s.n, s.maxCrv); };
      // Seeds 1 to 6 use each of the three override sets twice.
      const Overrides& a = overrides[seed % 3];
      const EscRun ref = RunEntAllp(build, a, 0, true);
      const EscRun got = RunEntAllp(build, a, 0, false);
      // Asserted before the Escape loop, because the loop takes its range from the reference's
      // poll count.
      ASSERT_EQ(ref.lines, got.lines) << "seed " << seed << ", " << s.n << " entities";
      ASSERT_EQ(ref.polls, got.polls) << "seed " << seed << ", " << s.n << " entities";
      // Escape at every poll of the small models, at a spread of polls of the large ones.
      const int32_t step = ref.polls <= 40 ? 1 : ref.polls / 25;
      // The upper limit is one poll more than were made, an Escape that never arrives, and is
      // reached for certain when the step is 1. A large model with 305 polls has step 305 / 25 =
      // 12 and is tried at 1, 13, 25 and so on up to 301, which is 26 positions.
      for (int32_t at = 1; at <= ref.polls + 1; at += step) {
        const EscRun r = RunEntAllp(build, a, at, true);
        const EscRun g = RunEntAllp(build, a, at, false);
        ASSERT_EQ(r.lines, g.lines)
            << "seed " << seed << ", " << s.n << " entities, Escape at poll " << at;
        ASSERT_EQ(r.polls, g.polls) << "seed " << seed << ", Escape at poll " << at;
        ++compared;
      }
    }
  }
  // Keeps the test from passing with hardly any Escape position tried.
  EXPECT_GT(compared, 100);
}

TEST(ReEmitLinear, SparseHugePolylineNumbers) {
  // Numbers far above the model size, set by hand: same output, one poll per number.
  // Enough segments per number that an unstable sort would reorder them.
  auto build = [](TJGdata& j) {
    for (int k = 0; k < 90; ++k) j.A_Line(k, 0, k, 1);
    j.A_Circle(0, 0, 1);
    const int32_t crv[] = {200000, 3, 200000, 0, 3, 150000, 200000};
    // The stride of 5 over 7 entries scatters the numbers: k = 0 to 6 gives 200000, 150000, 0, 3,
    // 200000, 3, 200000. Segments of one polyline are therefore never all neighbours, and their
    // stored order has to survive the grouping.
    for (int k = 0; k < 90; ++k) j.EntLine[static_cast<size_t>(k)].CrvNo = crv[(k * 5) % 7];
  };
  const EscRun ref = RunEntAllp(build, kStored, 0, true);
  const EscRun got = RunEntAllp(build, kStored, 0, false);
  EXPECT_EQ(ref.lines, got.lines);
  // One poll for the 91 entities of the first pass, then one for each number up to 200000,
  // although only three of them occur. The count must stay the same however the empty numbers are
  // passed over.
  EXPECT_EQ(1 + 200000, got.polls);
  // Aborts at the poll for number 150000, which comes before that polyline is sent.
  const EscRun abortRef = RunEntAllp(build, kStored, 1 + 150000, true);
  const EscRun abortGot = RunEntAllp(build, kStored, 1 + 150000, false);
  EXPECT_EQ(abortRef.lines, abortGot.lines);
  EXPECT_EQ(1 + 150000, abortGot.polls);
}

}  // namespace
