// Changing the selection: entities sent one at a time or a chosen part of them, typed
// access, moving, polylines from the builder, and index entries that name no record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "EscapeScript.h"
#include "TestUtil.h"
#include "WriterLines.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>

namespace {

using Lines = std::vector<std::string>;
using Overrides = std::array<int32_t, 8>;
using zar::EntKind;

constexpr Overrides kStored = {-1, -1, -1, -1, -1, -1, -1, -1};
// Every override in force, solids in their own colour value.
constexpr Overrides kAll = {3, 4, 10, 2, 7, 5, 1, 65280};

// Every kind, polylines (one split by a "z1", one left open at the end), a dimension with
// an empty text, a block insertion, attribute changes and "bz".
constexpr const char* kDrawing =
    "bz\r\nlg1\r\nly2\r\nlc3\r\nlt4\r\nlw5\r\n"
    "pl\r\n0 0 10 0\r\n10 0 10 10\r\n#\r\n5 5 6 6\r\n"
    "ci 1 2 3\r\nci 1 2 3 0 90 1 0\r\n"
    "cn0 2.5 2.5 0 7\r\ncc2\r\ncn$<F>\r\nch 0 0 1 0 \"hello world\r\ncv 3 3 0 1 \"v\r\n"
    "pn6\r\npt 1 1\r\npt 2 2 1.5 45 3\r\n"
    "msg\r\n0 0 3 4\r\ncs 1 1 1 0 \"\r\n"
    "BL 5 5 \"blk\r\n"
    "lc10 255\r\nsl 0 0 1 1\r\nsl 0 0 1 0 0 1\r\nsl 0 0 1 0 1 1 0 1\r\n"
    "lc7\r\nsc 0 0 5 1 0 0 90 0\r\nse 0 0 5 1 0 0 90 100\r\nso 0 0 5 1 0 0 90 2\r\n"
    "sg 0 0 5 1 0 0 90 2\r\n"
    "ly3\r\npl\r\n20 20 30 30\r\nz1\r\n30 30 40 40\r\n";

// A model read from kDrawing, ready to send.
class Drawing {
 public:
  Drawing() {
    const std::u16string fn = dir_.file("sel.zar");
    tztest::WriteBytes(dir_.path() / "sel.zar", kDrawing);
    EXPECT_TRUE(jg.OpenTempFile(fn));
    jg.S_Init();
  }
  TJGdata jg;

