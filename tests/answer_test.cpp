// The answer read back: for generated models of every kind, in both encodings, the answer
// that the re-emission writes reads back to the records it carries, and sending those again
// gives the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AnswerModels.h"
#include "TestUtil.h"
#include "WriterLines.h"
#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include "exchange/ZarRules.h"
#include "platform/KeyState.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;
using tztest::ToUtf8;

namespace {

// --- What the commands carry of an entity ----------------------------------------------

std::string N(double v) { return ToUtf8(FloatStr(v)); }
std::string I(int32_t v) { return std::to_string(v); }

// "z4" is not sent beside "z5".
int32_t SentBits(int32_t a) { return (a & 7) | ((a & 16) ? 16 : (a & 8)); }

// Writes an entity as text holding just what the commands can carry. Values that sending replaces
// by a default are replaced here in the same way, so an entity before sending and the one read
// back give equal strings. Numbers are compared in the form FloatStr gives them, not as raw
// doubles. It keeps a reference, so the model must outlive it, and it uses the model's current
// text kind, font and width flag.
class Carried {
 public:
  explicit Carried(const TJGdata& j) : j_(j) {}

  std::string Layer(const TZarEntAttr& a) const {
    // Only the low five bits count, and 16 pushes out 8: an Attr of 28 (16 + 8 + 4) gives z20, one
    // of 12 stays z12.
    return "lg" + I(a.LGrp) + " ly" + I(a.Lay) + " z" + I(SentBits(a.Attr));
  }
  // Points and marks pass false for ltp, as they are sent without a line type. The width counts
  // only if the model has widths at all, and one outside 0 to 30000 becomes 0.
  std::string Pen(const TZarEntAttr& a, bool ltp, bool wid) const {
    std::string s = " c" + I(a.Col);
    if (ltp) s += " t" + I(a.Ltp);
    if (wid && j_.WidF) s += " w" + I(a.Wid < 0 || a.Wid > 30000 ? 0 : a.Wid);
    return s;
  }
  std::string Style(const TZarEntText& t) const {
    // A text kind outside 0 to 10 falls back to the model's current one. The test for 0 below uses
    // the result, so a fallback to kind 0 brings in the text's own sizes and colour; for kinds 1
    // to 10 those are not carried and not compared.
    const int32_t cn = t.cn < 0 || t.cn > 10 ? j_.CurMjs : t.cn;
    std::string s = " cn" + I(cn);
    if (cn == 0) s += " " + N(t.mw) + "," + N(t.mh) + "," + N(t.md) + " c" + I(t.att.Col);
    s += " cc" + I(t.cc < 0 || t.cc > 8 ? 0 : t.cc);
    // An empty name and "<>" both mean the model's current font.
    const std::u16string font = t.fo.empty() || t.fo == u"<>" ? j_.CurFont : t.fo;
    return s + " font " + ToUtf8(font);
  }
  std::string Solid(const TZarEntAttr& a, int32_t color, bool wid) const {
    // The packed colour value is carried only with colour number 10. For other numbers r.Color may
    // differ between the models without a mismatch.
    std::string s = Layer(a) + (a.Col == 10 ? " rgb" + I(color) : " c" + I(a.Col));
    if (wid && j_.WidF) s += " w" + I(a.Wid < 0 || a.Wid > 30000 ? 0 : a.Wid);
    return s;
  }

