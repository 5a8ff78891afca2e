// The exchange file reader: field division, the choice of record, every record family,
// the states carried from line to line, and whole files in the host's four encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KindLists.h"
#include "TestUtil.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarReader.h"
#include "platform/Encoding.h"
#include "platform/TextFile.h"
#include "fuzz/ReaderCheck.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A fresh model fed line by line through the reader's private entry.
struct Reader {
  // Declared ahead of p because members are initialised in declaration order and p is built from
  // jg; swapped, p would be handed a model that does not exist yet.
  TJGdata jg;
  TJGdataProbe p{jg};
  Reader() = default;
  // Braces prefer this constructor even around a single line, so Reader r{line} feeds that line.
  // Lines put together on the spot, such as u"lc" + rest, are temporaries that live to the end of
  // the declaration, by which time they have been parsed.
  explicit Reader(std::initializer_list<std::u16string_view> lines) { Feed(lines); }
  // Lines go in list order into one model, so the working settings, first-record flags and open
  // groups left by one line are what the next line meets. Swapping two lines in a test can
  // therefore change its outcome.
  void Feed(std::initializer_list<std::u16string_view> lines) {
    for (std::u16string_view l : lines) p.ParseTempLine(l);
  }
  void Feed(std::u16string_view line) { p.ParseTempLine(line); }
  // Needs at least one entity: with EntN at 0 the index would wrap to a huge number. EntN marks
  // the end, not the container's size, because lists of the model can hold spare slots; EntLine
  // has 1000 of them after four lines.
  const TZarEntNo& Last() const { return jg.EntNo[static_cast<size_t>(jg.EntN) - 1]; }
};

// Bytes of a literal, embedded NULs included.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  // N includes the literal's terminating NUL, so N - 1 is the true length. Building from the
  // pointer alone would stop at the first embedded NUL: Bytes("\0ci 1 1 1") has N = 10 and yields
  // nine bytes, where a plain conversion would yield none.
  return std::string(s, N - 1);
}

// Turns each char into one UTF-16 unit without decoding, which is right for ASCII alone. Text
// beyond ASCII has to be written as a u"" literal instead.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string DataFile(std::string_view name) {
  return (tztest::Utf8Path(TZ_TEST_DATA) / "reader" / name).u16string();
}

// The attributes of the entity that index entry i names.
const TZarEntAttr& AttOf(const TJGdata& j, int32_t i) {
  // Stays null unless VisitEntity calls the visitor, so i must name an existing entity. The
  // pointer is used after the visit ends, which relies on the visitor being handed the model's own
  // record; treat the result as good until that list changes.
  const TZarEntAttr* att = nullptr;
  zar::VisitEntity(j, i, [&](const auto& r) { att = &r.att; });
  return *att;
}

// The numbers of an entity record after att, in declaration order (Color left out); none
// for a dimension.
std::vector<double> Numbers(const TJGdata& j, int32_t i) {
  // Overloaded picks the lambda by record type, and the integer members are widened to double so
  // that one vector comparison covers a whole record. The order matches the fields of the input
  // line, which lets a test write the expected numbers as they stand in the text.
  std::vector<double> v;
  zar::VisitEntity(
      j, i,
      zar::Overloaded{
          [&](const TZarEntLine& r) { v = {r.x1, r.y1, r.x2, r.y2}; },
          [&](const TZarEntCircle& r) { v = {r.cx, r.cy, r.cr}; },
          [&](const TZarEntArc& r) { v = {r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka}; },
          [&](const TZarEntText& r) { v = {r.x1, r.y1, r.x2, r.y2}; },
          [&](const TZarEntPnt& r) { v = {r.px, r.py}; },
          [&](const TZarEntMark& r) { v = {r.px, r.py, r.bai, r.ang, double(r.cod)}; },
          [&](const TZarEntDim&) {},
          [&](const TZarEntBlk& r) { v = {r.px, r.py}; },
          [&](const TZarEntSld2& r) { v = {r.x1, r.y1, r.x2, r.y2}; },
          [&](const TZarEntSld3& r) { v = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3}; },
          [&](const TZarEntSld4& r) { v = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4}; },
          [&](const TZarEntSldC& r) { v = {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, double(r.fl)}; },
          [&](const TZarEntSldD& r) { v = {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri}; },
      });
  return v;
}

// A solid's colour; -1 for any other kind.
int32_t SolidColor(const TJGdata& j, int32_t i) {
  int32_t c = -1;
  zar::VisitEntity(j, i, [&](const auto& r) {
    // The requires test is settled at compile time for each record type, so records without a
    // Color member still compile and leave c at -1.
    if constexpr (requires { r.Color; }) c = r.Color;
  });
  return c;
}

// Both ends are included, and from > to gives an empty string. Numbered(1, 3) is "1 2 3";
// Numbered(0, 449) has 450 values, which is how the limit tests count their fields.
std::u16string Numbered(int from, int to, std::u16string_view sep = u" ") {
  std::u16string s;
  for (int k = from; k <= to; ++k) {
    if (k > from) s += sep;
    s += Widen(std::to_string(k));
  }
  return s;
}

// ---------------------------------------------------------------------------------------
// Dividing a line into fields.

std::vector<std::u16string> Divide(std::u16string_view line) {
  std::u16string buf;
  zar::FieldEnds ends{};
  const int32_t n = zar::DivideFields(line, buf, ends);
  std::vector<std::u16string> out;
  for (int32_t k = 0; k < n; ++k) {
    // The fields lie back to back in buf without separators, and ends[k] is the offset just past
    // field k. For "ci 10 20 5" buf is "ci10205" with ends 2, 4, 6, 7, so field 2 runs from 4 to 6
    // and is "20". Entries of ends from n on are not read.
    const size_t b = k == 0 ? 0 : ends[size_t(k) - 1];
    out.push_back(buf.substr(b, ends[size_t(k)] - b));
  }
  return out;
}

TEST(ReaderFields, DivisionRules) {
  using V = std::vector<std::u16string>;
  struct Case {
    std::u16string_view line;
    V fields;
  };
  // Leading blanks vanish and a run of blanks separates once, but a blank after the last word
  // opens one more, empty field; that extra field changes the count by which a record is chosen.
  // The first quote or equals sign ends the division and the rest is taken with its spaces: the
  // quote itself is dropped, the equals sign is kept. An empty line still gives one empty field.
  const Case cases[] = {
      {u"ci 10 20 5", {u"ci", u"10", u"20", u"5"}},
      {u"ci 10 20 5 ", {u"ci", u"10", u"20", u"5", u""}},
      {u"ci 10 20 5\t", {u"ci", u"10", u"20", u"5", u""}},
      {u" \t ci\t\t10 \t 20", {u"ci", u"10", u"20"}},
      {u"", {u""}},
      {u" \t  ", {u""}},
      {u"ch 1 2 3 4 \"a \"b\" = c  d", {u"ch", u"1", u"2", u"3", u"4", u"a \"b\" = c  d"}},
      {u"ch 1 2 3 4 \"", {u"ch", u"1", u"2", u"3", u"4", u""}},
      {u"ch 1 2 3 4 abc def", {u"ch", u"1", u"2", u"3", u"4", u"abc", u"def"}},
      {u"cn\"$ＭＳ 明朝  B", {u"cn$ＭＳ 明朝  B"}},
      {u"file=C:\\My Dir\\a b.zar", {u"file=C:\\My Dir\\a b.zar"}},
      {u"a=b \"c\" d", {u"a=b \"c\" d"}},
      {u"a \"b=c d", {u"a", u"b=c d"}},
      {u"a =b c", {u"a", u"=b c"}},
      {u"= x", {u"= x"}},
      {u"\"  a", {u"  a"}},
      {u"ab\"", {u"ab"}},
      {u"ab \"", {u"ab", u""}},
      // Tabs and other control characters are dropped once the division has stopped.
      {u"ch 1 \"x\ty\x01z\r", {u"ch", u"1", u"xyz"}},
      {u"c\x01i 1\x7f\r 2\x1f", {u"ci", u"1\x7f", u"2"}},
      {std::u16string_view(u"a\0b c", 5), {u"ab", u"c"}},
      // Only the space and the tab separate: the ideographic space is a character.
      {u"a\u3000b\u00a0c", {u"a\u3000b\u00a0c"}},
      {u"ch 1 𠮷ｶﾅ", {u"ch", u"1", u"𠮷ｶﾅ"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Divide(c.line), c.fields) << "line: " << testing::PrintToString(std::u16string(c.line));
}

TEST(ReaderFields, KeepsTheFirstFourHundredFields) {
  struct Case {
    std::u16string line;
    size_t n;
    std::u16string last;
  };
  // The limit counts the empty field made by a trailing blank and the quoted rest alike.
  // Numbered(0, 398) is 399 fields, so a trailing blank makes an empty 400th; Numbered(0, 399)
  // already fills the limit and the same blank, or a quoted rest, is dropped.
  const Case cases[] = {
      {Numbered(0, 449), 400, u"399"},
      {Numbered(0, 399) + u" ", 400, u"399"},
      {Numbered(0, 398) + u" ", 400, u""},
      {Numbered(0, 399) + u" \"quoted text", 400, u"399"},
      {Numbered(0, 398) + u" \"quoted text", 400, u"quoted text"},
      {Numbered(0, 2999, u"\t\t"), 400, u"399"},
  };
  for (const Case& c : cases) {
    const auto f = Divide(c.line);
    ASSERT_EQ(f.size(), c.n) << c.line.size();
    EXPECT_EQ(f.back(), c.last);
    EXPECT_EQ(f[0], u"0");
  }
}

// ---------------------------------------------------------------------------------------
// Choosing the record.

// A first field and field count that satisfy row r and nothing weaker.
std::pair<std::u16string, int32_t> SampleOf(const zar::RecordRow& r) {
  // Each change makes the sample depend on the row's own kind of match: "7" after the key defeats
  // a whole match, "x" before it defeats a leading one, and "12.5" is no keyword, so just a row
  // that takes any first field is left. For the count, n itself satisfies both Exactly and AtLeast
  // and is the smallest value that does.
  std::u16string f0(r.key);
  if (r.match == zar::KeyMatch::Leading) f0 += u"7";
  if (r.match == zar::KeyMatch::Any) f0 = u"12.5";
  if (r.match == zar::KeyMatch::Anywhere) f0 = u"x" + f0;
  return {f0, r.count == zar::FieldCount::Any ? 1 : r.n};
}

TEST(ReaderRecords, NoRowIsShadowedByAnEarlierOne) {
  for (int32_t r = 0; r < zar::kRecordCount; ++r) {
    const auto [f0, n] = SampleOf(zar::kRecords[r]);
    // If an earlier row accepted the sample, the search in order would stop there and row r could
    // not be reached by it. FindRecord must then give the same row, since the table order is what
    // decides between overlapping keywords.
    EXPECT_EQ(zar::FindRecordInOrder(f0, n), r) << "row " << r << " keyword "
                                                << testing::PrintToString(f0) << " n " << n;
    EXPECT_EQ(zar::FindRecord(f0, n), r) << "row " << r;
  }
}

TEST(ReaderRecords, IndexedChoiceAgreesWithTryingEveryRow) {
  std::vector<std::u16string> firsts = {u"", u"#", u"##", u"x", u"12", u"-1", u".5", u"BL",
                                        u"bl", u"Bl", u"Z1", u"z6", u"z", u"c", u"c3", u"cs ",
                                        u"file", u"file=", u"lgnfile=x", u"hhp", u"hp", u"h",
                                        u"あ", u"ｃｉ", u"\u00ff", u"=", u"$"};
  for (const auto& row : zar::kRecords) {
    // Variants around each key: exact, longer, one unit short and with a blank in front, where a
    // lookup by first characters is most likely to differ from the plain search. For a row with an
    // empty key, size() - 1 wraps to the largest size_t, and substr(0, ...) then simply returns
    // the empty string.
    const std::u16string k(row.key);
    firsts.insert(firsts.end(), {k, k + u"1", k + u"$", k.substr(0, k.size() - 1), u" " + k});
  }
  // Counts up to 20 pass the 17 fields that "hs" needs (the keyword and 16 values), so the choice
  // is compared below, at and above that threshold.
  for (const auto& f0 : firsts)
    for (int32_t n = 1; n <= 20; ++n)
      EXPECT_EQ(zar::FindRecord(f0, n), zar::FindRecordInOrder(f0, n))
          << testing::PrintToString(f0) << " n " << n;
}

// The entity rows are made from the kind table; here they stand as the host writes them,
// in the order in which they are tried, after every other record.
TEST(ReaderRecords, EntityRowsFollowTheKinds) {
  using enum zar::EntKind;
  using zar::FieldCount;
  struct Row {
    std::u16string_view key;
    FieldCount count;
    int32_t n;
    zar::EntKind kind;
    int32_t arg;  // the text keyword number
    bool dimText;
  };
  // Counts include the keyword: "ci x y r" is four fields. Gaps between rows are part of the
  // format, so a "ci" line with five to seven fields matches neither the circle nor the arc row
  // and makes no entity.
  const Row rows[] = {
      {u"ci", FieldCount::Exactly, 4, Circle, 0, false},
      {u"ci", FieldCount::AtLeast, 8, Arc, 0, false},
      {u"ch", FieldCount::AtLeast, 6, Text, 0, false},
      {u"cv", FieldCount::AtLeast, 6, Text, 1, false},
      {u"cs", FieldCount::AtLeast, 6, Text, 2, true},
      {u"cr", FieldCount::AtLeast, 6, Text, 3, false},
      {u"co", FieldCount::AtLeast, 6, Text, 4, false},
      {u"cp", FieldCount::AtLeast, 6, Text, 5, false},
      {u"ct", FieldCount::AtLeast, 6, Text, 6, false},
      {u"ck", FieldCount::AtLeast, 6, Text, 7, false},
      {u"cz", FieldCount::AtLeast, 6, Text, 8, false},
      {u"c2", FieldCount::AtLeast, 6, Text, 9, false},
      {u"pt", FieldCount::Exactly, 3, Point, 0, false},
      {u"pt", FieldCount::AtLeast, 6, Mark, 0, false},
      {u"BL", FieldCount::AtLeast, 4, Block, 0, false},
      {u"sl", FieldCount::Exactly, 5, Solid2, 0, false},
      {u"sl", FieldCount::Exactly, 7, Solid3, 0, false},
      {u"sl", FieldCount::AtLeast, 9, Solid4, 0, false},
      {u"sc", FieldCount::AtLeast, 9, SolidC, 0, false},
      {u"se", FieldCount::AtLeast, 9, SolidE, 0, false},
      {u"so", FieldCount::AtLeast, 9, SolidO, 0, false},
      {u"sg", FieldCount::AtLeast, 9, SolidG, 0, false},
  };
  // The 22 rows above and the closing line row make up the end of the table, so the entity rows
  // start at kRecordCount - 23. A new entity row has to be added here too, or this start and the
  // comparisons after it shift.
  const int32_t first = zar::kRecordCount - static_cast<int32_t>(std::size(rows)) - 1;
  // Checked in both directions: no entity row before first, and no other record from first on. A
  // header row placed after the line row would lose its four-field form to the line.
  for (int32_t r = 0; r < zar::kRecordCount; ++r)
    EXPECT_EQ(zar::kRecords[r].act == zar::RecordAct::Entity, r >= first) << "row " << r;
  for (size_t k = 0; k < std::size(rows); ++k) {
    const Row& want = rows[k];
    const zar::RecordRow& got = zar::kRecords[static_cast<size_t>(first) + k];
    SCOPED_TRACE(testing::PrintToString(std::u16string(want.key)) + " kind " +
                 std::to_string(zar::KindNo(want.kind)));
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.match, zar::KeyMatch::Whole);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.n, want.n);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.arg, want.arg);
    EXPECT_EQ(got.dimText, want.dimText);
  }
  // Four fields that no keyword took: a line.
  const zar::RecordRow& line = zar::kRecords[zar::kRecordCount - 1];
  EXPECT_EQ(line.key, u"");
  EXPECT_EQ(line.match, zar::KeyMatch::Any);
  EXPECT_EQ(line.count, FieldCount::Exactly);
  EXPECT_EQ(line.n, 4);
  EXPECT_EQ(line.kind, Line);
  EXPECT_FALSE(line.dimText);
}