 private:
  tztest::ScratchDir dir_;
};

Lines Sent(TJGdata& jg, const std::function<void(TJGdata&)>& run) {
  return tztest::LinesOf(jg, run);
}

// Leaves in the index only the entries that `keep` chooses (asked with each entry's
// position), in their order: the model for which a bulk send must send what a filtered
// send sends.
void KeepOnly(TJGdata& j, const std::function<bool(int32_t)>& keep) {
  int32_t n = 0;
  for (int32_t i = 0; i < j.EntN; ++i)
    if (keep(i)) j.EntNo[static_cast<size_t>(n++)] = j.EntNo[static_cast<size_t>(i)];
  j.EntN = n;
}

TEST(SendChosen, KeepingEverythingSendsExactlyTheBulkSends) {
  for (const Overrides& a : {kStored, kAll}) {
    Drawing all, kept, allp, keptp;
    auto keepAll = [](int32_t) { return true; };
    const Lines bulk = Sent(all.jg, [&](TJGdata& j) {
      j.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    });
    const Lines bulkp = Sent(allp.jg, [&](TJGdata& j) {
      j.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    });
    bool done = false, donep = false;
    EXPECT_EQ(Sent(kept.jg, [&](TJGdata& j) {
                done = j.S_EntIf(keepAll, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
              }),
              bulk);
    EXPECT_EQ(Sent(keptp.jg, [&](TJGdata& j) {
                donep = j.S_EntIfp(keepAll, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
              }),
              bulkp);
    EXPECT_TRUE(done);
    EXPECT_TRUE(donep);
    // Every kind but the block insertion reached the stream.
    EXPECT_GT(bulk.size(), 30u);
  }
}

// One entity of every kind (index entries 0..16: the two lines of polyline 1, circle, arc,
// text, point, mark, dimension, the seven solids, a loose line, the line of polyline 2),
// with values that differ field by field, so that a line sent from the wrong list, with
// the wrong keyword or with two values swapped shows in the literal lines below.
constexpr const char* kDistinct =
    "pl\r\n1 2 3 4\r\n3 4 5 6\r\n#\r\n"
    "ci 7 8 9\r\nci 1 2 3 4 5 6 7\r\ncn$<F>\r\nch 1 2 3 4 \"t\r\npt 5 6\r\npt 1 2 3 4 5\r\n"
    "msg\r\n1 2 3 4\r\ncs 5 6 7 8 \"d\r\n"
    "sl 1 2 3 4\r\nsl 1 2 3 4 5 7\r\nsl 1 2 3 4 5 7 8 9\r\n"
    "sc 1 2 3 4 5 6 7 5\r\nse 11 12 13 14 15 16 17 100\r\nso 1 2 3 4 5 6 7 2\r\n"
    "sg 11 12 13 14 15 16 17 12\r\n7 8 9 10\r\npl\r\n9 9 8 8\r\n#\r\n";

Lines SentFromDistinct(const std::function<void(TJGdata&)>& run) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "d.zar", kDistinct);
  TJGdata jg;
  EXPECT_TRUE(jg.OpenTempFile(dir.file("d.zar")));
  EXPECT_EQ(jg.EntN, 17);
  jg.S_Init();
  return Sent(jg, run);
}

TEST(SendChosen, SendsTheChosenEntriesAsTheseLines) {
  struct Case {
    const char* name;
    bool grouped;
    std::function<bool(int32_t)> keep;
    Lines lines;
  };
  const Lines start = {"lg0", "ly0", "lc1", "lt1"};
  auto with = [&](Lines tail) {
    Lines l = start;
    l.insert(l.end(), tail.begin(), tail.end());
    return l;
  };
  const Case cases[] = {
      {"odd entries", false, [](int32_t i) { return i % 2 == 1; },
       with({"3 4 5 6", "ci 1 2 3 4 5 6 7", "pn1", "pt 5 6", "cn1", "cc0", "cn\"$<F>", "msg",
             "1 2 3 4", "cs 5 6 7 8 \"d", "sl 1 2 3 4 5 7", "sc 1 2 3 4 5 6 7 5",
             "so 1 2 3 4 5 6 7 2", "7 8 9 10"})},
      {"even entries", false, [](int32_t i) { return i % 2 == 0; },
       with({"1 2 3 4", "ci 7 8 9", "cn1", "cc0", "cn\"$<F>", "ch 1 2 3 4 \"t", "pn1",
             "pt 1 2 3 4 5", "sl 1 2 3 4", "sl 1 2 3 4 5 7 8 9", "se 11 12 13 14 15 16 17 100",
             "sg 11 12 13 14 15 16 17 12", "9 9 8 8"})},
      {"odd entries and the first, polylines last", true,
       [](int32_t i) { return i % 2 == 1 || i == 0; },
       with({"ci 1 2 3 4 5 6 7", "pn1", "pt 5 6", "cn1", "cc0", "cn\"$<F>", "msg", "1 2 3 4",
             "cs 5 6 7 8 \"d", "sl 1 2 3 4 5 7", "sc 1 2 3 4 5 6 7 5", "so 1 2 3 4 5 6 7 2",
             "7 8 9 10", "pl", "1 2 3 4", "3 4 5 6", "#"})},
      {"the solids and polyline 2, polylines last", true,
       [](int32_t i) { return i >= 8; },
       {"lg0", "ly0", "lc1", "sl 1 2 3 4", "sl 1 2 3 4 5 7", "sl 1 2 3 4 5 7 8 9",
        "sc 1 2 3 4 5 6 7 5", "se 11 12 13 14 15 16 17 100", "so 1 2 3 4 5 6 7 2",
        "sg 11 12 13 14 15 16 17 12", "lt1", "7 8 9 10", "pl", "9 9 8 8", "#"}},
      {"nothing", false, [](int32_t) { return false; }, {"lg0", "ly0"}},
  };
  for (const Case& c : cases) {
    const Lines got = SentFromDistinct([&](TJGdata& j) {
      const bool done = c.grouped ? j.S_EntIfp(c.keep, -1, -1, -1, -1, -1, -1, -1, -1)
                                  : j.S_EntIf(c.keep, -1, -1, -1, -1, -1, -1, -1, -1);
      EXPECT_TRUE(done) << c.name;
    });
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

// Of the arc solids only kind 13 sends its width, as the two-point solid does; the width
// line goes out once, before the first entity that sends it.
TEST(SendChosen, OnlyTheSeSolidAmongTheArcSolidsSendsItsWidth) {
  for (const auto& [drawing, lines] : {
           std::pair<const char*, Lines>{
               "lw7\r\nsc 1 2 3 4 5 6 7 5\r\nse 11 12 13 14 15 16 17 100\r\n",
               {"lg0", "ly0", "lc1", "sc 1 2 3 4 5 6 7 5", "lw7", "se 11 12 13 14 15 16 17 100"}},
           std::pair<const char*, Lines>{
               "lw7\r\nso 1 2 3 4 5 6 7 2\r\nsg 11 12 13 14 15 16 17 12\r\nsl 1 2 3 4\r\n",
               {"lg0", "ly0", "lc1", "so 1 2 3 4 5 6 7 2", "sg 11 12 13 14 15 16 17 12", "lw7",
                "sl 1 2 3 4"}}}) {
    tztest::ScratchDir dir;
    tztest::WriteBytes(dir.path() / "w.zar", drawing);
    TJGdata jg;
    ASSERT_TRUE(jg.OpenTempFile(dir.file("w.zar")));
    jg.S_Init();
    EXPECT_EQ(Sent(jg, [](TJGdata& j) { j.S_EntIf(nullptr, -1, -1, -1, -1, -1, -1, -1, -1); }),
              lines)
        << drawing;
  }
}

// S_EntOne sends entry i alone: its layer, the attribute lines its kind takes, its command.
TEST(SendOne, EachEntryGoesOutAsItsOwnCommand) {
  const Lines tails[] = {
      {"lc1", "lt1", "1 2 3 4"},
      {"lc1", "lt1", "3 4 5 6"},
      {"lc1", "lt1", "ci 7 8 9"},
      {"lc1", "lt1", "ci 1 2 3 4 5 6 7"},
      {"cn1", "cc0", "cn\"$<F>", "ch 1 2 3 4 \"t"},
      {"pn1", "pt 5 6"},
      {"pn1", "pt 1 2 3 4 5"},
      {"lc1", "lt1", "cn1", "cc0", "cn\"$<F>", "msg", "1 2 3 4", "cs 5 6 7 8 \"d"},
      {"lc1", "sl 1 2 3 4"},
      {"lc1", "sl 1 2 3 4 5 7"},
      {"lc1", "sl 1 2 3 4 5 7 8 9"},
      {"lc1", "sc 1 2 3 4 5 6 7 5"},
      {"lc1", "se 11 12 13 14 15 16 17 100"},
      {"lc1", "so 1 2 3 4 5 6 7 2"},
      {"lc1", "sg 11 12 13 14 15 16 17 12"},
      {"lc1", "lt1", "7 8 9 10"},
      {"lc1", "lt1", "9 9 8 8"},
  };
  for (int32_t i = 0; i < 17; ++i) {
    Lines want = {"lg0", "ly0"};
    want.insert(want.end(), tails[i].begin(), tails[i].end());
    EXPECT_EQ(SentFromDistinct([&](TJGdata& j) { j.S_EntOne(i, -1, -1, -1, -1, -1, -1, -1, -1); }),
              want)
        << "entry " << i;
  }
}

// 300 points on layer group 2, then on group 0 the lines of polylines 2, 5 and 2.
void PointsAndPolylines(TJGdata& j) {
  j.A_LGrp(2);
  for (int32_t i = 0; i < 300; ++i) j.A_Ten(i, 0);
  j.A_LGrp(0);
  for (const int32_t crv : {2, 5, 2}) {
    j.A_Line(0, crv, 1, crv);
    zar::EntityAt<EntKind::Line>(j, j.EntN - 1)->CrvNo = crv;
  }
}

// Every third point and polyline 5 left out: 202 of 303 entries are kept, so the kept
// positions 0, 100 and 200 are polled, not the four of the whole index.
bool KeepSome(int32_t i) { return i < 300 ? i % 3 != 0 : i != 301; }

struct EscRun {
  Lines lines;  // the whole buffer, "hd" sent before the send included
  int32_t polls = 0;
  bool done = true;
};

// Runs a send of PointsAndPolylines with Escape down at poll `downAt`.
EscRun WithEscape(int32_t downAt, const std::function<bool(TJGdata&)>& send,
                  bool reduce = false) {
  TJGdata j;
  PointsAndPolylines(j);
  if (reduce) KeepOnly(j, KeepSome);
  j.S_Init();
  j.SendMem(u"hd");
  tztest::EscScript esc{downAt};
  EscRun r;
  {
    tztest::EscGuard g(esc);
    r.done = send(j);
  }
  r.lines = tztest::SentLines(j);
  r.polls = esc.polls;
  return r;
}

// Escape as the bulk sends read it for an index of the kept entries: the same polls, the
// same lines; an abort returns false and leaves only the closing layer group and layer.
TEST(SendChosen, EscapeIsPolledAtKeptPositionsAndTheAbortIsTold) {
  const auto keep = [](int32_t i) { return KeepSome(i); };
  const auto filtered = [&](bool grouped) {
    return [=](TJGdata& j) {
      return grouped ? j.S_EntIfp(keep, -1, -1, -1, -1, -1, -1, -1, 0)
                     : j.S_EntIf(keep, -1, -1, -1, -1, -1, -1, -1, 0);
    };
  };
  const auto bulk = [](bool grouped) {
    return [=](TJGdata& j) {
      grouped ? j.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0)
              : j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
      return true;
    };
  };
  // S_EntIfp: three polls in the first pass, then one before polyline numbers 1 and 2.
  for (const auto& [grouped, polls] : {std::pair{false, 3}, std::pair{true, 3 + 2}}) {
    for (int32_t at = 0; at <= polls + 1; ++at) {
      const EscRun got = WithEscape(at, filtered(grouped));
      const EscRun want = WithEscape(at, bulk(grouped), true);
      const bool aborted = at >= 1 && at <= polls;
      EXPECT_EQ(got.done, !aborted) << grouped << ", Escape at poll " << at;
      EXPECT_EQ(got.polls, aborted ? at : polls) << grouped << ", Escape at poll " << at;
      EXPECT_EQ(got.polls, want.polls) << grouped << ", Escape at poll " << at;
      EXPECT_EQ(got.lines, want.lines) << grouped << ", Escape at poll " << at;
      if (aborted) {
        EXPECT_EQ(got.lines, (Lines{"lg0", "ly0"})) << grouped << ", Escape at poll " << at;
      }
    }
  }
}

TEST(SendOne, NeverReadsTheEscapeKey) {
  const EscRun r = WithEscape(1, [](TJGdata& j) {
    for (int32_t i = 0; i < j.EntN; ++i) {
      j.S_EntOne(i, -1, -1, -1, -1, -1, -1, -1, 0);
      j.S_EntOnep(i, -1, -1, -1, -1, -1, -1, -1, 0);
    }
    return true;
  });
  EXPECT_EQ(r.polls, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], "hd");
}

TEST(SendOne, OneByOneSendsWhatTheBulkSendSends) {
  Drawing bulk, one;
  // A text made blank in place: its style lines go out, its text line does not.
  for (Drawing* d : {&bulk, &one}) zar::EntityAt<EntKind::Text>(d->jg, 5)->st = u" ";
  const Lines expected = Sent(bulk.jg, [](TJGdata& j) { j.S_EntAll(3, -1, 5, -1, -1, 2, -1, 0); });
  const Lines actual = Sent(one.jg, [](TJGdata& j) {
    if (j.Zusun) j.SendMem(u"bz");
    for (int32_t i = -1; i <= j.EntN; ++i) j.S_EntOne(i, 3, -1, 5, -1, -1, 2, -1, 0);
    j.S_LGrp(j.CurLGrp);
    j.S_Lay(j.CurLay);
  });
  EXPECT_EQ(actual, expected);
}

// A tool that sends the other entities first and then each polyline once, by ascending
// number, through one of its lines gets what the grouped send sends.
TEST(SendOne, EntitiesThenEachPolylineOnceSendsWhatTheGroupedSendSends) {
  Drawing bulk, one;
  const Overrides& a = kAll;
  const Lines expected = Sent(bulk.jg, [&](TJGdata& j) {
    j.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  });
  const Lines actual = Sent(one.jg, [&](TJGdata& j) {
    if (j.Zusun) j.SendMem(u"bz");
    std::map<int32_t, int32_t> polylines;  // number -> an entry of it
    for (int32_t i = 0; i < j.EntN; ++i) {
      const TZarEntLine* l = zar::EntityAt<EntKind::Line>(j, i);
      if (l && l->CrvNo > 0)
        polylines.emplace(l->CrvNo, i);
      else
        j.S_EntOnep(i, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    }
    for (const auto& [crv, i] : polylines)
      j.S_EntOnep(i, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    j.S_LGrp(j.CurLGrp);
    j.S_Lay(j.CurLay);
  });
  EXPECT_EQ(actual, expected);
}

TEST(SendOne, ALineOfAPolylineSendsItsWholePolylineAsTheGroupedSendDoes) {
  Drawing d;
  // Entries 0 and 1 are the first polyline; 2 a loose line; the last two the second.
  const Lines first = Sent(d.jg, [](TJGdata& j) { j.S_EntOnep(1, -1, -1, -1, -1, -1, -1, -1, -1); });
  EXPECT_EQ(first, (Lines{"lg1", "ly2", "lc3", "lt4", "lw5", "pl", "0 0 10 0", "10 0 10 10", "#"}));
  const Lines loose = Sent(d.jg, [](TJGdata& j) { j.S_EntOnep(2, -1, -1, -1, -1, -1, -1, -1, -1); });
  EXPECT_EQ(loose, (Lines{"5 5 6 6"}));
  const Lines second =
      Sent(d.jg, [](TJGdata& j) { j.S_EntOnep(j.EntN - 1, -1, -1, -1, -1, -1, -1, -1, -1); });
  EXPECT_EQ(second, (Lines{"ly3", "lc7", "pl", "20 20 30 30", "z1", "30 30 40 40", "#"}));
}

// An index entry that points into the zero-filled room beyond its list's count names no
// record: every send passes it over, as it passes over one beyond the room.
TEST(IndexEntryBeyondCount, IsPassedOverByEverySend) {
  TJGdata clean, spoilt;
  for (TJGdata* j : {&clean, &spoilt}) {
    j->A_Circle(1, 2, 3);
    j->A_Text(0, 0, 0, 1, 0, u"t");
  }
  TJGdataProbe probe{spoilt};
  probe.AddEntNo(2, 1);  // circle 1: within the list's 1000 entries
  probe.AddEntNo(4, 5);  // text 5
  probe.AddEntNo(2, 4000);
  const std::vector<std::function<void(TJGdata&)>> sends = {
      [](TJGdata& j) { j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1); },
      [](TJGdata& j) { j.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1); },
      [](TJGdata& j) { j.S_EntIf([](int32_t) { return true; }, -1, -1, -1, -1, -1, -1, -1, -1); },
      [](TJGdata& j) { j.S_EntIfp([](int32_t) { return true; }, -1, -1, -1, -1, -1, -1, -1, -1); },
      [](TJGdata& j) {
        for (int32_t i = 0; i < j.EntN; ++i) j.S_EntOne(i, -1, -1, -1, -1, -1, -1, -1, -1);
      },
      [](TJGdata& j) {
        for (int32_t i = 0; i < j.EntN; ++i) j.S_EntOnep(i, -1, -1, -1, -1, -1, -1, -1, -1);
      },
      [](TJGdata& j) { zar::RecolourAll(j, 3, nullptr); },
  };
  for (const auto& send : sends) {
    clean.S_Init();
    spoilt.S_Init();
    const Lines want = Sent(clean, send);
    EXPECT_EQ(Sent(spoilt, send), want);
  }
  EXPECT_EQ(zar::EntityAt<EntKind::Circle>(spoilt, 2), nullptr);
  EXPECT_FALSE(zar::VisitEntity(spoilt, 3, [](auto&) {}));
}

TEST(TypedAccess, HandsEachEntryItsOwnRecordInIndexOrder) {
  Drawing d;
  std::vector<std::string> seen;
  zar::ForEachEntity(d.jg, zar::Overloaded{
                               [&](TZarEntLine& l) { seen.push_back("line " + std::to_string(l.CrvNo)); },
                               [&](TZarEntText& t) { seen.push_back("text " + tztest::ToUtf8(t.st)); },
                               [&](EntKind k, TZarEntSldC&) {
                                 seen.push_back(k == EntKind::SolidE ? "se" : "sc");
                               },
                               [&](auto& r) { seen.push_back(std::to_string(sizeof(r))); },
                           });
  ASSERT_EQ(seen.size(), static_cast<size_t>(d.jg.EntN));
  EXPECT_EQ(seen[0], "line 1");
  EXPECT_EQ(seen[2], "line 0");
  EXPECT_EQ(seen[5], "text hello world");
  EXPECT_EQ(seen[14], "sc");
  EXPECT_EQ(seen[15], "se");
  EXPECT_EQ(seen.back(), "line 2");

  const TJGdata& c = d.jg;
  ASSERT_NE(zar::EntityAt<EntKind::Circle>(c, 3), nullptr);
  EXPECT_EQ(zar::EntityAt<EntKind::Circle>(c, 3)->cr, 3.0);
  EXPECT_EQ(zar::EntityAt<EntKind::Arc>(c, 3), nullptr);      // another kind
  EXPECT_EQ(zar::EntityAt<EntKind::Circle>(c, -1), nullptr);  // outside the index
  EXPECT_EQ(zar::EntityAt<EntKind::Circle>(c, c.EntN), nullptr);
  EXPECT_EQ(zar::EntityAt<EntKind::SolidC>(c, 15), nullptr);  // the same record type, kind 13
  EXPECT_NE(zar::EntityAt<EntKind::SolidE>(c, 15), nullptr);
}

TEST(TypedAccess, EditedRecordsAreSentAsTheyStand) {
  Drawing d;
  zar::ForEachEntity(d.jg, [](auto& r) { r.att.Lay = 9; });
  zar::EntityAt<EntKind::Text>(d.jg, 5)->st = u"changed";
  const Lines out = Sent(d.jg, [](TJGdata& j) { j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1); });
  EXPECT_EQ(std::count(out.begin(), out.end(), "ly9"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "ch 0 0 1 0 \"changed"), 1);
}