  std::string operator()(int32_t i) const {
    std::string d;
    zar::VisitEntity(j_, i, zar::Overloaded{
        [&](const TZarEntLine& r) {
          d = "line " + Layer(r.att) + Pen(r.att, true, true) + " " + N(r.x1) + " " + N(r.y1) +
              " " + N(r.x2) + " " + N(r.y2);
        },
        [&](const TZarEntCircle& r) {
          d = "circle " + Layer(r.att) + Pen(r.att, true, true) + " " + N(r.cx) + " " + N(r.cy) +
              " " + N(r.cr);
        },
        [&](const TZarEntArc& r) {
          d = "arc " + Layer(r.att) + Pen(r.att, true, true) + " " + N(r.cx) + " " + N(r.cy) +
              " " + N(r.cr) + " " + N(r.sa) + " " + N(r.ea) + " " + N(r.he) + " " + N(r.ka);
        },
        [&](const TZarEntText& r) {
          d = "text" + I(r.no < 0 || r.no > 9 ? 0 : r.no) + " " + Layer(r.att) + Style(r) + " " +
              N(r.x1) + " " + N(r.y1) + " " + N(r.x2) + " " + N(r.y2) + " \"" + ToUtf8(r.st);
        },
        [&](const TZarEntPnt& r) {
          d = "point " + Layer(r.att) + Pen(r.att, false, true) + " " + N(r.px) + " " + N(r.py);
        },
        [&](const TZarEntMark& r) {
          // A size near zero counts as 1 and a code outside -7 to 11 as -3. This is what sending
          // makes of them; the reader keeps such a code as it stands.
          d = "mark " + Layer(r.att) + Pen(r.att, false, true) + " " + N(r.px) + " " + N(r.py) +
              " " + N(zar::NearZero(r.bai) ? 1 : r.bai) + " " + N(r.ang) + " " +
              I(r.cod < -7 || r.cod > 11 ? -3 : r.cod);
        },
        [&](const TZarEntDim& r) {
          // A dimension mixes three attribute blocks: layer and bits are its own, the pen is that
          // of its line and the style that of its text. A blank text goes out as the measured
          // length, so a line from 0 0 to 3 4 carries "5".
          const TZarEntLine& l = r.lin;
          std::u16string st = r.txt.st;
          if (IsBlank(st)) st = FloatStr(zar::DimLength(l.x1, l.y1, l.x2, l.y2));
          d = "dim " + Layer(r.att) + Pen(l.att, true, true) + " " + N(l.x1) + " " + N(l.y1) +
              " " + N(l.x2) + " " + N(l.y2) + Style(r.txt) + " " + N(r.txt.x1) + " " +
              N(r.txt.y1) + " " + N(r.txt.x2) + " " + N(r.txt.y2) + " \"" + ToUtf8(st);
        },
        [&](const TZarEntBlk&) { d = "block"; },
        [&](const TZarEntSld2& r) {
          d = "sl2 " + Solid(r.att, r.Color, true) + " " + N(r.x1) + " " + N(r.y1) + " " +
              N(r.x2) + " " + N(r.y2);
        },
        [&](const TZarEntSld3& r) {
          d = "sl3 " + Solid(r.att, r.Color, false) + " " + N(r.x1) + " " + N(r.y1) + " " +
              N(r.x2) + " " + N(r.y2) + " " + N(r.x3) + " " + N(r.y3);
        },
        [&](const TZarEntSld4& r) {
          d = "sl4 " + Solid(r.att, r.Color, false) + " " + N(r.x1) + " " + N(r.y1) + " " +
              N(r.x2) + " " + N(r.y2) + " " + N(r.x3) + " " + N(r.y3) + " " + N(r.x4) + " " +
              N(r.y4);
        },
        [&](zar::EntKind k, const TZarEntSldC& r) {
          // One record type serves several kinds here, so the kind number goes into the string;
          // otherwise two kinds with equal values would compare as equal. Only SolidE carries a
          // width.
          d = "k" + I(zar::KindNo(k)) + " " + Solid(r.att, r.Color, k == zar::EntKind::SolidE) +
              " " + N(r.cx) + " " + N(r.cy) + " " + N(r.cr) + " " + N(r.he) + " " + N(r.ka) +
              " " + N(r.sa) + " " + N(r.da) + " " + I(r.fl);
        },
        [&](zar::EntKind k, const TZarEntSldD& r) {
          d = "k" + I(zar::KindNo(k)) + " " + Solid(r.att, r.Color, false) + " " + N(r.cx) +
              " " + N(r.cy) + " " + N(r.cr) + " " + N(r.he) + " " + N(r.ka) + " " + N(r.sa) +
              " " + N(r.da) + " " + N(r.ri);
        },
    });
    return d;
  }