// ---------------------------------------------------------------------------------------
// Header records.

TEST(ReaderHeader, RecordsFillTheHeaderAndLeaveWorkingStateAlone) {
  // Opens polyline 1 and draws one segment before the header records, so that the segment fed
  // after them shows whether the polyline survived.
  Reader r{u"pl", u"0 0 1 0"};
  r.Feed({u"hk 12.5", u"hs " + Numbered(1, 16), u"hzs 420 297.5", u"hcw " + Numbered(11, 20),
          u"hch " + Numbered(21, 30), u"hcd " + Numbered(31, 40), u"hcc " + Numbered(41, 51),
          u"bz", u"hn -1 -2 3 4.5", u"hrgb " + Numbered(101, 108), u"file=D:\\a b.zar"});
  r.Feed(u"1 0 2 0");
  EXPECT_EQ(r.jg.Jikukaku, 12.5);
  for (size_t k = 0; k < 16; ++k) EXPECT_EQ(r.jg.LGrpScale[k], double(k + 1));
  EXPECT_EQ(r.jg.ZumenXsize, 420.0);
  EXPECT_EQ(r.jg.ZumenYsize, 297.5);
  // Text kinds are numbered from 1, so the first value of each record lands in slot 1 and slot 0
  // keeps its zero. Slot 3 gets 13, 23, 33 and 43 from the four records. RGB is filled from slot 1
  // in the same way.
  for (size_t k = 1; k <= 10; ++k) {
    EXPECT_EQ(r.jg.Mojisyu[k].MjsW, double(10 + k));
    EXPECT_EQ(r.jg.Mojisyu[k].MjsH, double(20 + k));
    EXPECT_EQ(r.jg.Mojisyu[k].MjsD, double(30 + k));
    EXPECT_EQ(r.jg.Mojisyu[k].MjsC, int32_t(40 + k));  // the eleventh value is ignored
  }
  EXPECT_EQ(r.jg.Mojisyu[0].MjsW, 0.0);
  EXPECT_TRUE(r.jg.Zusun);
  EXPECT_EQ(r.jg.AreaX1, -1.0);
  EXPECT_EQ(r.jg.AreaY1, -2.0);
  EXPECT_EQ(r.jg.AreaX2, 3.0);
  EXPECT_EQ(r.jg.AreaY2, 4.5);
  for (size_t k = 1; k <= 8; ++k) EXPECT_EQ(r.jg.RGB[k], int32_t(100 + k));
  EXPECT_EQ(r.jg.RGB[9], 0);
  EXPECT_EQ(r.jg.ZumenFile, u"D:\\a b.zar");
  // The polyline stayed open across the header records.
  ASSERT_EQ(r.jg.EntLineN, 2);
  EXPECT_EQ(r.jg.EntLine[1].CrvNo, 1);
  EXPECT_EQ(r.p.w_Col(), 1);
  // Still true: no header record used up the first-record flag, so a later "lc" can still set
  // CurCol.
  EXPECT_TRUE(r.p.w_FlgCol());
}

TEST(ReaderHeader, TooFewValuesMakeNoHeaderRecord) {
  struct Case {
    std::u16string line;
    bool line_entity;  // exactly four fields: a line whose first field reads as 0
  };
  // A keyword with too few values falls through to the later rows. With four fields in all the
  // line row takes it: "hs 1 2 3" becomes the line (0, 1)-(2, 3), its keyword read as 0. With
  // another count nothing matches and the line is passed over. "hk 1 2 3 4" does match its header
  // record, as the check after the loop shows.
  const Case cases[] = {
      {u"hk", false},           {u"hs " + Numbered(1, 15), false},
      {u"hs 1 2 3", true},      {u"hzs 1", false},
      {u"hcw " + Numbered(1, 9), false}, {u"hcw 1 2 3", true},
      {u"hcc 1 2 3", true},     {u"hn 1 2 3", true},
      {u"hrgb 1 2 3", true},    {u"hrgb " + Numbered(1, 7), false},
      {u"pt 1 2 3", true},      {u"sl 1 2 3", true},
      {u"word 1 2 3", true},    {u"hk 1 2 3 4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    Reader r{c.line};
    // These are the values of a fresh model. A record that stored its first values before noticing
    // that others are missing would show up here.
    EXPECT_EQ(r.jg.ZumenXsize, 1189.0);
    for (double s : r.jg.LGrpScale) EXPECT_EQ(s, 1.0);
    EXPECT_EQ(r.jg.Mojisyu[1].MjsW, 3.0);
    EXPECT_EQ(r.jg.Mojisyu[1].MjsC, 2);
    EXPECT_EQ(r.jg.AreaX2, 0.0);
    EXPECT_EQ(r.jg.RGB[1], 0);
    ASSERT_EQ(r.jg.EntN, c.line_entity ? 1 : 0);
    if (c.line_entity) {
      EXPECT_EQ(r.jg.EntNo[0].yn, zar::KindNo(zar::EntKind::Line));
      EXPECT_EQ(Numbers(r.jg, 0), (std::vector<double>{0, 1, 2, 3}));
    }
  }
  Reader hk{u"hk 1 2 3 4"};
  EXPECT_EQ(hk.jg.Jikukaku, 1.0);  // extra values are ignored
}

TEST(ReaderHeader, DrawingFileDropsTheFirstFiveUnitsOfTheFirstField) {
  // The cut is by length, not by the place where "file=" was found: "xfile=abc" loses "xfile" and
  // leaves "=abc", and "lgnfile=x" loses "lgnfi" and leaves "le=x". In the last case the leading
  // blanks are gone before the cut, the quote stays because the equals sign had already ended the
  // division, and the tab is dropped.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"file=C:\\図面 A\\b  c.zar", u"C:\\図面 A\\b  c.zar"},
      {u"file=", u""},
      {u"xfile=abc", u"=abc"},
      // "file=" anywhere comes before every keyword, "lgn" included.
      {u"lgnfile=x", u"le=x"},
      {u"  file=a\"b\tc", u"a\"bc"},
  };
  for (const auto& [line, name] : cases) {
    Reader r{line};
    EXPECT_EQ(r.jg.ZumenFile, name) << testing::PrintToString(std::u16string(line));
    EXPECT_EQ(r.jg.LGrpName[0], u"");
  }
}

TEST(ReaderHeader, RgbKeepsTheFirst356Values) {
  // The keyword and 399 values make exactly the 400 fields that a line can keep, so the field
  // limit does not protect the table: 399 values arrive for slots 1 to 356, and the record itself
  // has to stop at 356.
  Reader r{u"hrgb " + Numbered(1, 399)};
  for (size_t k = 1; k <= 356; ++k) ASSERT_EQ(r.jg.RGB[k], int32_t(k));
  EXPECT_EQ(r.jg.RGB[0], 0);
  EXPECT_FALSE(r.jg.Zusun);  // the field after RGB in the object
  EXPECT_EQ(r.jg.AreaX1, 0.0);
}

// ---------------------------------------------------------------------------------------
// Layer names and states, the working-layer mend included.

