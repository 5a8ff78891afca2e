// The answer checked: a table of faulty answers, each with the finding it must give, the
// library's own answers without a finding, the exchange file's check, and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnswerModels.h"
#include "TestUtil.h"
#include "WriterLines.h"
#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include "platform/KeyState.h"

using tztest::ToUtf8;
using zar::Severity;

namespace {

// A plain pointer to the three mark bytes, so an expression that begins with it has to wrap it in
// std::string before anything can be added.
constexpr const char* kBom = "\xEF\xBB\xBF";

// Lines as the writer writes them: UTF-8 with its mark, CR LF after each.
std::string Answer(std::initializer_list<const char*> lines) {
  std::string s = kBom;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

struct Expect {
  int32_t line;
  Severity severity;
  // Compared as a substring of the message in UTF-8, so the wording around it may change without
  // breaking the case.
  const char* part;  // a part of the message
};

struct Case {
  const char* name;
  std::string bytes;
  // The findings that have to be there. Further warnings are tolerated, but an error on a line not
  // listed here fails the case.
  std::vector<Expect> expect;
};

// One row per finding, for example "2 error: message | text of the line", used only to explain a
// failed check. No findings give an empty string.
std::string Describe(const zar::CheckReport& r) {
  std::string s;
  for (const auto& f : r.findings)
    s += "  " + std::to_string(f.line) + (f.severity == Severity::Error ? " error: " : " warning: ") +
         ToUtf8(f.message) + " | " + ToUtf8(f.text) + "\n";
  return s;
}

TEST(AnswerCheck, EachFaultGivesItsFindingAtItsLine) {
  constexpr Severity E = Severity::Error, W = Severity::Warning;
  const Case cases[] = {
      {"unknown keyword", Answer({"hd", "xx 1 2"}), {{2, E, "unknown keyword \"xx\""}}},
      {"block record", Answer({"hd", "BL 1 2 \"a"}), {{2, E, "no command draws a block"}}},
      {"exchange records without hd", Answer({"lgn名前", "hp1 0 0", "BL 1 2 \"a"}),
       {{1, E, "not a command"}, {2, E, "unknown keyword"}, {3, E, "no command draws a block"}}},
      {"circle with a fifth value", Answer({"hd", "ci 1 2 3 4"}), {{2, E, "wrong number of values"}}},
      {"trailing space", Answer({"hd", "ci 1 2 3 "}), {{2, E, "space at the end"}}},
      {"line of three numbers", Answer({"hd", "1 2 3"}), {{2, E, "four numbers"}}},
      {"mark code not whole", Answer({"hd", "pt 1 2 1 0 3.5"}), {{2, E, "whole number"}}},
      {"unparsable number", Answer({"hd", "ci 1 x 3"}), {{2, E, "\"x\" is not a number"}}},
      {"comma as decimal separator", Answer({"hd", "1,5 2 3 4"}), {{2, E, "not a number"}}},
      {"infinite number", Answer({"hd", "ci 1 2 inf"}), {{2, E, "not a finite number"}}},
      {"overflowing number", Answer({"hd", "0 0 1e999 1"}), {{2, E, "not a finite number"}}},
      {"layer group of two digits", Answer({"hd", "lg10", "0 0 1 1"}), {{2, E, "out of range"}}},
      {"layer not hexadecimal", Answer({"hd", "lyG", "0 0 1 1"}), {{2, E, "hexadecimal"}}},
      {"layer group missing", Answer({"hd", "lg", "0 0 1 1"}), {{2, E, "no layer group"}}},
      {"colour out of range", Answer({"hd", "lc57", "0 0 1 1"}), {{2, E, "colour 57 out of range"}}},
      {"colour not a number", Answer({"hd", "lcred", "0 0 1 1"}), {{2, E, "not a whole number"}}},
      {"solid colour missing", Answer({"hd", "lc10", "sl 0 0 1 1"}), {{2, E, "wrong number"}}},
      {"solid colour too large", Answer({"hd", "lc10 16777216", "sl 0 0 1 1"}),
       {{2, E, "solid colour 16777216 out of range"}}},
      {"line type out of range", Answer({"hd", "lt25", "0 0 1 1"}), {{2, E, "line type 25"}}},
      {"width out of range", Answer({"hd", "lw40000", "0 0 1 1"}), {{2, E, "line width 40000"}}},
      {"text kind out of range", Answer({"hd", "cn11", "ch 0 0 1 0 \"a"}), {{2, E, "text kind 11"}}},
      {"free size short of a value", Answer({"hd", "cn0 2 2 0", "ch 0 0 1 0 \"a"}),
       {{2, E, "four values"}}},
      {"free size of height 0", Answer({"hd", "cn0 2 0 0 1", "ch 0 0 1 0 \"a"}),
       {{2, E, "above 0"}}},
      {"cc out of range", Answer({"hd", "cc9", "ch 0 0 1 0 \"a"}), {{2, E, "cc value"}}},
      {"point colour 0", Answer({"hd", "pn0", "pt 1 1"}), {{2, E, "colour 0 out of range"}}},
      {"font with a space, no quote", Answer({"hd", "cn$ＭＳ 明朝", "ch 0 0 1 0 \"a"}),
       {{2, E, "no double quote"}}},
      {"hd not first", Answer({"lc1", "hd", "0 0 1 1"}), {{2, E, "not the first line"}}},
      {"hd twice", Answer({"hd", "0 0 1 1", "hd"}), {{3, E, "twice"}}},
      {"hq with other lines", Answer({"hq", "0 0 1 1"}), {{1, E, "\"hq\" with other lines"}}},
      {"hq with a value", Answer({"hq 1"}), {{1, E, "wrong number"}}},
      {"polyline cut by a circle", Answer({"hd", "pl", "0 0 1 1", "ci 0 0 1"}),
       {{2, E, "polyline not closed"}}},
      {"polyline open at the end", Answer({"hd", "pl", "0 0 1 1", "1 1 2 2"}),
       {{2, E, "polyline not closed"}}},
      {"polyline opened twice", Answer({"hd", "pl", "0 0 1 1", "pl", "1 1 2 2", "#"}),
       {{2, E, "new \"pl\" in line 4"}}},
      {"z at the end", Answer({"hd", "ci 0 0 1", "z1"}), {{3, E, "followed by no entity"}}},
      {"z before #", Answer({"hd", "pl", "0 0 1 1", "z2", "#"}), {{4, E, "followed by no entity"}}},
      {"text broken by a line break", Answer({"hd", "ch 0 0 1 0 \"first part", "second part"}),
       {{2, E, "goes on in the next line"}, {3, E, "rest of the text of line 2"}}},
      {"text of several words without quote", Answer({"hd", "ch 0 0 1 0 a b"}),
       {{2, E, "double quote"}}},
      {"dimension cut by a circle", Answer({"hd", "msg", "0 0 1 1", "ci 0 0 1"}),
       {{2, E, "dimension not completed"}}},
      {"dimension without its line", Answer({"hd", "msg", "cs 0 0 1 0 \"5"}),
       {{2, E, "without its line"}}},
      {"mark code out of range", Answer({"hd", "pt 1 2 1 0 20"}), {{2, E, "mark code 20"}}},
      {"arc solid code", Answer({"hd", "lc1", "sc 0 0 1 1 0 0 0 7"}), {{3, E, "code 7"}}},
      {"UTF-16", std::string("\xFF\xFEh\0d\0\r\0\n\0", 10), {{0, E, "UTF-16"}}},
      {"UTF-8 without its mark", "hd\r\nch 0 0 1 0 \"\xE5\xB9\xB3\xE9\x9D\xA2\r\n",
       {{0, E, "without a byte-order mark"}}},
      {"LF alone", std::string(kBom) + "hd\n0 0 1 1\r\n", {{1, E, "LF alone"}}},
      {"CR alone", std::string(kBom) + "hd\r\n0 0 1 1\r", {{2, E, "CR alone"}}},
      {"no line end at the end", std::string(kBom) + "hd\r\n0 0 1 1", {{2, E, "no line end"}}},
      {"mark inside the file", std::string(kBom) + "hd\r\n" + kBom + "0 0 1 1\r\n",
       {{2, E, "byte-order mark inside"}}},
      {"zero byte", std::string(kBom) + "hd\r\n0 0 1 1\r\n" + std::string(1, '\0') + "ci 0 0 1\r\n",
       {{3, E, "zero byte"}}},
      {"empty file", "", {{0, E, "empty"}}},
      // Warnings: read by the host, probably not meant.
      {"colour never used", Answer({"hd", "lc3", "lc5", "0 0 1 1"}), {{2, W, "never used"}}},
      {"line type at the end", Answer({"hd", "0 0 1 1", "lt2"}), {{3, W, "never used"}}},
      {"line of one point", Answer({"hd", "1 1 1 1"}), {{2, W, "draws nothing"}}},
      {"blank text", Answer({"hd", "ch 0 0 1 0 \"　 "}), {{2, W, "draws nothing"}}},
      {"text without direction", Answer({"hd", "ch 0 0 0 0 \"a"}), {{2, W, "direction 0, 0"}}},
      {"circle of radius 0", Answer({"hd", "ci 1 1 0"}), {{2, W, "radius 0"}}},
      {"solid with coinciding corners", Answer({"hd", "lc1", "sl 0 0 1 1 0 0"}),
       {{3, W, "corners coincide"}}},
      {"ring with inner radius outside", Answer({"hd", "lc1", "so 0 0 1 1 0 0 0 2"}),
       {{3, W, "draws nothing"}}},
      {"z4 beside z5", Answer({"hd", "z4", "z5", "0 0 1 1"}), {{3, W, "\"z5\" alone"}}},
      {"# closes nothing", Answer({"hd", "0 0 1 1", "#"}), {{3, W, "closes no polyline"}}},
      {"empty line", Answer({"hd", "", "0 0 1 1"}), {{2, W, "empty line"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zar::CheckReport r = zar::CheckBytes(c.bytes);
    // No row may be taken for an exchange file, not even the one that has "lgn", "hp1" and "BL"
    // records and no "hd"; its records have to be reported as faults of an answer.
    EXPECT_FALSE(r.exchangeFile);
    // Line, severity and message part must all match in the same finding. The order of the
    // findings does not matter, and the checks don't stop the loop, so one run reports each
    // failing row.
    for (const Expect& e : c.expect) {
      bool found = false;
      for (const auto& f : r.findings)
        found = found || (f.line == e.line && f.severity == e.severity &&
                          ToUtf8(f.message).find(e.part) != std::string::npos);
      EXPECT_TRUE(found) << "no finding at line " << e.line << " with \"" << e.part << "\"; got\n"
                         << Describe(r);
    }
    // No error beyond the ones the fault explains.
    for (const auto& f : r.findings) {
      // Warnings are left out of this second half: a short faulty answer may well give some
      // besides the fault under test.
      if (f.severity != Severity::Error) continue;
      bool expected = false;
      // Matched by line alone, so a second error on a listed line passes whatever its message
      // says.
      for (const Expect& e : c.expect) expected = expected || e.line == f.line;
      EXPECT_TRUE(expected) << "an error nobody asked for:\n" << Describe(r);
    }
  }
}

// Ignores its argument and reports the key as up, so a key pressed on the machine that runs the
// test has no effect through this source.
bool NeverEscape(void*) { return false; }

// What the library writes is what the host reads as meant: no finding at all.
TEST(AnswerCheck, TheLibrarysOwnAnswersHaveNoFinding) {
  // The source is set outside the test object and stays until it is set again at the end. The
  // checks in between are EXPECTs, which don't return early, so a failed one can't skip that
  // reset.
  platform::SetEscapeKeySource(&NeverEscape, nullptr);
  tztest::ScratchDir dir;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // A CP932 answer carries no byte-order mark. It must still pass, although UTF-8 text without
    // the mark is an error in the table above.
    for (const bool cp932 : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (cp932 ? " cp932" : " utf-8"));
      TJGdata j;
      tztest::ModelGen(seed, cp932).Build(j, 150);
      j.S_Init();
      // Has to be the first thing sent after S_Init: "hd" on a later line is itself an error.
      j.SendMem(u"hd");
      if (seed % 2)
        j.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
      else
        j.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
      // Checked from the saved file and not from memory, so that the encoding, the mark and the
      // line ends are covered too. Each round overwrites the same file.
      j.SaveTempFile(dir.file("a.txt"));
      const zar::CheckReport r = zar::CheckBytes(tztest::ReadBytes(dir.path() / "a.txt"));
      EXPECT_TRUE(r.findings.empty()) << Describe(r);
      // Guards against a hollow pass: an answer that had lost its entities would have no findings
      // either.
      EXPECT_GT(r.lines, 150);
    }
  }
  platform::SetEscapeKeySource(nullptr, nullptr);
  // The names below are relative to the folder above the test data.
  const std::filesystem::path tests = tztest::Utf8Path(TZ_TEST_DATA).parent_path();
  for (const char* name : {"e2e/expected/sample_col2.txt", "e2e/expected/polyline_col103.txt",
                           "e2e/expected/text_cp932_col5.txt", "e2e/expected/no_exchange_file.txt",
                           "e2e/expected/layer3A_interrupted.txt"}) {
    SCOPED_TRACE(name);
    const zar::CheckReport r = zar::CheckBytes(tztest::ReadBytes(tests / name));
    EXPECT_TRUE(r.findings.empty()) << Describe(r);
  }
}

TEST(AnswerCheck, AnExchangeFileIsCheckedAsTheReaderReadsIt) {
  // Ten lines, of which "xx", the trailing space and the "BL" record would each be an error in an
  // answer. In an exchange file the same things give at most a finding that is no error, and the
  // "BL" record gives none.
  const zar::CheckReport r = zar::CheckBytes(Answer(
      {"file=C:\\図面 データ\\a.jww", "hzs 420 297", "hk 0", "lc1", "hp3ln 1 2", "xx", "ci 1 2 3 ",
       "word 1 2 3", "0 0 1 1", "BL 1 1 \"部品"}));
  EXPECT_TRUE(r.exchangeFile);
  EXPECT_EQ(r.passedOver, 2);
  EXPECT_EQ(r.errors, 0);
  // In the order of the file, with "hp3ln" cut down to its keyword "hp". The "lc1" between "hk"
  // and "hp" is no header record and is not listed.
  const std::vector<std::u16string> header = {u"file=", u"hzs", u"hk", u"hp"};
  EXPECT_EQ(r.headerRecords, header);
  // Stops the test here on another count, because the indexes below need all three findings.
  ASSERT_EQ(r.findings.size(), 3u) << Describe(r);
  EXPECT_EQ(r.findings[0].line, 6);
  EXPECT_EQ(r.findings[1].line, 7);
  EXPECT_EQ(r.findings[2].line, 8);
  // The eighth line, "word 1 2 3", is read as a line of four numbers in which "word" counts as 0.
  EXPECT_NE(ToUtf8(r.findings[2].message).find("x = 0"), std::string::npos);
}

TEST(AnswerSummary, TellsWhatTheHostDeletesDrawsAndChanges) {
  tztest::ScratchDir dir;
  // The selection holds three ordinary lines, a line of one point and a block, all five of which
  // count as selected. The answer below redraws the first line in colour 103, repeats the second
  // as it was, leaves the third out and brings a line the selection doesn't have.
  tztest::WriteBytes(dir.path() / "sel.txt",
                     Answer({"lc2", "lt1", "0 0 1 0", "1 1 2 2", "3 3 4 4", "5 5 5 5", "BL 1 1 \"b"}));
  TJGdata sel;
  ASSERT_TRUE(sel.OpenTempFile(dir.file("sel.txt")));
  ASSERT_EQ(sel.EntN, 5);
  for (const bool hd : {true, false}) {
    SCOPED_TRACE(hd ? "hd" : "no hd");
    std::string answer = Answer({"lc103", "lt1", "0 0 1 0", "lc2", "1 1 2 2", "9 9 8 8"});
    if (hd) answer.insert(3, "hd\r\n");
    TJGdata ans;
    const zar::AnswerInfo info = zar::ReadAnswerBytes(ans, answer, &sel);
    const zar::AnswerSummary s = zar::Summarize(sel, ans, info);
    EXPECT_EQ(s.selected, 5);
    // With "hd" the whole selection goes, including what the answer draws again; without it
    // nothing is deleted.
    EXPECT_EQ(s.deleted, hd ? 5 : 0);
    EXPECT_EQ(s.drawn, 3);
    // The three drawn entities split into one each: "1 1 2 2" is unchanged, "0 0 1 0" is changed
    // and "9 9 8 8" is added. The split is the same with and without "hd".
    EXPECT_EQ(s.unchanged, 1);
    EXPECT_EQ(s.changed, 1);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.changes, std::vector<std::u16string>{u"colour 2 -> 103: 1"});
    // Losses exist only where "hd" deletes: the block, the one-point line "5 5 5 5" and the left
    // out "3 3 4 4" have nothing in the answer to replace them.
    EXPECT_EQ(s.lostBlocks, hd ? 1 : 0);
    EXPECT_EQ(s.lostDegenerate, hd ? 1 : 0);
    EXPECT_EQ(s.lostLeftOut, hd ? 1 : 0);
    const auto lines = zar::SummaryLines(s);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(ToUtf8(lines[0]).find(hd ? "deletes the 5" : "stay"), std::string::npos);
  }
}

}  // namespace