// Expected values written out per kind: positions move, directions, sizes and codes stay.
TEST(Move, MovesThePositionsOfEveryKindAndNothingElse) {
  Drawing d;
  const double dx = 0.5, dy = -100;
  zar::MoveEntities(d.jg, dx, dy);
  const TJGdata& j = d.jg;
  const TZarEntLine& l = j.EntLine[0];
  EXPECT_EQ(std::tuple(l.x1, l.y1, l.x2, l.y2, l.CrvNo), std::tuple(0.5, -100.0, 10.5, -100.0, 1));
  const TZarEntArc& a = j.EntArc[0];
  EXPECT_EQ(std::tuple(a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka),
            std::tuple(1.5, -98.0, 3.0, 0.0, 90.0, 1.0, 0.0));
  EXPECT_EQ(std::tuple(j.EntCirc[0].cx, j.EntCirc[0].cy, j.EntCirc[0].cr), std::tuple(1.5, -98.0, 3.0));
  const TZarEntText& t = j.EntText[1];  // cv 3 3 0 1
  EXPECT_EQ(std::tuple(t.x1, t.y1, t.x2, t.y2, t.mw), std::tuple(3.5, -97.0, 0.0, 1.0, 2.5));
  EXPECT_EQ(std::tuple(j.EntPnt[0].px, j.EntPnt[0].py), std::tuple(1.5, -99.0));
  const TZarEntMark& m = j.EntMark[0];
  EXPECT_EQ(std::tuple(m.px, m.py, m.bai, m.ang, m.cod), std::tuple(2.5, -98.0, 1.5, 45.0, 3));
  const TZarEntDim& dim = j.EntDim[0];
  EXPECT_EQ(std::tuple(dim.lin.x1, dim.lin.y1, dim.lin.x2, dim.lin.y2),
            std::tuple(0.5, -100.0, 3.5, -96.0));
  EXPECT_EQ(std::tuple(dim.txt.x1, dim.txt.y1, dim.txt.x2, dim.txt.y2),
            std::tuple(1.5, -99.0, 1.0, 0.0));
  EXPECT_EQ(std::tuple(j.EntBlk[0].px, j.EntBlk[0].py), std::tuple(5.5, -95.0));
  const TZarEntSld4& s4 = j.EntSld4[0];
  EXPECT_EQ(std::tuple(s4.x1, s4.y1, s4.x2, s4.y2, s4.x3, s4.y3, s4.x4, s4.y4, s4.Color),
            std::tuple(0.5, -100.0, 1.5, -100.0, 1.5, -99.0, 0.5, -99.0, 255));
  const TZarEntSld3& s3 = j.EntSld3[0];
  EXPECT_EQ(std::tuple(s3.x1, s3.y1, s3.x3, s3.y3), std::tuple(0.5, -100.0, 0.5, -99.0));
  EXPECT_EQ(std::tuple(j.EntSld2[0].x2, j.EntSld2[0].y2), std::tuple(1.5, -99.0));
  for (const TZarEntSldC& s : {j.EntSldC[0], j.EntSldE[0]})
    EXPECT_EQ(std::tuple(s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da),
              std::tuple(0.5, -100.0, 5.0, 1.0, 0.0, 0.0, 90.0));
  for (const TZarEntSldD& s : {j.EntSldO[0], j.EntSldG[0]})
    EXPECT_EQ(std::tuple(s.cx, s.cy, s.cr, s.ri), std::tuple(0.5, -100.0, 5.0, 2.0));
}