TEST(ReaderLayers, NamesJoinTheFieldsWithOneSpace) {
  // Names go to the working group and layer at that moment. The first "lgn" names group 0, the
  // second group 3, and the layer names land at 16 * group + layer, that is 52 and 84. In "lgn 名前"
  // the rest of the first field is empty, and the joining space puts a blank in front of the name;
  // a quote keeps double spaces because the rest is then one field.
  Reader r{u"lgn設計 図", u"lg3", u"lgn 名前", u"ly4", u"lyn\"A  B  C", u"lg5", u"lyn"};
  EXPECT_EQ(r.jg.LGrpName[0], u"設計 図");
  EXPECT_EQ(r.jg.LGrpName[3], u" 名前");
  EXPECT_EQ(r.jg.LayName[16 * 3 + 4], u"A  B  C");
  EXPECT_EQ(r.jg.LayName[16 * 5 + 4], u"");
  // The line has 501 fields; 400 are kept, so "a" is followed by the values 1 to 399 and the rest
  // is lost without an error. The tab after "lgna" comes back as a single space.
  Reader many{u"lgna\t" + Numbered(1, 500)};
  EXPECT_EQ(many.jg.LGrpName[0], u"a " + Numbered(1, 399));
}

TEST(ReaderLayers, GroupAndLayerReadOneHexDigit) {
  // Just the first unit after the keyword counts: "10" gives 1, not 16 or 10. Whatever is no ASCII
  // hex digit, the empty rest and the full-width letter included, gives 0, so the number is in
  // 0..15 after such a record.
  const std::pair<std::u16string_view, int32_t> cases[] = {
      {u"F", 15}, {u"f", 15}, {u"0", 0}, {u"A", 10}, {u"9", 9}, {u"10", 1}, {u"G", 0},
      {u"", 0},   {u"-", 0},  {u"$", 0}, {u"x", 0},  {u"+", 0}, {u" ", 0},  {u"ｆ", 0},
  };
  for (const auto& [digit, value] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(digit)));
    // A new model for each digit, since CurLGrp and CurLay take the first record of their kind and
    // would keep the first digit in a shared one.
    Reader r{u"lg" + std::u16string(digit) + u" 5", u"ly" + std::u16string(digit) + u" 6"};
    EXPECT_EQ(r.p.w_LGrp(), value);
    EXPECT_EQ(r.jg.CurLGrp, value);
    EXPECT_EQ(r.p.w_Lay(), value);
    EXPECT_EQ(r.jg.CurLay, value);
    EXPECT_EQ(r.jg.LGrpStat[size_t(value)], 5);
    EXPECT_EQ(r.jg.LayStat[size_t(16 * value + value)], 6);
  }
}

TEST(ReaderLayers, FirstRecordSetsTheCurrentOneOnly) {
  // The current group and layer come from the first "lg" and the first "ly"; later records move
  // the working ones alone. "ly6 9" follows "lg5", so its state goes to entry 16 * 5 + 6 = 86.
  Reader r{u"lg3 8", u"ly4", u"lg3", u"lg5", u"ly6 9"};
  EXPECT_EQ(r.jg.CurLGrp, 3);
  EXPECT_EQ(r.jg.CurLay, 4);
  EXPECT_EQ(r.p.w_LGrp(), 5);
  EXPECT_EQ(r.p.w_Lay(), 6);
  EXPECT_FALSE(r.p.w_FlgLGrp());
  EXPECT_FALSE(r.p.w_FlgLay());
  EXPECT_EQ(r.jg.LayStat[16 * 5 + 6], 9);
  EXPECT_EQ(r.jg.LGrpStat[3], 8);  // a record without a state field keeps the state
}

// The builder accepts any layer group or layer; a record that would then name an entry
// outside the tables writes nothing at all.
TEST(ReaderLayers, WorkingLayerOutsideTheTablesWritesNothing) {
  struct Case {
    int32_t lgrp, lay;
  };
  // Group and layer have to be tested separately, because the combined index can look valid: group
  // 0 with layer 16 gives 16 (group 1, layer 0), group 2 with layer -1 gives 31, and group -1 with
  // layer 20 gives 4. Group 16 gives 256, one past the last layer entry.
  for (const Case c : {Case{16, 0}, Case{-1, 0}, Case{0, 16}, Case{2, -1}, Case{-1, 20}}) {
    SCOPED_TRACE(std::to_string(c.lgrp) + "/" + std::to_string(c.lay));
    Reader r;
    r.p.w_LGrp() = c.lgrp;
    r.p.w_Lay() = c.lay;
    // Copies, not references, so the tables can be compared with their earlier content after the
    // records were fed.
    const auto groupNames = r.jg.LGrpName;
    const auto layNames = r.jg.LayName;
    r.Feed(u"lynLayer");
    // Fed just when the group is out of range. With a valid group and a bad layer, "lgn" does not
    // use the layer and would rightly write the name.
    if (c.lgrp < 0 || c.lgrp > 15) r.Feed(u"lgnGroup");
    EXPECT_EQ(r.jg.LGrpName, groupNames);
    EXPECT_EQ(r.jg.LayName, layNames);
    if (c.lgrp < 0 || c.lgrp > 15) {
      // "ly5 7" mends the layer but not the group, so the state 7 still has no entry to go to and
      // is dropped, while the working layer becomes 5 all the same.
      const auto stats = r.jg.LayStat;
      r.Feed(u"ly5 7");
      EXPECT_EQ(r.jg.LayStat, stats);
      EXPECT_EQ(r.p.w_Lay(), 5);
    }
    EXPECT_EQ(r.jg.LGrpName.size(), 16u);
    EXPECT_EQ(r.jg.LayName.size(), 256u);
    EXPECT_EQ(r.jg.LayStat.size(), 256u);
  }
  // A group record puts the group back in range; its state then lands in the table.
  Reader r;
  r.p.w_LGrp() = 16;
  r.Feed({u"lg2 7", u"lgnG"});
  EXPECT_EQ(r.jg.LGrpStat[2], 7);
  EXPECT_EQ(r.jg.LGrpName[2], u"G");
}

// ---------------------------------------------------------------------------------------
// Pen and text attribute records.

TEST(ReaderAttributes, FirstRecordOfEachKindSetsTheCurrentSetting) {
  // Each pair sends two different values, so the first can be told from the last: the Cur members
  // must hold the first, the working members the second.
  Reader r{u"lc3", u"lc5", u"lt2", u"lt4", u"lw6", u"lw1", u"cn3", u"cn7"};
  EXPECT_EQ(r.jg.CurCol, 3);
  EXPECT_EQ(r.p.w_Col(), 5);
  EXPECT_EQ(r.jg.CurLtp, 2);
  EXPECT_EQ(r.p.w_Ltp(), 4);
  EXPECT_EQ(r.jg.CurWid, 6);
  EXPECT_EQ(r.p.w_Wid(), 1);
  // WidF records that an "lw" was seen at all; the model below, fed only a colour, leaves it
  // false. That tells a file with pen widths from one without.
  EXPECT_TRUE(r.jg.WidF);
  EXPECT_EQ(r.jg.CurMjs, 3);
  EXPECT_EQ(r.p.w_Mjs(), 7);
  EXPECT_EQ(r.jg.CurMjsW, 2.0);  // not text kind 0
  EXPECT_FALSE(r.p.w_FlgCol() || r.p.w_FlgLtp() || r.p.w_FlgWid() || r.p.w_FlgMjs());
  // The reader leaves the other four flags alone.
  EXPECT_TRUE(r.p.w_FlgMbs() && r.p.w_FlgFont() && r.p.w_FlgPCol() && r.p.w_FlgSCol());
  Reader none{u"lc2"};
  EXPECT_FALSE(none.jg.WidF);
}

TEST(ReaderAttributes, DecimalValuesReadTheRestOfTheField) {
  struct Case {
    std::u16string_view rest;
    int32_t value;
  };
  // The whole rest of the field has to be one integer: "1.5" and "7x" give 0, not 1 and 7. A sign
  // is accepted, and "$" introduces hexadecimal, so "$1F" is 31.
  const Case cases[] = {{u"12", 12}, {u"", 0}, {u"1.5", 0}, {u"$1F", 31}, {u"-3", -3},
                        {u"7x", 0},  {u"+4", 4}};
  for (const Case& c : cases) {
    const std::u16string rest(c.rest);
    Reader r{u"lc" + rest, u"lt" + rest, u"lw" + rest, u"pn" + rest, u"cn" + rest};
    EXPECT_EQ(r.p.w_Col(), c.value) << testing::PrintToString(rest);
    EXPECT_EQ(r.p.w_Ltp(), c.value);
    EXPECT_EQ(r.p.w_Wid(), c.value);
    EXPECT_EQ(r.p.w_PtCol(), c.value);
    // For "cn$1F" the text kind stays at its starting value 1 and the font becomes "1F", while the
    // same rest gives 31 to the other four records.
    if (rest.starts_with(u"$")) {
      // "cn$" comes first: a font name, not a text kind.
      EXPECT_EQ(r.p.w_Mjs(), 1);
      EXPECT_EQ(r.p.w_Font(), rest.substr(1));
    } else {
      EXPECT_EQ(r.p.w_Mjs(), c.value);
    }
  }
}

TEST(ReaderAttributes, SolidColourOnlyWithColourTen) {
  // The second field of "lc" is read with colour 10 alone: "lc5 77" leaves 255 in place, and so
  // does "lc10" without a value. The entity keeps 10 as its colour number and the solid carries
  // the value itself in Color.
  Reader r{u"lc10 255"};
  EXPECT_EQ(r.p.w_Col(), 10);
  EXPECT_EQ(r.p.w_SlCol(), 255);
  r.Feed({u"lc5 77", u"lc10"});
  EXPECT_EQ(r.p.w_SlCol(), 255);
  r.Feed({u"lc10 12345", u"sl 0 0 1 1"});
  EXPECT_EQ(AttOf(r.jg, r.jg.EntN - 1).Col, 10);
  EXPECT_EQ(SolidColor(r.jg, r.jg.EntN - 1), 12345);
}

TEST(ReaderAttributes, CcReadsOneDigitUpToEight) {
  const std::pair<std::u16string_view, int32_t> cases[] = {
      {u"cc5", 5}, {u"cc8", 8}, {u"cc0", 0}, {u"cc9", 0}, {u"cc12", 1},
      {u"ccx", 0}, {u"cc", 0},  {u"cc-1", 0}, {u"cc$", 0}};
  for (const auto& [line, value] : cases) {
    Reader r;
    // Starts from a value that none of the rows expects, so an expected 0 proves that the record
    // wrote it and did not just leave the setting alone.
    r.p.w_Mbs() = 3;
    r.Feed(line);
    EXPECT_EQ(r.p.w_Mbs(), value) << testing::PrintToString(std::u16string(line));
  }
}

