// The answer's C interface: read back, checked and drawn through tz37.h.
#include <gtest/gtest.h>

#include <string>

#include <tz37/tz37.h>

#include "TestUtil.h"

namespace {

// Drives the answer functions of the C interface over a small file written to a scratch folder: it
// is read back, checked for findings and drawn as SVG, and a second test collects the refusals.
// Each test holds its C model in a Model, whose destructor frees it, so an ASSERT that returns
// early leaks nothing.
struct Model {
  tz37_model* m = tz37_model_new();
  ~Model() { tz37_model_free(m); }
};

std::string Path(const tztest::ScratchDir& dir, const char* name) {
  const auto u8 = (dir.path() / name).u8string();
  return std::string(u8.begin(), u8.end());
}

TEST(CApiAnswer, ReadsChecksAndDrawsAnAnswer) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "answer.txt",
                     "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\n0 0 10 0\r\nci 5 5 2\r\nxx 1\r\n"
                     "cn0 2 2 0 3\r\ncn\"$<ＭＳ ゴシック>\r\ncc0\r\nch 1 1 1 0 \"図面\r\n"
                     "1 1 1 1\r\n");
  Model a;
  ASSERT_EQ(tz37_read_answer(a.m, Path(dir, "answer.txt").c_str()), TZ37_OK);
  EXPECT_EQ(tz37_entity_count(a.m), 4);
  EXPECT_EQ(tz37_entity_kind(a.m, 1), 2);
  const char* st = nullptr;
  ASSERT_EQ(tz37_get_text(a.m, 2, "st", &st), TZ37_OK);
  EXPECT_STREQ(st, "図面");

  int32_t count = -1;
  ASSERT_EQ(tz37_check(a.m, Path(dir, "answer.txt").c_str(), &count), TZ37_OK);
  ASSERT_EQ(count, 2);
  int32_t line = 0;
  int severity = 0;
  const char* text = nullptr;
  const char* message = nullptr;
  ASSERT_EQ(tz37_finding(a.m, 0, &line, &severity, &text, &message), TZ37_OK);
  EXPECT_EQ(line, 8);
  EXPECT_EQ(severity, TZ37_ERROR);
  EXPECT_STREQ(text, "xx 1");
  EXPECT_NE(std::string(message).find("unknown keyword"), std::string::npos);
  ASSERT_EQ(tz37_finding(a.m, 1, &line, &severity, nullptr, nullptr), TZ37_OK);
  EXPECT_EQ(line, 13);
  EXPECT_EQ(severity, TZ37_WARNING);
  EXPECT_EQ(tz37_finding(a.m, 2, &line, nullptr, nullptr, nullptr), TZ37_NO_SUCH_ENTITY);
  // The check leaves the entities alone.
  EXPECT_EQ(tz37_entity_count(a.m), 4);

  const char* svg = nullptr;
  ASSERT_EQ(tz37_to_svg(a.m, &svg), TZ37_OK);
  const std::string s = svg;
  EXPECT_NE(s.find("<line data-kind=\"line\" data-i=\"0\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\""),
            std::string::npos);
  EXPECT_NE(s.find(">図面</text>"), std::string::npos);
  // The degenerate line draws nothing.
  EXPECT_EQ(s.find("data-i=\"3\""), std::string::npos);
}

TEST(CApiAnswer, RefusesWhatItCannotRead) {
  tztest::ScratchDir dir;
  Model a;
  // Starts at 5 so that the 0 expected below proves that a check which cannot read its file still
  // writes the count.
  int32_t count = 5;
  EXPECT_EQ(tz37_read_answer(a.m, Path(dir, "missing.txt").c_str()), TZ37_IO);
  EXPECT_EQ(tz37_check(a.m, Path(dir, "missing.txt").c_str(), &count), TZ37_IO);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tz37_check(a.m, nullptr, &count), TZ37_BAD_ARGUMENT);
  // The byte FF occurs in no UTF-8 text, so the path is refused as an argument before a missing
  // file could give TZ37_IO.
  EXPECT_EQ(tz37_check(a.m, "\xFF", &count), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_to_svg(a.m, nullptr), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_read_answer(nullptr, "x"), TZ37_BAD_ARGUMENT);
  EXPECT_EQ(tz37_finding(a.m, 0, nullptr, nullptr, nullptr, nullptr), TZ37_NO_SUCH_ENTITY);
}

}  // namespace