TEST(Move, EachCoordinateIsOneDoubleSum) {
  TJGdata j;
  j.A_Line(0.1, 1e16, 3, 4);
  zar::MoveEntities(j, 0.2, 1);
  EXPECT_EQ(j.EntLine[0].x1, 0.1 + 0.2);  // 0.30000000000000004, not 0.3
  EXPECT_EQ(j.EntLine[0].y1, 1e16 + 1);   // 1e16: the sum, rounded once
}

TEST(BuilderPolyline, LinesBetweenStartAndEndAreSentAsOnePolyline) {
  Drawing d;  // polylines 1 and 2 read from the file
  TJGdata& j = d.jg;
  j.A_Line(100, 0, 101, 0);
  EXPECT_EQ(j.A_PLineStart(), 3);
  j.A_Line(0, 0, 1, 0);
  j.A_Line(1, 1, 1, 1);  // degenerate: not added, the polyline goes on
  j.A_Line(1, 0, 1, 1);
  j.A_PLineEnd();
  j.A_Line(200, 0, 201, 0);
  ASSERT_EQ(j.EntLineN, 9);
  EXPECT_EQ(std::tuple(j.EntLine[5].CrvNo, j.EntLine[6].CrvNo, j.EntLine[7].CrvNo, j.EntLine[8].CrvNo),
            std::tuple(0, 3, 3, 0));
  j.A_PLineEnd();  // none open: nothing changes
  const Lines out = Sent(j, [](TJGdata& x) { x.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1); });
  const Lines tail(out.end() - 6, out.end());
  EXPECT_EQ(tail, (Lines{"pl", "0 0 1 0", "1 0 1 1", "#", "lg1", "ly2"}));
  EXPECT_EQ(j.A_PLineStart(), 4);
}