TEST(ReaderAttributes, FontsAndTextKindZero) {
  // Without a quote the name ends at the first blank, since it is the first field alone; with the
  // quote it keeps its blanks. CurFont takes the first name, even a cut one, and the working font
  // takes the latest.
  Reader r{u"cn$ＭＳ 明朝", u"cn\"$ＭＳ ゴシック B"};
  EXPECT_EQ(r.jg.CurFont, u"ＭＳ");
  EXPECT_EQ(r.p.w_Font(), u"ＭＳ ゴシック B");
  // Two size records in a row: the first fills the CurMjs values, the second just the working size
  // that the next text takes. The text's colour 4 comes from the fourth value of the record, not
  // from the pen colour.
  r.Feed({u"cn0 4 5 0.5 3", u"cn0 6 7 0.25 4", u"ch 1 2 3 4 \"t"});
  EXPECT_EQ(r.jg.CurMjs, 0);
  EXPECT_EQ(r.jg.CurMjsW, 4.0);
  EXPECT_EQ(r.jg.CurMjsH, 5.0);
  EXPECT_EQ(r.jg.CurMjsD, 0.5);
  EXPECT_EQ(r.jg.CurMjsC, 3);
  const TZarEntText& t = r.jg.EntText[0];
  EXPECT_EQ(t.cn, 0);
  EXPECT_EQ(t.mw, 6.0);
  EXPECT_EQ(t.mh, 7.0);
  EXPECT_EQ(t.md, 0.25);
  EXPECT_EQ(t.att.Col, 4);
  EXPECT_EQ(t.fo, u"ＭＳ ゴシック B");
  // Text kind 0 with only three values keeps the working size.
  r.Feed({u"cn0 9 9 9", u"ch 1 2 3 4 \"u"});
  // "cn0 9 9 9" has four fields, the count of a plain line, but its keyword is tried first, so it
  // makes no entity; the two counted here are both texts.
  EXPECT_EQ(r.jg.EntN, 2);
  EXPECT_EQ(r.jg.EntText[1].mw, 6.0);
  // An empty font name is taken, and CurFont stays with the first name.
  r.Feed(u"cn$");
  EXPECT_EQ(r.p.w_Font(), u"");
  EXPECT_EQ(r.jg.CurFont, u"ＭＳ");
}

TEST(ReaderAttributes, FirstTextKindRecordWithSizeSetsTheCurrentSize) {
  Reader r{u"cn0 4 5 0.5 3 99"};
  EXPECT_EQ(r.jg.CurMjs, 0);
  EXPECT_EQ(r.jg.CurMjsW, 4.0);
  EXPECT_EQ(r.jg.CurMjsC, 3);
  EXPECT_EQ(r.p.w_MjsD(), 0.5);
  // "cn2" uses up the first-record flag, so the later free size reaches the working size but not
  // CurMjsW, which keeps its starting 2.0.
  Reader later{u"cn2", u"cn0 4 5 0.5 3"};
  EXPECT_EQ(later.jg.CurMjs, 2);
  EXPECT_EQ(later.jg.CurMjsW, 2.0);
  EXPECT_EQ(later.p.w_MjsW(), 4.0);
}

// ---------------------------------------------------------------------------------------
// Indicated points.

TEST(ReaderIndPoints, NumberAndMarkOfHp) {
  struct Case {
    std::u16string_view f0;
    int32_t slot;  // 0: nothing stored
    int32_t sta;
  };
  // Numbers 1 to 99 have a slot; 0, 100 and unreadable text store nothing. In "hp4cich" the mark
  // "ci" alone would leave "4", but "ch" cuts at its own place and leaves "4ci", which is no
  // integer, so the number is 0. In "hp-5" the minus is taken as a mark, with nothing before it to
  // read.
  const Case cases[] = {
      {u"hp3ln", 3, 2}, {u"hp3", 3, 0},   {u"hp5-", 5, 1},   {u"hp12ci", 12, 3},
      {u"hp9ch", 9, 4}, {u"hp99", 99, 0}, {u"hp0", 0, 0},    {u"hp100", 0, 0},
      {u"hpx", 0, 0},   {u"hp", 0, 0},    {u"hp-5", 0, 0},   {u"hp$A", 10, 0},
      // A later mark found overrides an earlier one: "ln" after "-".
      {u"hp12ln-", 12, 2},
      // "ch" is found after "ci" and cuts the number text at its own place.
      {u"hp4chci", 4, 4},
      {u"hp4cich", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.f0)));
    Reader r{std::u16string(c.f0) + u" 1.5 2"};
    EXPECT_EQ(r.jg.IPointN, c.slot ? 1 : 0);
    // Walks through all 100 slots, not just the expected one, so a point stored under a wrong
    // number fails as well.
    for (size_t k = 0; k < 100; ++k) {
      const TZarIndPoint& ip = r.jg.IPoints[k];
      if (c.slot != 0 && int32_t(k) == c.slot) {
        EXPECT_TRUE(ip.flg);
        EXPECT_EQ(ip.x, 1.5);
        EXPECT_EQ(ip.y, 2.0);
        EXPECT_EQ(ip.sta, c.sta);
      } else {
        EXPECT_FALSE(ip.flg) << k;
      }
    }
  }
}

TEST(ReaderIndPoints, RepeatedNumberCountsTwiceAndFieldCount) {
  // IPointN counts accepted records, not distinct points: 7, 7 again and 9 make 3 although two
  // slots are filled. Code that walks the points has to go by flg, not by this count.
  Reader r{u"hp7 1 2", u"hp7ci 3 4", u"hp8 5", u"hp9 1 2 3"};
  EXPECT_EQ(r.jg.IPointN, 3);
  EXPECT_EQ(r.jg.IPoints[7].x, 3.0);
  EXPECT_EQ(r.jg.IPoints[7].sta, 3);
  EXPECT_FALSE(r.jg.IPoints[8].flg);  // two fields only
  EXPECT_TRUE(r.jg.IPoints[9].flg);   // four fields are still an indicated point
  EXPECT_EQ(r.jg.EntN, 0);
}

TEST(ReaderIndPoints, HhpNumberForTheNextEntity) {
  // Unlike "hp", a minus is no mark here, so "4-" is not an integer and gives 0. For "hhp12lnci"
  // the cut at "ci" leaves "12ln", also 0, while "hhp12ciln" is cut at "ci" to a clean 12.
  const std::pair<std::u16string_view, int32_t> cases[] = {
      {u"hhp12ci", 12}, {u"hhp7", 7},  {u"hhp", 0},   {u"hhp5ch", 5}, {u"hhp3ln", 3},
      {u"hhpx", 0},     {u"hhp4-", 0}, {u"hhp12lnci", 0}, {u"hhp12ciln", 12}};
  for (const auto& [f0, no] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(f0)));
    // Two circles follow, because the number belongs to the next entity alone: the first takes it
    // and the second must be back at 0.
    Reader r{f0, u"ci 0 0 1", u"ci 0 0 2"};
    EXPECT_EQ(r.jg.EntCirc[0].att.IPNo, no);
    EXPECT_EQ(r.jg.EntCirc[1].att.IPNo, 0);
  }
}

// ---------------------------------------------------------------------------------------
// Entity records.

TEST(ReaderEntities, FieldsGoToTheRecordInOrder) {
  using enum zar::EntKind;
  struct Case {
    std::u16string_view line;
    std::optional<zar::EntKind> kind;  // none: no entity
    std::vector<double> numbers;
  };
  // An empty kind means that no row took the line. The trailing blank in "ci 10 20 5 " adds an
  // empty fifth field, which fits neither four nor at least eight. Keywords are case-sensitive:
  // "bl 1 2 b" is no block, and its four fields make a line with the unreadable ones as 0. The
  // eighth value of "sc" and "se" is an integer, so 8.5 reads as 0, while "so" and "sg" keep it.
  const Case cases[] = {
      {u"10 20 30 40", Line, {10, 20, 30, 40}},
      {u"ci 10 20 5", Circle, {10, 20, 5}},
      {u"ci\t10\t20\t5", Circle, {10, 20, 5}},
      {u"ci 10 20 5 ", {}, {}},
      {u"ci 1 2 3 4", {}, {}},
      {u"ci 1 2 3 4 5 6", {}, {}},
      {u"ci 1 2 3 4 5 6 7", Arc, {1, 2, 3, 4, 5, 6, 7}},
      {u"ci 1 2 3 4 5 6 7 8", Arc, {1, 2, 3, 4, 5, 6, 7}},
      {u"ch 1 2 3 4 x", Text, {1, 2, 3, 4}},
      {u"ch 1 2 3 4", {}, {}},
      {u"pt 1 2", Point, {1, 2}},
      {u"pt 1 2 3 4", {}, {}},
      {u"pt 1 2 3 4 5", Mark, {1, 2, 3, 4, 5}},
      {u"pt 1 2 3 4 5.5 6", Mark, {1, 2, 3, 4, 0}},
      {u"BL 1 2 b", Block, {1, 2}},
      {u"BL 1 2", {}, {}},
      {u"sl 1 2 3 4", Solid2, {1, 2, 3, 4}},
      {u"sl 1 2 3 4 5", {}, {}},
      {u"sl 1 2 3 4 5 6", Solid3, {1, 2, 3, 4, 5, 6}},
      {u"sl 1 2 3 4 5 6 7", {}, {}},
      {u"sl 1 2 3 4 5 6 7 9", Solid4, {1, 2, 3, 4, 5, 6, 7, 9}},
      {u"sc 1 2 3 4 5 6 7 8", SolidC, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"se 1 2 3 4 5 6 7 8 9", SolidE, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"sc 1 2 3 4 5 6 7 8.5", SolidC, {1, 2, 3, 4, 5, 6, 7, 0}},
      {u"so 1 2 3 4 5 6 7 8.5", SolidO, {1, 2, 3, 4, 5, 6, 7, 8.5}},
      {u"sg 1 2 3 4 5 6 7 8", SolidG, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"sg 1 2 3 4 5 6 7", {}, {}},
      {u"SL 1 2 3 4", {}, {}},
      {u"bl 1 2 b", Line, {0, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.line)));
    Reader r{c.line};
    ASSERT_EQ(r.jg.EntN, c.kind ? 1 : 0);
    if (!c.kind) continue;
    EXPECT_EQ(r.jg.EntNo[0].yn, zar::KindNo(*c.kind));
    EXPECT_EQ(r.jg.EntNo[0].no, 0);
    EXPECT_EQ(Numbers(r.jg, 0), c.numbers);
  }
}

TEST(ReaderEntities, EveryEntityTakesTheWorkingAttributes) {
  using enum zar::EntKind;
  struct Case {
    std::u16string_view line;
    zar::EntKind kind;
    int32_t col;
  };
  // Line colour 10 (solid colour 4660), point colour 7, text kind 4 (colour 6 in the table).
  const Case cases[] = {
      {u"0 0 1 1", Line, 10},
      {u"ci 0 0 1", Circle, 10},
      {u"ci 0 0 1 0 90 0 0", Arc, 10},
      {u"ct 0 0 1 0 \"t", Text, 6},
      {u"pt 0 0", Point, 7},
      {u"pt 0 0 1 0 2", Mark, 7},
      {u"BL 0 0 b", Block, 10},
      {u"sl 0 0 1 0", Solid2, 10},
      {u"sl 0 0 1 0 1 1", Solid3, 10},
      {u"sl 0 0 1 0 1 1 0 1", Solid4, 10},
      {u"sc 0 0 1 0 0 0 90 1", SolidC, 10},
      {u"se 0 0 1 0 0 0 90 1", SolidE, 10},
      {u"so 0 0 1 0 0 0 90 1", SolidO, 10},
      {u"sg 0 0 1 0 0 0 90 1", SolidG, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.line)));
    // Sets each attribute to a value that differs from its start, and uses distinct colours for
    // pen, point and text so that an entity taking the wrong one is noticed. None of these records
    // makes an entity.
    Reader r{u"hcc 1 2 3 6 5 6 7 8 9 10", u"lg2", u"ly3", u"lc10 4660", u"lt5", u"lw6", u"pn7",
             u"cn4", u"hhp8", u"z3", u"z2"};
    r.Feed(c.line);
    ASSERT_EQ(r.jg.EntN, 1);
    ASSERT_EQ(r.Last().yn, zar::KindNo(c.kind));
    const TZarEntAttr& a = AttOf(r.jg, r.jg.EntN - 1);
    EXPECT_EQ(a.IPNo, 8);
    EXPECT_EQ(a.LGrp, 2);
    EXPECT_EQ(a.Lay, 3);
    EXPECT_EQ(a.Col, c.col);
    EXPECT_EQ(a.Ltp, 5);
    EXPECT_EQ(a.Wid, 6);
    // The "z" records combine as bits: "z3" sets 4 and "z2" sets 2, together 6.
    EXPECT_EQ(a.Attr, 6);
    // Relies on the solid kinds being numbered from Solid2 upwards; a kind added after them
    // without a Color member would get -1 here and fail.
    if (zar::KindNo(c.kind) >= zar::KindNo(Solid2)) {
      EXPECT_EQ(SolidColor(r.jg, r.jg.EntN - 1), 4660);
    }
    EXPECT_EQ(r.p.w_Attr(), 0);
    EXPECT_EQ(r.p.w_IPNo(), 0);
  }
}