 private:
  const TJGdata& j_;
};

// 0 stands for both an entity that is no line and a line whose number is 0 or negative, so callers
// need only test for a positive number.
int32_t PolylineOf(const TJGdata& j, int32_t i) {
  const TZarEntLine* l = zar::EntityAt<zar::EntKind::Line>(j, i);
  return l && l->CrvNo > 0 ? l->CrvNo : 0;
}

// The entities in the order the grouped re-emission sends them, each with the polyline it
// is to come back in (numbered by rank), blocks left out. A model read back is already in
// that order (`asStored`), its polyline numbers its own.
std::vector<std::string> InSendOrder(const TJGdata& j, bool grouped, bool asStored = false) {
  const Carried carried(j);
  std::vector<std::string> out;
  // A set gives each polyline number once and in rising order. With a line of polyline 7, a
  // circle, a line of 3 and another line of 7, the grouped order is the circle, then the line of 3
  // as polyline 1, then both lines of 7 as polyline 2.
  std::set<int32_t> numbers;
  for (int32_t i = 0; i < j.EntN; ++i) {
    const int32_t crv = PolylineOf(j, i);
    if (grouped && crv > 0) {
      numbers.insert(crv);
      continue;
    }
    // Kind 8 is the block, which no command can draw. An ungrouped send writes no polyline frames,
    // so its lines are expected back with 0.
    if (j.EntNo[static_cast<size_t>(i)].yn != 8)
      out.push_back(carried(i) + " crv" + I(asStored ? crv : 0));
  }
  int32_t rank = 0;
  for (const int32_t crv : numbers) {
    ++rank;
    // Keeps the index order within a polyline, even where other entities stood between its lines.
    for (int32_t i = 0; i < j.EntN; ++i)
      if (PolylineOf(j, i) == crv) out.push_back(carried(i) + " crv" + I(rank));
  }
  return out;
}

bool NeverEscape(void*) { return false; }

// The tests use ASSERTs, which return at once on failure. TearDown still runs then, so the Escape
// source is reset in any case.
class AnswerRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetEscapeKeySource(&NeverEscape, nullptr); }
  void TearDown() override { platform::SetEscapeKeySource(nullptr, nullptr); }
};

// S_Init comes first so that each send starts afresh, and "hd" goes ahead of the entities. With -1
// in all eight places the entities keep their own attributes, which the round trip depends on.
void Send(TJGdata& j, bool hd, bool grouped) {
  j.S_Init();
  if (hd) j.SendMem(u"hd");
  if (grouped)
    j.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  else
    j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
}