TEST(BuilderPolyline, AStartEndsTheOpenOneAndTheAttributeOverloadJoinsIt) {
  TJGdata j;
  EXPECT_EQ(j.A_PLineStart(), 1);
  j.A_Line(0, 0, 1, 0);
  EXPECT_EQ(j.A_PLineStart(), 2);
  TZarEntAttr at;
  at.Col = 4;
  j.A_Line(at, 1, 0, 2, 0);
  j.A_Line(2, 0, 3, 0);
  EXPECT_EQ(std::tuple(j.EntLine[0].CrvNo, j.EntLine[1].CrvNo, j.EntLine[2].CrvNo),
            std::tuple(1, 2, 2));
  EXPECT_EQ(j.EntLine[1].att.Col, 4);
}

// Aggregate member count, by how many values brace-initialise it.
struct Any {
  template <class T>
  operator T() const;
};
template <class R, class... A>
constexpr size_t MemberCount() {
  if constexpr (requires { R{A{}..., Any{}}; })
    return MemberCount<R, A..., Any>();
  else
    return sizeof...(A);
}

// The field table lists every member of its record, in declaration order, once.
template <class R>
void ExpectFieldsCoverRecord(const char* name) {
  R r{};
  std::vector<std::ptrdiff_t> at;
  std::apply(
      [&](const auto&... f) {
        (at.push_back(reinterpret_cast<const char*>(&(r.*f.member)) -
                      reinterpret_cast<const char*>(&r)),
         ...);
      },
      zar::RecordFields<R>::fields);
  EXPECT_EQ(at.size(), MemberCount<R>()) << name;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) &&
              std::adjacent_find(at.begin(), at.end()) == at.end())
      << name;
}