TEST(ReaderEntities, TextKeywordsAndTexts) {
  const std::u16string_view keys[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                      u"cp", u"ct", u"ck", u"cz", u"c2"};
  Reader r;
  // The keyword's place in this array is the number expected in the record, so the order of the
  // keys matters.
  for (std::u16string_view k : keys) r.Feed(std::u16string(k) + u" 1 2 3 4 \"t");
  ASSERT_EQ(r.jg.EntTextN, 10);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(r.jg.EntText[size_t(i)].no, i);

  struct Case {
    std::u16string_view line;
    std::u16string_view st;
  };
  // Without a quote the text is the sixth field alone, so "abc def" loses "def". An equals sign
  // also ends the division, which is why "a=b c" keeps its blank without a quote. A trailing blank
  // inside a quoted text is kept.
  const Case cases[] = {
      {u"ch 1 2 3 4 \"a \"b\" = c  d ", u"a \"b\" = c  d "},
      {u"ch 1 2 3 4 abc def", u"abc"},
      {u"ch 1 2 3 4 \"", u""},
      {u"ch 1 2 3 4 \"x\ty", u"xy"},
      {u"ch\t1\t2\t3\t4\t\"日本語 ｶﾀｶﾅ 𠮷", u"日本語 ｶﾀｶﾅ 𠮷"},
      {u"ch 1 2 3 4 a=b c", u"a=b c"},
  };
  for (const Case& c : cases) {
    Reader t{c.line};
    ASSERT_EQ(t.jg.EntTextN, 1) << testing::PrintToString(std::u16string(c.line));
    EXPECT_EQ(t.jg.EntText[0].st, c.st);
  }
}

TEST(ReaderEntities, TextTakesSizeFromTheTableOrTheFreeSize) {
  struct Case {
    std::u16string_view kind;
    int32_t cn;
    double mw, mh, md;
    int32_t col;
  };
  // Kinds 1 to 10 read the table; 0, 11 and -1 lie outside it and take the free size set by "cn0 4
  // 5 0.5 3" before. For "cn3" the table holds 10 + 3, 20 + 3, 30 + 3 and colour 40 + 3.
  const Case cases[] = {
      {u"cn1", 1, 11, 21, 31, 41},  {u"cn10", 10, 20, 30, 40, 50}, {u"cn3", 3, 13, 23, 33, 43},
      {u"cn0", 0, 4, 5, 0.5, 3},    {u"cn11", 11, 4, 5, 0.5, 3},   {u"cn-1", -1, 4, 5, 0.5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.kind)));
    Reader r{u"hcw " + Numbered(11, 20), u"hch " + Numbered(21, 30), u"hcd " + Numbered(31, 40),
             u"hcc " + Numbered(41, 50), u"cn0 4 5 0.5 3", u"cc7", u"cn$F"};
    r.Feed({c.kind, u"cv 1 2 3 4 \"t"});
    const TZarEntText& t = r.jg.EntText[0];
    EXPECT_EQ(t.cn, c.cn);
    EXPECT_EQ(t.mw, c.mw);
    EXPECT_EQ(t.mh, c.mh);
    EXPECT_EQ(t.md, c.md);
    EXPECT_EQ(t.att.Col, c.col);
    EXPECT_EQ(t.cc, 7);
    EXPECT_EQ(t.fo, u"F");
  }
  Reader defaults{u"cn3", u"ch 0 0 1 0 \"t"};
  EXPECT_EQ(defaults.jg.EntText[0].mw, 3.0);
  EXPECT_EQ(defaults.jg.EntText[0].att.Col, 2);
  EXPECT_EQ(defaults.jg.EntText[0].fo, u"<ＭＳ ゴシック>");
}

TEST(ReaderEntities, BlockName) {
  // As with texts, an unquoted name ends at the blank; the quote is what lets a name contain one.
  Reader r{u"BL 1 2 部品 A", u"BL 3 4 \"部品 A  B"};
  EXPECT_EQ(r.jg.EntBlk[0].nam, u"部品");
  EXPECT_EQ(r.jg.EntBlk[1].nam, u"部品 A  B");
}

TEST(ReaderEntities, SolidCornersCoincideWithinOneTrillionth) {
  using enum zar::EntKind;
  struct Case {
    std::u16string_view line;
    zar::EntKind kind;
    std::vector<double> numbers;
  };
  // Coordinates are compared one by one: (1e-12, -1e-12) lies about 1.41e-12 from the origin,
  // which a distance limit of 1e-12 would refuse, yet it counts as the same corner. Where corners
  // merge, the earlier one keeps its exact values. With three corners, first and third may
  // coincide without a reduction; with four, such a pair does reduce the solid.
  const Case cases[] = {
      // Three corners.
      {u"sl 0 0 0 0 5 5", Solid2, {0, 0, 5, 5}},
      {u"sl 0 0 1e-12 -1e-12 5 5", Solid2, {0, 0, 5, 5}},
      {u"sl 0 0 1e-11 0 5 5", Solid3, {0, 0, 1e-11, 0, 5, 5}},
      {u"sl 0 0 5 5 5 5", Solid2, {0, 0, 5, 5}},
      {u"sl 0 0 5 5 5 5.0000000000005", Solid2, {0, 0, 5, 5}},
      {u"sl 1 1 2 2 1 1", Solid3, {1, 1, 2, 2, 1, 1}},
      {u"sl 0 0 5 0 5 5", Solid3, {0, 0, 5, 0, 5, 5}},
      // Four corners, one row per reduction rule.
      {u"sl 0 0 0 0 0 0 9 9", Solid2, {0, 0, 9, 9}},
      {u"sl 1 1 5 5 5 5 5 5", Solid2, {1, 1, 5, 5}},
      {u"sl 0 0 0 0 7 7 7 7", Solid2, {0, 0, 7, 7}},
      {u"sl 0 0 5 0 5 5 0 0", Solid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 5 0 5 5 5 0", Solid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 5 0 5 5 5 5", Solid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 5 0 0 0 5 5", Solid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 5 0 5 0 1 5", Solid3, {0, 0, 5, 0, 1, 5}},
      {u"sl 0 0 0 0 5 0 5 5", Solid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 5 0 5 5 0 5", Solid4, {0, 0, 5, 0, 5, 5, 0, 5}},
      {u"sl 0 0 5 0 5 5 1e-12 0", Solid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 5 0 5 5 1e-11 0", Solid4, {0, 0, 5, 0, 5, 5, 1e-11, 0}},
      {u"sl 0 0 5 0 5 5 0 5 9", Solid4, {0, 0, 5, 0, 5, 5, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.line)));
    // The colour is set first so that the checks also cover its way through a reduction: a solid
    // that ends up with fewer corners must still carry 99.
    Reader r{u"lc10 99", c.line};
    ASSERT_EQ(r.jg.EntN, 1);
    EXPECT_EQ(r.jg.EntNo[0].yn, zar::KindNo(c.kind));
    EXPECT_EQ(Numbers(r.jg, 0), c.numbers);
    EXPECT_EQ(SolidColor(r.jg, 0), 99);
  }
}

TEST(ReaderEntities, IndexNamesEachEntityInFileOrder) {
  Reader r{u"0 0 1 0", u"0 0 2 0", u"0 0 3 0", u"ci 0 0 1", u"0 0 4 0", u"sl 0 0 0 0 1 1"};
  using enum zar::EntKind;
  // Each index entry pairs a kind with a position in that kind's own list, so the fourth line,
  // read after the circle, is position 3 among the lines. The last record is written with three
  // corners and is filed under the reduced kind.
  const std::vector<std::pair<zar::EntKind, int32_t>> want = {
      {Line, 0}, {Line, 1}, {Line, 2}, {Circle, 0}, {Line, 3}, {Solid2, 0}};
  ASSERT_EQ(r.jg.EntN, 6);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(r.jg.EntNo[i].yn, zar::KindNo(want[i].first)) << i;
    EXPECT_EQ(r.jg.EntNo[i].no, want[i].second) << i;
  }
  // The list is enlarged in steps of 1000, so its size says nothing about its content; four slots
  // are in use here, and EntLineN is what tells that.
  EXPECT_EQ(r.jg.EntLine.size(), 1000u);
  EXPECT_EQ(tztest::CheckReadModel(r.jg), "");
}

// ---------------------------------------------------------------------------------------
// States carried from line to line.

TEST(ReaderSequences, HowEachLineChangesTheOpenStates) {
  enum { Closed, Open, Kept };
  struct Case {
    std::u16string_view line;
    int crv, dim;       // from open polyline and open dimension group
    bool clears;        // w_Attr and w_IPNo cleared
    int32_t attr, ipno; // otherwise what they become (from 2 and 7)
  };
  // Each row starts with both groups open, attribute 2 and point number 7. "z1" adds bit 1 to give
  // 3, "z2" finds its bit already set, and "z5" adds 16 to give 18. A plain line uses up the
  // one-shot values but keeps both groups open; the other entities close them. "ci 1 2 3 4"
  // matches no record and must therefore change nothing.
  const Case cases[] = {
      {u"pl", Open, Closed, false, 2, 7},
      {u"msg", Closed, Open, false, 2, 7},
      {u"#", Closed, Closed, false, 2, 7},
      {u"lg1", Closed, Kept, false, 2, 7},
      {u"ly1", Closed, Kept, false, 2, 7},
      {u"lc2", Closed, Kept, false, 2, 7},
      {u"lt2", Closed, Kept, false, 2, 7},
      {u"lw1", Closed, Kept, false, 2, 7},
      {u"cn$F", Closed, Kept, false, 2, 7},
      {u"cn1", Closed, Kept, false, 2, 7},
      {u"cc1", Closed, Kept, false, 2, 7},
      {u"pn2", Closed, Kept, false, 2, 7},
      {u"z1", Kept, Kept, false, 3, 7},
      {u"z2", Kept, Kept, false, 2, 7},
      {u"z5", Kept, Kept, false, 18, 7},
      {u"hhp5", Kept, Kept, false, 2, 5},
      {u"1 2 3 4", Kept, Kept, true, 0, 0},
      {u"ci 0 0 1", Closed, Closed, true, 0, 0},
      {u"ci 0 0 1 0 90 0 0", Closed, Closed, true, 0, 0},
      {u"ch 0 0 1 0 \"t", Closed, Closed, true, 0, 0},
      {u"cs 0 0 1 0 \"t", Closed, Closed, true, 0, 0},
      {u"pt 0 0", Closed, Closed, true, 0, 0},
      {u"pt 0 0 1 0 1", Closed, Closed, true, 0, 0},
      {u"BL 0 0 b", Closed, Closed, true, 0, 0},
      {u"sl 0 0 1 0", Closed, Closed, true, 0, 0},
      {u"sl 0 0 1 0 1 1", Closed, Closed, true, 0, 0},
      {u"sl 0 0 1 0 1 1 0 1", Closed, Closed, true, 0, 0},
      {u"sc 0 0 1 0 0 0 90 1", Closed, Closed, true, 0, 0},
      {u"se 0 0 1 0 0 0 90 1", Closed, Closed, true, 0, 0},
      {u"so 0 0 1 0 0 0 90 1", Closed, Closed, true, 0, 0},
      {u"sg 0 0 1 0 0 0 90 1", Closed, Closed, true, 0, 0},
      {u"hk 1", Kept, Kept, false, 2, 7},
      {u"bz", Kept, Kept, false, 2, 7},
      {u"file=x", Kept, Kept, false, 2, 7},
      {u"hp3 1 2", Kept, Kept, false, 2, 7},
      {u"lgnX", Kept, Kept, false, 2, 7},
      {u"lynX", Kept, Kept, false, 2, 7},
      {u"unknown", Kept, Kept, false, 2, 7},
      {u"ci 1 2 3 4", Kept, Kept, false, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.line)));
    Reader r;
    r.p.w_CrvNo() = 4;
    r.p.w_CrvFl() = true;
    r.p.w_DimFl() = true;
    r.p.w_Attr() = 2;
    r.p.w_IPNo() = 7;
    r.Feed(c.line);
    // The states are preset to open, so Open and Kept look the same here and just Closed differs.
    EXPECT_EQ(r.p.w_CrvFl(), c.crv != Closed);
    EXPECT_EQ(r.p.w_DimFl(), c.dim != Closed);
    // "pl" is the one line that moves the number, from 4 to 5. Closing a polyline keeps it, so the
    // next polyline still gets a fresh one.
    EXPECT_EQ(r.p.w_CrvNo(), c.line == u"pl" ? 5 : 4);
    EXPECT_EQ(r.p.w_Attr(), c.clears ? 0 : c.attr);
    EXPECT_EQ(r.p.w_IPNo(), c.clears ? 0 : c.ipno);
  }
}