TEST_F(AnswerRoundTrip, EveryKindInBothEncodingsReadsBackAndSendsTheSameBytes) {
  tztest::ScratchDir dir;
  std::map<int32_t, int> kinds;
  int polylines = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (const bool cp932 : {false, true}) {
      // The periods 3 and 4 have no common factor, so all four combinations occur: seed 1 is
      // grouped without "hd", 2 grouped with it, 3 ungrouped with it and 9 ungrouped without it.
      const bool grouped = seed % 3 != 0;
      const bool hd = seed % 4 != 1;
      SCOPED_TRACE("seed " + std::to_string(seed) + (cp932 ? " cp932" : " utf-8") +
                   (grouped ? " S_EntAllp" : " S_EntAll") + (hd ? " hd" : ""));
      TJGdata first;
      // Seed 1 asks for no entities and also has no "hd", which covers the empty answer.
      tztest::ModelGen(seed, cp932).Build(first, seed == 1 ? 0 : 120);
      Send(first, hd, grouped);
      first.SaveTempFile(dir.file("answer.txt"));
      const std::string bytes = tztest::ReadBytes(dir.path() / "answer.txt");
      ASSERT_EQ(bytes.starts_with("\xEF\xBB\xBF"), !cp932);

      TJGdata second;
      zar::AnswerInfo info;
      ASSERT_TRUE(zar::ReadAnswer(second, dir.file("answer.txt"), &info, &first));
      EXPECT_EQ(hd, info.replaces);
      EXPECT_EQ(second.MojiCode, !cp932);
      EXPECT_EQ(first.Zusun, second.Zusun);

      const std::vector<std::string> expected = InSendOrder(first, grouped);
      // The model read back is taken in its own order with its own numbers; grouping it here would
      // renumber its polylines and could hide a wrong number from the reader.
      const std::vector<std::string> actual = InSendOrder(second, false, true);
      ASSERT_EQ(expected.size(), actual.size());
      for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(expected[k], actual[k]) << "entity " << k;
      for (int32_t i = 0; i < second.EntN; ++i) {
        ++kinds[second.EntNo[static_cast<size_t>(i)].yn];
        // Polylines that come back are numbered by rank from 1, so the highest number is also how
        // many one answer held.
        polylines = std::max(polylines, PolylineOf(second, i));
      }

      Send(second, info.replaces, grouped);
      second.SaveTempFile(dir.file("again.txt"));
      // Written with == so that a mismatch doesn't print two whole files.
      ASSERT_TRUE(bytes == tztest::ReadBytes(dir.path() / "again.txt"));
    }
  }
  // Every sendable kind came back, and polylines too.
  for (int32_t k = 1; k <= 15; ++k)
    if (k != 8) EXPECT_GT(kinds[k], 20) << "kind " << k;
  EXPECT_GT(polylines, 5);
}

// Answers of the dialog's own pass, as committed: reading one back and running the pass
// again with the same colour gives the same file, so the pass's polylines (framed where
// they stand), texts and pens all come back.
TEST_F(AnswerRoundTrip, ReadsTheCommittedAnswersOfThePass) {
  const std::filesystem::path tests = tztest::Utf8Path(TZ_TEST_DATA).parent_path();
  // The number is the position in the dialog's colour list, not the host's colour. Up to 9 the two
  // agree; from 10 on the host's number is 91 higher, so 12 gives 103 and 265 gives 356.
  const std::pair<const char*, int32_t> answers[] = {{"e2e/expected/sample_col2.txt", 2},
                                                     {"e2e/expected/sample_col356.txt", 265},
                                                     {"e2e/expected/polyline_col103.txt", 12},
                                                     {"e2e/expected/text_cp932_col5.txt", 5}};
  tztest::ScratchDir dir;
  for (const auto& [name, choice] : answers) {
    SCOPED_TRACE(name);
    const std::string bytes = tztest::ReadBytes(tests / name);
    ASSERT_FALSE(bytes.empty());
    TJGdata j;
    const zar::AnswerInfo info = zar::ReadAnswerBytes(j, bytes);
    EXPECT_TRUE(info.replaces);
    EXPECT_GT(j.EntN, 0);
    j.S_Init();
    // "hd" is not sent here as Send does it: the pass writes it itself, and the byte comparison
    // depends on that. The callback answers false each time, and the complete answer has to come
    // out.
    zar::RecolourAll(j, choice, [](int32_t, int32_t) { return false; });
    j.SaveTempFile(dir.file("again.txt"));
    EXPECT_TRUE(bytes == tztest::ReadBytes(dir.path() / "again.txt"));
  }
}