TEST(KindTable, FieldTablesCoverTheirRecords) {
  for (int32_t k = 1; k <= 15; ++k) {
    zar::SwitchKind(static_cast<EntKind>(k), [](auto tag) {
      using R = zar::RecordOf<decltype(tag)::kind>;
      ExpectFieldsCoverRecord<R>(std::string(zar::KindName(decltype(tag)::kind)).c_str());
    });
  }
  ExpectFieldsCoverRecord<TZarEntLine>("line");
  ExpectFieldsCoverRecord<TZarEntText>("text");
}

// The kind names and record types a generic tool or another language's binding goes by.
TEST(KindTable, NamesAndRecordTypesOfTheKinds) {
  static_assert(std::is_same_v<zar::RecordOf<EntKind::Line>, TZarEntLine>);
  static_assert(std::is_same_v<zar::RecordOf<EntKind::Point>, TZarEntPnt>);
  static_assert(std::is_same_v<zar::RecordOf<EntKind::Block>, TZarEntBlk>);
  static_assert(std::is_same_v<zar::RecordOf<EntKind::SolidE>, TZarEntSldC>);
  static_assert(std::is_same_v<zar::RecordOf<EntKind::SolidG>, TZarEntSldD>);
  const char* const names[] = {"Line",   "Circle", "Arc",    "Text",   "Point",
                               "Mark",   "Dim",    "Block",  "Solid2", "Solid3",
                               "Solid4", "SolidC", "SolidE", "SolidO", "SolidG"};
  for (int32_t k = 1; k <= 15; ++k) {
    EXPECT_EQ(zar::KindName(static_cast<EntKind>(k)), names[k - 1]);
    EntKind seen{};
    EXPECT_TRUE(zar::SwitchKind(static_cast<EntKind>(k), [&](auto tag) { seen = tag.kind; }));
    EXPECT_EQ(seen, static_cast<EntKind>(k));
  }
  for (const int32_t k : {0, 16, -1}) {
    EXPECT_EQ(zar::KindName(static_cast<EntKind>(k)), "") << k;
    EXPECT_FALSE(zar::SwitchKind(static_cast<EntKind>(k), [](auto) {})) << k;
  }
}

}  // namespace