TEST(ReaderSequences, PolylineNumbers) {
  struct Case {
    std::vector<std::u16string_view> lines;
    std::vector<int32_t> crv;
  };
  const Case cases[] = {
      {{u"pl", u"0 0 1 0", u"1 0 2 0", u"#", u"2 0 3 0", u"pl", u"3 0 4 0"}, {1, 1, 0, 2}},
      {{u"pl", u"0 0 1 0", u"1 0 2 0", u"2 0 3 0", u"lc3", u"3 0 4 0", u"pl", u"4 0 5 0"},
       {1, 1, 1, 0, 2}},
      {{u"pl", u"0 0 1 0", u"pl", u"pl", u"1 0 2 0"}, {1, 3}},
      {{u"pl", u"0 0 1 0", u"hhp3", u"hp3 0 0", u"lgnA", u"lynB", u"hk 2", u"z4", u"1 0 2 0",
        u"ci 0 0 1", u"2 0 3 0"},
       {1, 1, 0}},
      // "msg" and then "pl": the polyline reopens, the dimension group is over.
      {{u"msg", u"pl", u"0 0 1 0"}, {1}},
  };
  for (const Case& c : cases) {
    Reader r;
    for (auto l : c.lines) r.Feed(l);
    ASSERT_EQ(r.jg.EntLineN, int32_t(c.crv.size()));
    for (size_t i = 0; i < c.crv.size(); ++i) EXPECT_EQ(r.jg.EntLine[i].CrvNo, c.crv[i]) << i;
  }
}

TEST(ReaderSequences, OneShotAttributes) {
  Reader r{u"pl", u"0 0 1 0", u"z1", u"1 0 2 0", u"2 0 3 0"};
  EXPECT_EQ(r.jg.EntLine[0].att.Attr, 0);
  EXPECT_EQ(r.jg.EntLine[1].att.Attr, 1);
  EXPECT_EQ(r.jg.EntLine[2].att.Attr, 0);
  // "z1" between two segments marks the second one without splitting the polyline.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.jg.EntLine[size_t(i)].CrvNo, 1);
  // A repeated "z1" still gives 1, so the bits are set, not added up; "z2" and "z5" give 2 + 16 =
  // 18 on the text, and the point after it is back at 0.
  r.Feed({u"z1", u"z1", u"ci 0 0 1", u"z2", u"z5", u"ch 0 0 1 0 \"t", u"pt 0 0"});
  EXPECT_EQ(r.jg.EntCirc[0].att.Attr, 1);
  EXPECT_EQ(r.jg.EntText[0].att.Attr, 18);
  EXPECT_EQ(r.jg.EntPnt[0].att.Attr, 0);
  r.Feed({u"hhp12ci", u"ci 0 0 1", u"ci 0 0 2"});
  EXPECT_EQ(r.jg.EntCirc[1].att.IPNo, 12);
  EXPECT_EQ(r.jg.EntCirc[2].att.IPNo, 0);
}

TEST(ReaderSequences, DimensionTakesTheLastLineOfItsGroup) {
  // Inside the group a line makes no entity; it is held, and a later one replaces it, so (0,
  // -1)-(9, -1) wins. "cs" then joins the held line and its own text into one dimension and closes
  // the group, which is why the last line is an ordinary entity. Colour changes between the
  // records show at which moment each part took its attributes.
  Reader r{u"lc3", u"lt2", u"msg", u"z1", u"0 0 5 0", u"lc4", u"hhp6", u"0 -1 9 -1", u"lc5",
           u"cn0 4 5 0.5 7", u"cc2", u"cs 4 -2 1 0 \"100 mm", u"0 0 1 1"};
  ASSERT_EQ(r.jg.EntDimN, 1);
  EXPECT_EQ(r.jg.EntTextN, 0);
  ASSERT_EQ(r.jg.EntLineN, 1);  // the line after the group
  EXPECT_EQ(r.jg.EntN, 2);
  EXPECT_EQ(r.jg.EntNo[0].yn, zar::KindNo(zar::EntKind::Dim));
  const TZarEntDim& d = r.jg.EntDim[0];
  // The dimension itself takes the working values at the "cs" record, colour 5. The attribute bit
  // of "z1" was used up by the first line of the group, so it reaches neither the dimension nor
  // the line it keeps.
  EXPECT_EQ(d.att.Col, 5);
  EXPECT_EQ(d.att.Attr, 0);
  EXPECT_EQ(d.lin.att.Col, 4);   // the attributes when the second line was read
  EXPECT_EQ(d.lin.att.IPNo, 6);
  EXPECT_EQ(d.lin.att.Ltp, 2);
  EXPECT_EQ(d.lin.CrvNo, 0);
  EXPECT_EQ(d.lin.x1, 0.0);
  EXPECT_EQ(d.lin.y1, -1.0);
  EXPECT_EQ(d.lin.x2, 9.0);
  EXPECT_EQ(d.lin.y2, -1.0);
  EXPECT_EQ(d.txt.no, 2);
  EXPECT_EQ(d.txt.att.Col, 7);  // the free text colour
  EXPECT_EQ(d.txt.cn, 0);
  EXPECT_EQ(d.txt.cc, 2);
  EXPECT_EQ(d.txt.mw, 4.0);
  EXPECT_EQ(d.txt.x1, 4.0);
  EXPECT_EQ(d.txt.y1, -2.0);
  EXPECT_EQ(d.txt.x2, 1.0);
  EXPECT_EQ(d.txt.st, u"100 mm");
  EXPECT_EQ(d.txt.fo, u"<ＭＳ ゴシック>");
  EXPECT_EQ(d.txt.att.Lay, d.att.Lay);
  // The line of the first record of the group was cleared of its one-shot bit.
  EXPECT_EQ(r.jg.EntSunLine.att.Attr, 0);
  EXPECT_EQ(r.jg.EntSunLine.y2, -1.0);
  EXPECT_EQ(r.jg.EntLine[0].CrvNo, 0);
}

TEST(ReaderSequences, DimensionGroupEndsWithoutADimension) {
  // Any other entity closes the group; the "cs" record is then an ordinary text.
  Reader r{u"msg", u"0 0 5 0", u"ci 0 0 1", u"cs 0 0 1 0 \"t"};
  EXPECT_EQ(r.jg.EntDimN, 0);
  // The line held by the group is dropped with it, not turned into an ordinary line: a group that
  // ends without its "cs" loses its lines.
  EXPECT_EQ(r.jg.EntLineN, 0);
  EXPECT_EQ(r.jg.EntCircN, 1);
  ASSERT_EQ(r.jg.EntTextN, 1);
  EXPECT_EQ(r.jg.EntText[0].no, 2);
  // So do "#" and "pl"; another text keyword is a text and closes it too.
  for (std::u16string_view end : {u"#", u"pl", u"cv 0 0 1 0 \"u"}) {
    Reader e{u"msg", u"0 0 5 0", end, u"cs 0 0 1 0 \"t"};
    EXPECT_EQ(e.jg.EntDimN, 0) << testing::PrintToString(std::u16string(end));
    // Looks at the last text, since the "cv" case leaves two texts and the one from "cs" is the
    // second.
    EXPECT_EQ(e.jg.EntText[e.jg.EntTextN - 1].no, 2);
  }
}

TEST(ReaderSequences, DimensionWithoutItsOwnLine) {
  // With no line in the group, the dimension takes the held line as it stands. In a fresh model
  // that is (0, 0)-(1, 0) with colour 1 and line type 1.
  Reader r{u"msg", u"cs 0 0 1 0 \"a"};
  ASSERT_EQ(r.jg.EntDimN, 1);
  const TZarEntLine& l = r.jg.EntDim[0].lin;
  EXPECT_EQ(l.att.Col, 1);
  EXPECT_EQ(l.att.Ltp, 1);
  EXPECT_EQ(l.x1, 0.0);
  EXPECT_EQ(l.x2, 1.0);
  EXPECT_EQ(l.y2, 0.0);
  // "msg" does not reset the held line: the third dimension has none of its own and repeats (3,
  // 3)-(8, 8) in colour 6 from the group before it.
  r.Feed({u"lc6", u"msg", u"3 3 8 8", u"cs 0 0 1 0 \"b", u"msg", u"cs 0 0 1 0 \"c"});
  ASSERT_EQ(r.jg.EntDimN, 3);
  EXPECT_EQ(r.jg.EntDim[2].lin.x2, 8.0);
  EXPECT_EQ(r.jg.EntDim[2].lin.att.Col, 6);
  EXPECT_EQ(r.jg.EntLineN, 0);
}

// ---------------------------------------------------------------------------------------
// Whole files.

struct EncodingCase {
  const char* file;
  bool utf8;
};