// What the host does with lines that the writer never groups this way.
TEST(AnswerReader, SequencesAsTheHostAppliesThem) {
  const std::string text =
      "hd\r\n"
      "lg3\r\nlyA\r\nlc5\r\nlt2\r\n"
      "pl\r\n0 0 1 0\r\nlc6\r\nz2\r\n1 0 1 1\r\n#\r\n"  // a pen change keeps the polyline open
      "2 2 3 3\r\n"
      "z1\r\nmsg\r\n0 0 3 4\r\ncn0 2.5 2.5 0 7\r\ncs 0 1 1 0 \"\r\n"
      "lc10 255\r\nsl 0 0 1 0 0 1\r\n"
      "cn\"$<ＭＳ 明朝>\r\ncc3\r\nch 1 2 1 0 \" a \"b\"\r\n"
      "pn4\r\npt 5 6\r\npt 5 6 0 45 20\r\n"
      "lg0\r\nly1\r\n";
  TJGdata j;
  const zar::AnswerInfo info = zar::ReadAnswerBytes(j, "\xEF\xBB\xBF" + text);
  EXPECT_TRUE(info.replaces);
  // Setting lines, "pl" and "#" count as lines, the byte-order mark does not.
  EXPECT_EQ(info.lines, 27);
  // Two lines inside the polyline and one after it. The line "0 0 3 4" behind "msg" belongs to the
  // dimension and is not stored here.
  ASSERT_EQ(j.EntLineN, 3);
  EXPECT_EQ(j.EntLine[0].CrvNo, 1);
  EXPECT_EQ(j.EntLine[1].CrvNo, 1);
  EXPECT_EQ(j.EntLine[1].att.Col, 6);
  // "z2" applies to the next entity alone, so the line after the "#" is back at 0, while "lc6"
  // stays in force until another colour comes.
  EXPECT_EQ(j.EntLine[1].att.Attr, 2);
  EXPECT_EQ(j.EntLine[2].CrvNo, 0);
  EXPECT_EQ(j.EntLine[2].att.Attr, 0);
  EXPECT_EQ(j.EntLine[0].att.LGrp, 3);
  EXPECT_EQ(j.EntLine[0].att.Lay, 10);
  ASSERT_EQ(j.EntDimN, 1);
  EXPECT_EQ(j.EntDim[0].att.Attr, 1);
  EXPECT_EQ(j.EntDim[0].lin.x2, 3);
  EXPECT_EQ(j.EntDim[0].lin.att.Col, 6);
  // The fourth value of "cn0" is the text's colour, so it is 7 although the dimension's line has
  // 6.
  EXPECT_EQ(j.EntDim[0].txt.att.Col, 7);
  EXPECT_EQ(j.EntDim[0].txt.cn, 0);
  EXPECT_EQ(j.EntDim[0].txt.mh, 2.5);
  // The reader leaves a blank dimension text blank; the length is filled in only when it is sent.
  EXPECT_EQ(j.EntDim[0].txt.st, u"");
  // The number of values picks the kind of "sl": six values make three corners.
  ASSERT_EQ(j.EntSld3N, 1);
  EXPECT_EQ(j.EntSld3[0].att.Col, 10);
  EXPECT_EQ(j.EntSld3[0].Color, 255);
  ASSERT_EQ(j.EntTextN, 1);
  EXPECT_EQ(j.EntText[0].fo, u"<ＭＳ 明朝>");
  EXPECT_EQ(j.EntText[0].cc, 3);
  // The text begins right after the first double quote. The leading space and the later quotes
  // belong to it.
  EXPECT_EQ(j.EntText[0].st, u" a \"b\"");
  ASSERT_EQ(j.EntPntN, 1);
  // Points take their colour from "pn", so the "lc10" before it has no effect here.
  EXPECT_EQ(j.EntPnt[0].att.Col, 4);
  ASSERT_EQ(j.EntMarkN, 1);
  EXPECT_EQ(j.EntMark[0].cod, 20);
  // The closing "lg0" and "ly1" have no entity after them, yet they set the model's current layer
  // group and layer.
  EXPECT_EQ(j.CurLGrp, 0);
  EXPECT_EQ(j.CurLay, 1);
  // Three lines, a dimension, a solid, a text, a point and a mark.
  EXPECT_EQ(j.EntN, 8);
}

}  // namespace