// Before reading, every list gets room for the lines that may make its kind, judged by
// their first two characters: a list that grew while reading would be copied.
TEST(ReaderFile, ListsGetRoomForTheKindsALineMayMake) {
  using enum zar::EntKind;
  struct Case {
    std::string line;
    std::vector<zar::EntKind> kinds;
  };
  // Two characters cannot tell a circle from an arc or a text from a dimension, so a line counts
  // for each kind it might become. Texts beginning with "cs" therefore reserve room for dimensions
  // too, and keywords that make no entity, such as "cn1", reserve nothing.
  const Case cases[] = {
      {"ci 1 2 3", {Circle, Arc}},
      {"cs 0 0 1 0 \"t", {Text, Dim}},
      {"c2 0 0 1 0 \"t", {Text}},
      {"pt 1 2", {Point, Mark}},
      {"BL 1 2 b", {Block}},
      {"sl 0 0 1 1", {Solid2, Solid3, Solid4}},
      {"sg 0 0 2 1 0 0 360 1", {SolidG}},
      {"-1 0 1 1", {Line}},
      {" \t.5 0 1 1", {Line}},
      {"cn1", {}},
      {"lc2", {}},
  };
  tztest::ScratchDir dir;
  for (const Case& c : cases) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {  // read whole, in pieces
      SCOPED_TRACE(c.line + mark);
      std::string bytes = mark;
      // One line more than a full step of 1000, so the expected room is 2000: 1001 rounded up to
      // the next thousand.
      for (int i = 0; i < 1001; ++i) bytes += c.line + "\r\n";
      tztest::WriteBytes(dir.path() / "room.zar", bytes);
      TJGdata jg;
      ASSERT_TRUE(jg.OpenTempFile(dir.file("room.zar")));
      for (int32_t k = 1; k <= 15; ++k) {
        // Turns the run-time number into a tag type, because ListOf needs the kind as a
        // compile-time constant.
        zar::SwitchKind(static_cast<zar::EntKind>(k), [&](auto tag) {
          constexpr zar::EntKind K = decltype(tag)::kind;
          const bool room = std::find(c.kinds.begin(), c.kinds.end(), K) != c.kinds.end();
          EXPECT_EQ(tztest::ListOf<K>(jg).first.capacity(), room ? 2000u : 0u)
              << zar::KindName(K);
        });
      }
    }
  }
}

// A UTF-8 file is read a piece at a time; lines cut by the pieces, with every kind of line
// break among them, must give the model of the same text read whole (as ANSI).
TEST(ReaderFile, UTF8ReadInPiecesGivesTheModelOfTheWholeText) {
  std::string text;
  const char* const breaks[] = {"\r\n", "\r", "\n"};
  // At least three pieces long, so that several cuts fall inside the text. The line lengths grow
  // with the digits of i and the kind of break changes on each pass, which spreads the cuts over
  // different places in a line. The content is plain ASCII, so both encodings stand for the same
  // text.
  for (int i = 0; text.size() < 3 * platform::LinePieces::kPiece; ++i) {
    const std::string n = std::to_string(i);
    const std::string br = breaks[i % 3];
    text += "lc" + std::to_string(1 + i % 9) + br;
    text += "ci " + n + " 2.5 " + std::to_string(1 + i % 7) + br;
    text += "pl" + br + n + " 0 1 1" + br + "1 1 2 " + n + br + "#" + br;
    text += "ch 1 " + n + " 1 0 \"text " + n + " = x" + br;
  }
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "utf8.zar", "\xEF\xBB\xBF" + text);
  tztest::WriteBytes(dir.path() / "ansi.zar", text);
  TJGdata utf8, ansi;
  ASSERT_TRUE(utf8.OpenTempFile(dir.file("utf8.zar")));
  ASSERT_TRUE(ansi.OpenTempFile(dir.file("ansi.zar")));
  EXPECT_TRUE(utf8.MojiCode);
  EXPECT_FALSE(ansi.MojiCode);
  // Each pass adds four entities (a circle, two lines and a text); the bound makes sure that the
  // comparison is not between two short models.
  EXPECT_GT(ansi.EntN, 40000);
  EXPECT_EQ(utf8.EntN, ansi.EntN);
  // Comparing the lines produced from both models checks the content of the entities, where EntN
  // alone would check just how many there are.
  utf8.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  ansi.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  ASSERT_EQ(utf8.t_MemN, ansi.t_MemN);
  for (int32_t i = 0; i < utf8.t_MemN; ++i)
    ASSERT_EQ(utf8.t_Mem[size_t(i)], ansi.t_Mem[size_t(i)]) << "line " << i;
}

// An ANSI file is read a piece at a time too: with lead bytes that take a line break as
// their second byte across the pieces, it must give the model of its whole text (here
// read whole as UTF-16).
TEST(ReaderFile, AnsiReadInPiecesGivesTheModelOfTheWholeText) {
  std::string ansi;
  const char* const breaks[] = {"\r\n", "\r", "\n"};
  // The three conditions on i repeat with periods 3, 7 and 5, so the combinations of break, lone
  // lead byte and extra text recur after 105 passes and meet the piece limits in varying
  // positions. A lead byte that swallows a single CR or LF joins the next line to the text; with
  // CR LF the LF remains and still ends the line.
  for (int i = 0; ansi.size() < 8 * platform::LinePieces::kPiece; ++i) {
    const std::string n = std::to_string(i);
    const std::string br = breaks[i % 3];
    ansi += "lc" + std::to_string(1 + i % 9) + br;
    ansi += "ci " + n + " 2.5 " + std::to_string(1 + i % 7) + br;
    // 線 (90 FC) and a lone lead byte 90 that takes the break after it (the CR of CR LF).
    ansi += "ch 1 " + n + " 1 0 \"\x90\xFC " + n + (i % 7 < 5 ? "\x90" : "") + br;
    // The first two bytes pair up and the third takes the break, so whether a byte is a lead byte
    // depends on those before it. A cut that forgot this would read the pairs shifted by one.
    if (i % 5 == 0) ansi += "ch 2 " + n + " 1 0 \"\x90\x90\x90" + br + "ci 1 1 1" + br;
  }
  std::u16string text;
  platform::TextEncoding enc;
  platform::DecodeText(ansi, text, enc);
  // Little-endian byte order mark, followed by each unit with its low byte first. Surrogate pairs
  // need no special care, as they are written unit by unit.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "ansi.zar", ansi);
  tztest::WriteBytes(dir.path() / "utf16.zar", utf16);
  TJGdata inPieces, whole;
  ASSERT_TRUE(inPieces.OpenTempFile(dir.file("ansi.zar")));
  ASSERT_TRUE(whole.OpenTempFile(dir.file("utf16.zar")));
  EXPECT_FALSE(inPieces.MojiCode);
  EXPECT_GT(inPieces.EntN, 50000);
  EXPECT_EQ(inPieces.EntN, whole.EntN);
  EXPECT_EQ(inPieces.EntTextN, whole.EntTextN);
  inPieces.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  whole.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
  ASSERT_EQ(inPieces.t_MemN, whole.t_MemN);
  for (int32_t i = 0; i < inPieces.t_MemN; ++i)
    ASSERT_EQ(inPieces.t_Mem[size_t(i)], whole.t_Mem[size_t(i)]) << "line " << i;
}

TEST(ReaderFile, FourEncodingsGiveTheSameModel) {
  const EncodingCase cases[] = {{"drawing_utf8_bom.txt", true},
                                {"drawing_sjis.txt", false},
                                {"drawing_utf16le.txt", false},
                                {"drawing_utf16be.txt", false}};
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.file);
    TJGdata jg;
    // Preset to the opposite of the expected value, so the check after the read proves that the
    // reader set it.
    jg.MojiCode = !c.utf8;
    ASSERT_TRUE(jg.OpenTempFile(DataFile(c.file)));
    EXPECT_EQ(jg.MojiCode, c.utf8);
    EXPECT_EQ(tztest::CheckReadModel(jg), "");
    // In Shift_JIS the second byte of 表 is 5C, the code of the backslash. The path comes out right
    // just if bytes are paired into characters before anything looks for single characters; ソ in
    // the block name below is the same kind of character.
    EXPECT_EQ(jg.ZumenFile, u"C:\\図面\\設計 表示.zar");
    EXPECT_EQ(jg.ZumenXsize, 420.0);
    EXPECT_EQ(jg.LGrpScale[15], 50.0);
    EXPECT_TRUE(jg.Zusun);
    EXPECT_EQ(jg.CurLGrp, 2);
    EXPECT_EQ(jg.LGrpStat[2], 1);
    EXPECT_EQ(jg.LGrpName[2], u"構造 図");
    EXPECT_EQ(jg.LayName[16 * 2 + 3], u"柱ｿﾌﾄ");
    EXPECT_EQ(jg.CurFont, u"ＭＳ 明朝");
    EXPECT_EQ(jg.CurCol, 2);
    EXPECT_EQ(jg.CurWid, 3);
    EXPECT_TRUE(jg.WidF);
    EXPECT_EQ(jg.CurMjs, 0);
    EXPECT_EQ(jg.CurMjsC, 3);
    EXPECT_TRUE(jg.IPoints[1].flg);
    EXPECT_EQ(jg.IPoints[1].sta, 2);
    ASSERT_EQ(jg.EntN, 8);
    using enum zar::EntKind;
    const zar::EntKind kinds[] = {Line, Line, Circle, Text, Dim, Point, Solid4, Block};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(jg.EntNo[i].yn, zar::KindNo(kinds[i])) << i;
    EXPECT_EQ(jg.EntLine[1].CrvNo, 1);
    EXPECT_EQ(jg.EntLine[1].y2, 50.0);
    EXPECT_EQ(jg.EntText[0].st, u"日本語の表示 ｶﾀｶﾅ \"引用\" = 終");
    EXPECT_EQ(jg.EntText[0].fo, u"ＭＳ 明朝");
    EXPECT_EQ(jg.EntText[0].mw, 4.0);
    EXPECT_EQ(jg.EntDim[0].txt.st, u"100");
    EXPECT_EQ(jg.EntDim[0].lin.y1, -10.0);
    EXPECT_EQ(jg.EntPnt[0].att.Col, 5);
    EXPECT_EQ(jg.EntPnt[0].att.IPNo, 1);
    EXPECT_EQ(jg.EntSld4[0].x3, 10.0);
    EXPECT_EQ(jg.EntBlk[0].nam, u"部品 ソ A");
  }
}

TEST(ReaderFile, LineBreaksAndTheEndOfText) {
  tztest::ScratchDir dir;
  // Four circles with the radii 1 to 4, divided by CR LF, a lone CR and a lone LF, with an empty
  // line and a line of blanks that must add nothing.
  const std::string body = "ci 1 1 1\r\nci 2 2 2\rci 3 3 3\n\n  \t\r\nci 4 4 4\r\n";
  // A last line without a break is still read. A zero byte ends the text: what stands before it on
  // the same line counts, so circle 5 is made, and what follows does not.
  const std::pair<std::string, int32_t> cases[] = {
      {body, 4},
      {body + "ci 5 5 5", 5},
      {body + Bytes("ci 5 5 5\0ci 6 6 6\r\n"), 5},
      {"\xEF\xBB\xBF" + body, 4},
      {Bytes("\0ci 1 1 1"), 0},
      {"", 0},
      {"\xEF\xBB\xBF", 0},
  };
  for (const auto& [bytes, circles] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", bytes);
    TJGdata jg;
    EXPECT_TRUE(jg.OpenTempFile(dir.file("ZAR_TEMP.TXT")));
    ASSERT_EQ(jg.EntCircN, circles);
    EXPECT_EQ(jg.EntN, circles);
    // The radius repeats the position in the file, so a circle lost, doubled or out of order is
    // found even when the count happens to fit.
    for (int32_t i = 0; i < circles; ++i) EXPECT_EQ(jg.EntCirc[size_t(i)].cr, double(i + 1));
  }
}

// What the read passed over, and whether the text is one the host wrote.
TEST(ReaderReport, CountsWhatWasPassedOverAndTellsAnExchangeFile) {
  const std::string header = "file=C:\\a b.zar\r\nhk 0\r\nhzs 420 297\r\nlg0\r\n";
  // In these rows a text passes for an exchange file if it has a header record or if nothing was
  // skipped. Blank lines count as lines but not as skipped. In "odd spacing" the blank after the
  // last 1 makes a fifth field, so that circle is the one skipped line.
  const struct {
    const char* what;
    std::string bytes;
    // For the missing header value, "hzs 420" is skipped while "hs 1 1 1" has four fields and
    // becomes a line, hence two entities. The README gets its one entity in the same way, from the
    // four words of its last line. A line cut by a zero byte is still counted, and "ci 2" is then
    // skipped for its field count.
    int32_t lines, skipped;
    bool header, cut, exchange;
    int32_t entities;
  } rows[] = {
      {"the host's file", header + "ci 1 1 1\r\n", 5, 0, true, false, true, 1},
      {"a newer host's records", header + "hxyz 1 2\r\nqq\r\nci 1 1 1\r\n", 7, 2, true, false,
       true, 1},
      {"odd spacing", "hk 0\r\n  ci\t1  1 1 \r\n\r\n \t \r\nci 2 2 2", 5, 1, true, false, true, 1},
      {"a header value missing", "hzs 420\r\nhs 1 1 1\r\nci 1 1 1\r\n", 3, 1, true, false, true,
       2},
      {"a README", "# tz37\r\n\r\nThis tool changes the colour.\r\nRun it from the host.\r\n"
                   "make build test run\r\n",
       5, 2, false, false, false, 1},
      {"plain text", "hello\r\nworld\r\n", 2, 2, false, false, false, 0},
      {"built by a tool", "lg0\r\nly1\r\nci 1 1 1\r\n", 3, 0, false, false, true, 1},
      {"empty", "", 0, 0, false, false, true, 0},
      {"empty lines only", "\r\n  \r\n\t\r\n", 3, 0, false, false, true, 0},
      {"cut at a zero byte", Bytes("hk 0\r\nci 1 1 1\r\n\0ci 2 2 2\r\n"), 2, 0, true, true, true,
       1},
      {"cut inside a line", Bytes("\xEF\xBB\xBFhk 0\r\nci 1 1 1\r\nci 2\0 2 2\r\n"), 3, 1, true,
       true, true, 1},
      {"a zero byte at the very start", Bytes("\0hk 0\r\nci 1 1 1\r\n"), 0, 0, false, true, true,
       0},
  };
  tztest::ScratchDir dir;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // UTF-8 and ANSI are read in pieces, UTF-16 whole: each must tell the same.
    std::u16string wide;
    // Through unsigned char, because a plain char may be signed and a byte such as EF would then
    // widen to FFEF. The three units made from the UTF-8 mark are removed below, as the UTF-16
    // text has a mark of its own.
    for (const char c : r.bytes) wide += char16_t(static_cast<unsigned char>(c));
    std::string utf16 = "\xFF\xFE";
    if (r.bytes.starts_with("\xEF\xBB\xBF")) wide.erase(0, 3);
    for (const char16_t c : wide) {
      utf16 += char(c & 0xFF);
      utf16 += char(c >> 8);
    }
    for (const std::string& bytes : {r.bytes, utf16}) {
      tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", bytes);
      TJGdata jg;
      EXPECT_TRUE(jg.OpenTempFile(dir.file("ZAR_TEMP.TXT")));
      const zar::ReadReport& rep = jg.LastRead();
      EXPECT_EQ(r.lines, rep.lines);
      EXPECT_EQ(r.skipped, rep.skipped);
      EXPECT_EQ(r.header, rep.header);
      EXPECT_EQ(r.cut, rep.cut);
      EXPECT_EQ(r.exchange, zar::LooksLikeExchangeFile(rep));
      EXPECT_EQ(r.entities, jg.EntN);
    }
  }
}

TEST(ReaderReport, EveryReadStartsAfresh) {
  tztest::ScratchDir dir;
  // This text sets each member of the report: a header record, an unknown line and a cut. The next
  // file has none of these, so a value carried over from the first read would show.
  tztest::WriteBytes(dir.path() / "cut.zar", Bytes("hk 0\r\nqq\r\n\0ci 2 2 2\r\n"));
  tztest::WriteBytes(dir.path() / "tool.zar", "ci 1 1 1\r\n");
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(dir.file("cut.zar")));
  EXPECT_TRUE(jg.LastRead().cut);
  ASSERT_TRUE(jg.OpenTempFile(dir.file("tool.zar")));
  EXPECT_EQ(1, jg.LastRead().lines);
  EXPECT_EQ(0, jg.LastRead().skipped);
  EXPECT_FALSE(jg.LastRead().header);
  EXPECT_FALSE(jg.LastRead().cut);
  // A read that fails also clears the report, so the figures of the last good read cannot be
  // mistaken for those of the failed one.
  EXPECT_FALSE(jg.OpenTempFile(dir.file("missing.zar")));
  EXPECT_EQ(0, jg.LastRead().lines);
  ASSERT_TRUE(jg.OpenTempFile(dir.file("cut.zar")));
  jg.DataInit();
  EXPECT_EQ(0, jg.LastRead().lines);
  EXPECT_FALSE(jg.LastRead().cut);
}

TEST(ReaderFile, MissingFileOrFolderReadsNothing) {
  tztest::ScratchDir dir;
  // A folder under the file's name: the path exists, but it cannot be read as a file, which is a
  // different failure from a missing one.
  fs::create_directory(dir.path() / "ZAR_TEMP.TXT");
  for (const std::u16string& name :
       {dir.file("missing.txt"), dir.file("ZAR_TEMP.TXT"), std::u16string()}) {
    TJGdata jg;
    // Set beforehand to show that a failed read puts it back to false.
    jg.MojiCode = true;
    EXPECT_FALSE(jg.OpenTempFile(name));
    EXPECT_FALSE(jg.MojiCode);
    EXPECT_EQ(jg.EntN, 0);
    EXPECT_EQ(jg.CurCol, 1);
  }
}

TEST(ReaderFile, UnreadableFileReadsNothing) {
  tztest::ScratchDir dir;
  const fs::path p = dir.path() / "ZAR_TEMP.TXT";
  tztest::WriteBytes(p, "\xEF\xBB\xBF" "ci 1 1 1\r\n");
#ifdef _WIN32
  // Held open without sharing, as a host that still writes the file would hold it.
  int fd = -1;
  ASSERT_EQ(_wsopen_s(&fd, p.c_str(), _O_RDONLY, _SH_DENYRW, _S_IREAD), 0);
#else
  fs::permissions(p, fs::perms::none);
  const int fd = ::open(p.c_str(), O_RDONLY);
  // Some users, such as root on Unix, are not bound by file permissions. The open would then
  // succeed and the test would prove nothing, so it is skipped.
  if (fd >= 0) {
    ::close(fd);
    GTEST_SKIP() << "a file without permissions is still readable for this user";
  }
#endif
  TJGdata jg;
  EXPECT_FALSE(jg.OpenTempFile(dir.file("ZAR_TEMP.TXT")));
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.EntN, 0);
#ifdef _WIN32
  // Released before dir goes out of scope, since Windows does not delete a file that is held open
  // without delete sharing.
  _close(fd);
#endif
}

TEST(ReaderFile, ReadingAgainAddsToTheModel) {
  tztest::ScratchDir dir;
  // Read twice into one model. The first pass leaves working colour 4, current colour 3 and
  // polyline number 1. The second sets the working colour to 3 again, opens polyline 2, adds its
  // line behind the first and ends at colour 4. CurCol stays 3 because its flag was used up in the
  // first pass.
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", "lc3\r\npl\r\n0 0 1 0\r\nlc4\r\n");
  TJGdata jg;
  TJGdataProbe p{jg};
  ASSERT_TRUE(jg.OpenTempFile(dir.file("ZAR_TEMP.TXT")));
  ASSERT_TRUE(jg.OpenTempFile(dir.file("ZAR_TEMP.TXT")));
  ASSERT_EQ(jg.EntLineN, 2);
  EXPECT_EQ(jg.EntLine[1].CrvNo, 2);
  EXPECT_EQ(jg.EntLine[1].att.Col, 3);
  EXPECT_EQ(p.w_Col(), 4);
  EXPECT_EQ(jg.CurCol, 3);
  EXPECT_EQ(p.w_CrvNo(), 2);
}

// Inputs that no host writes: each ends with a consistent model and no crash.
TEST(ReaderFile, HostileInputsEndWithAModel) {
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  // Malformed content is no read error: OpenTempFile still returns true, and an empty string from
  // CheckReadModel means that it found no disagreement. Among the numbers, 1e400 is beyond the
  // range of a double and 4294967296 is 2 to the 32nd, one more than 32 bits can hold.
  const std::pair<const char*, std::string> cases[] = {
      {"long line", "ch 1 2 3 4 \"" + std::string(3'000'000, 'x') + "\r\n0 0 1 1"},
      {"long field", std::string(2'000'000, '7') + " 1 2 3"},
      {"many fields", "hrgb " + repeat("-12345 ", 20000) + "\r\nlgn" + repeat("a ", 9000)},
      {"many separators", std::string(1'000'000, ' ') + "ci 1 2 3" + std::string(1000, '\t')},
      {"NUL bytes", Bytes("ci 1 2 3\r\n\0\0\0ci 4 5 6")},
      {"NUL in UTF-16", Bytes("\xFF\xFE" "c\0i\0 \0" "1\0\0\0 \0" "2\0")},
      {"bad UTF-8", "\xEF\xBB\xBF" "ch 1 2 3 4 \"\xC3\x28\xE2\x82\xF0\x9F\x98 \xFF\xFE\xED\xA0\x80\r\nci 1 2 3"},
      {"odd UTF-16", Bytes("\xFF\xFE" "c\0i\0 \0" "1\0 \0" "2\0 \0" "3\0x")},
      {"lone surrogates", Bytes("\xFE\xFF\xD8\x00\x00 \xDC\x00\x00 \x00" "1\x00 \x00" "2")},
      {"bad Shift_JIS", "ch 1 2 3 4 \"\x81\x20\x82\xFF\x85\r\nci 1 2 3\r\n\x81"},
      {"huge numbers", "1e400 -1e400 1e-400 " + std::string(400, '9') + "\r\nci 1e308 1e308 1e308\r\n"
                       "lc99999999999\r\nhp99999999999 1 2\r\nhhp4294967296\r\nsl 1e400 1e400 1e400 1e400 0 0 0 0"},
      {"malformed numbers", "1..2 --3 0x10 1e\r\nci + - .\r\nsl nan nan nan nan inf inf\r\n"
                            "sl nan 0 nan 0 nan 0 nan 0\r\ncc\xEF\xBC\x95\r\nlg\xEF\xBC\xA6"},
      {"only separators", repeat(" \t\r\n", 10000)},
      {"quotes and equals", "\"\r\n=\r\n\"=\"\r\n= = = =\r\nch \"\r\nhp=1 2 3\r\nmsg\r\ncs 0 0 0 0 \""},
  };
  tztest::ScratchDir dir;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", bytes);
    TJGdata jg;
    EXPECT_TRUE(jg.OpenTempFile(dir.file("ZAR_TEMP.TXT")));
    EXPECT_EQ(tztest::CheckReadModel(jg), "");
  }
}

// Inputs from the fuzzer (mutated encodings, NUL bytes, long runs of fields and records),
// read again by every build; an input that ever breaks the reader is kept here as well.
TEST(ReaderFile, FuzzFindingsStayFixed) {
  // TZ_TEST_DATA has to be a string literal, as it is joined to the next one by the compiler.
  const fs::path folder = tztest::Utf8Path(TZ_TEST_DATA "/reader/fuzz");
  // Kept in the tree: a folder that is not found is a wrong path, not a pass.
  ASSERT_TRUE(fs::is_directory(folder)) << "no folder " TZ_TEST_DATA "/reader/fuzz";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Subfolders and other special entries are passed over and not counted, so the count below
    // stands for files that were really read.
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    TJGdata jg;
    EXPECT_TRUE(jg.OpenTempFile(entry.path().u16string()));
    EXPECT_EQ(tztest::CheckReadModel(jg), "");
  }
  // An existing but empty folder would otherwise pass without reading a single input.
  EXPECT_GT(files, 0);
}

}  // namespace
