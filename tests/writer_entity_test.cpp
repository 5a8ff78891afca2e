// Entity commands: the line each sends, the degenerate input that sends nothing, and
// the polyline buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuadCases.h"
#include "WriterLines.h"
#include <tz37/exchange/ZarGaibu.h>

using tztest::CommandCase;
using tztest::RunCases;
using V = std::vector<std::string>;

namespace {

// The tolerance is 1e-10, but its edge differs: a line of exactly that length is sent, while a
// circle needs a radius above it. A mark with a bad scale or code is not dropped; the value is
// replaced instead. Numbers carry up to 15 significant digits, as 1.0 / 3 shows.
TEST(WriterEntity, LinePointMarkCircleArc) {
  RunCases({
      {"line", [](TJGdata& j) { j.S_Line(1, 2, 3.5, 4); }, V{"1 2 3.5 4"}},
      {"line numbers", [](TJGdata& j) { j.S_Line(-0.5, 1e15, 0.00009, 1.0 / 3); },
       V{"-0.5 1E15 9E-5 0.333333333333333"}},
      {"line of one point", [](TJGdata& j) { j.S_Line(0, 0, 0, 0); }, V{}},
      {"line shorter than tolerance", [](TJGdata& j) { j.S_Line(5, 5, 5, 5.00000000001); }, V{}},
      // A difference of exactly 1e-10 is two points.
      {"line at tolerance", [](TJGdata& j) { j.S_Line(0, 0, 1e-10, 0); j.S_Line(0, 0, 0, -1e-10); },
       V{"0 0 1E-10 0", "0 0 0 -1E-10"}},
      {"point", [](TJGdata& j) { j.S_Ten(1, 2); }, V{"pt 1 2"}},
      {"mark replacements", [](TJGdata& j) { j.S_Mark(1, 2, 0, 45, 20); }, V{"pt 1 2 1 45 -3"}},
      {"mark code range",
       [](TJGdata& j) { j.S_Mark(0, 0, 2, 0, -7); j.S_Mark(0, 0, 2, 0, 11); j.S_Mark(0, 0, 2, 0, -8);
                        // Codes from -7 to 11 are kept; 12, like -8, becomes -3.
                        j.S_Mark(0, 0, 2, 0, 12); },
       V{"pt 0 0 2 0 -7", "pt 0 0 2 0 11", "pt 0 0 2 0 -3", "pt 0 0 2 0 -3"}},
      {"mark scale near zero",
       [](TJGdata& j) { j.S_Mark(0, 0, 1e-10, 0, 1); j.S_Mark(0, 0, -1e-10, 0, 1); j.S_Mark(0, 0, 2e-10, 0, 1);
                        // A negative scale is kept, as only a size of 1e-10 or less is replaced by
                        // 1.
                        j.S_Mark(0, 0, -0.5, 30.5, 1); },
       V{"pt 0 0 1 0 1", "pt 0 0 1 0 1", "pt 0 0 2E-10 0 1", "pt 0 0 -0.5 30.5 1"}},
      {"circle", [](TJGdata& j) { j.S_Circle(1, -2, 2.5); }, V{"ci 1 -2 2.5"}},
      {"circle bad radius",
       [](TJGdata& j) { j.S_Circle(0, 0, 0); j.S_Circle(0, 0, -5); j.S_Circle(0, 0, 1e-10); j.S_Circle(0, 0, 2e-10); },
       V{"ci 0 0 2E-10"}},
      {"arc", [](TJGdata& j) { j.S_Arc(0, 0, 10, 0, 90, 1, 0.5); }, V{"ci 0 0 10 0 90 1 0.5"}},
      {"arc without ratio",
       [](TJGdata& j) { j.S_Arc(0, 0, 10, 0, 90, 0, 0); j.S_Arc(0, 0, 10, 0, 90, -1e-10, 0);
                        // The radius must be above 1e-10, but for the ratio only its size counts:
                        // -1e-10 is refused and -2 is sent.
                        j.S_Arc(0, 0, 0, 0, 90, 1, 0); j.S_Arc(0, 0, 10, 0, 90, -2, 0); },
       V{"ci 0 0 10 0 90 -2 0"}},
  });
}

// The number of buffered segments, degenerate ones included, picks the form: one goes out as a
// plain line or, if degenerate, not at all; two or more go between pl and #, even if nothing is
// left to send inside. S_PLine leaves the buffer as it is, so a caller must reset it before the
// next polyline or the old segments go out again.
TEST(WriterEntity, PolylineBuffer) {
  RunCases({
      {"empty", [](TJGdata& j) { j.S_PLine(); }, V{}},
      {"one segment is a plain line", [](TJGdata& j) { j.S_PLineSet(0, 0, 1, 0); j.S_PLine(); }, V{"0 0 1 0"}},
      {"one degenerate segment", [](TJGdata& j) { j.S_PLineSet(1, 1, 1, 1); j.S_PLine(); }, V{}},
      {"degenerate segments skipped inside the frame",
       [](TJGdata& j) { j.S_PLineSet(0, 0, 1, 0); j.S_PLineSet(1, 0, 1, 0); j.S_PLineSet(1, 0, 1, 1); j.S_PLine(); },
       V{"pl", "0 0 1 0", "1 0 1 1", "#"}},
      {"all degenerate", [](TJGdata& j) { j.S_PLineSet(0, 0, 0, 0); j.S_PLineSet(2, 2, 2, 2); j.S_PLine(); },
       V{"pl", "#"}},
      {"sent twice without reset",
       [](TJGdata& j) { j.S_PLineSet(0, 0, 1, 0); j.S_PLineSet(1, 0, 1, 1); j.S_PLine(); j.S_PLine(); },
       V{"pl", "0 0 1 0", "1 0 1 1", "#", "pl", "0 0 1 0", "1 0 1 1", "#"}},
      {"reset starts anew",
       [](TJGdata& j) { j.S_PLineSet(0, 0, 1, 0); j.S_PLineSet(1, 0, 1, 1); j.S_PLineReset(); j.S_PLine();
                        // Only the segment added after the reset counts, so it goes out as a plain
                        // line without pl and #.
                        j.S_PLineSet(5, 5, 6, 6); j.S_PLine(); },
       V{"5 5 6 6"}},
      {"framing by the caller", [](TJGdata& j) { j.S_PLineStart(); j.S_Line(0, 0, 1, 1); j.S_PLineEnd(); },
       V{"pl", "0 0 1 1", "#"}},
  });
}

TEST(WriterEntity, PolylineBufferLength) {
  TJGdata jg;
  for (int i = 1; i <= 3; ++i) {
    jg.S_PLineSet(i, 0, i + 1, 0);
    EXPECT_EQ(jg.t_PLineN, i);
    EXPECT_EQ(jg.t_PLine.size(), static_cast<size_t>(i));
  }
  EXPECT_EQ(jg.t_PLine[2].x1, 3.0);
  EXPECT_EQ(jg.t_PLine[2].x2, 4.0);
  // Sending keeps the buffer; the reset empties the count and the vector together, which must
  // agree.
  jg.S_PLine();
  EXPECT_EQ(jg.t_PLineN, 3);
  jg.S_PLineReset();
  EXPECT_EQ(jg.t_PLineN, 0);
  EXPECT_TRUE(jg.t_PLine.empty());
}

// The text runs from one double quote to the end of the line. No closing quote is added and quotes
// inside are not escaped, so spaces and quotes go out as passed; line breaks are taken out.
TEST(WriterEntity, Text) {
  RunCases({
      {"kind 0", [](TJGdata& j) { j.S_Text(0, 1, 2, 1, 0, u"abc"); }, V{"ch 1 2 1 0 \"abc"}},
      {"keywords by kind",
       [](TJGdata& j) { for (int no = 1; no <= 9; ++no) j.S_Text(no, 0, 0, 1, 0, u"t"); },
       V{"cv 0 0 1 0 \"t", "cs 0 0 1 0 \"t", "cr 0 0 1 0 \"t", "co 0 0 1 0 \"t", "cp 0 0 1 0 \"t",
         "ct 0 0 1 0 \"t", "ck 0 0 1 0 \"t", "cz 0 0 1 0 \"t", "c2 0 0 1 0 \"t"}},
      {"other kinds are horizontal",
       [](TJGdata& j) { j.S_Text(10, 0, 0, 1, 0, u"t"); j.S_Text(-1, 0, 0, 1, 0, u"t"); },
       V{"ch 0 0 1 0 \"t", "ch 0 0 1 0 \"t"}},
      {"text kept as passed", [](TJGdata& j) { j.S_Text(2, -1.5, 0.1, 0, 1, u" 線色 \"x\" "); },
       V{"cs -1.5 0.1 0 1 \" 線色 \"x\" "}},
      {"blank texts", [](TJGdata& j) { j.S_Text(0, 0, 0, 1, 0, u""); j.S_Text(0, 0, 0, 1, 0, u" 　 ");
                                       // Tabs and line breaks count as blank too, like the
                                       // full-width space above.
                                       j.S_Text(0, 0, 0, 1, 0, u"\t\r\n"); },
       V{}},
      {"no direction",
       [](TJGdata& j) { j.S_Text(0, 0, 0, 0, 0, u"a"); j.S_Text(0, 0, 0, 1e-10, -1e-10, u"a");
                        // The vector (1e-10, -1e-10) sends nothing although its length is about
                        // 1.41e-10: each component is held against the tolerance by itself, and
                        // one above it is enough, as with (0, 1).
                        j.S_Text(0, 0, 0, 0, 1, u"a"); j.S_Text(0, 0, 0, 2e-10, 0, u"a"); },
       V{"ch 0 0 0 1 \"a", "ch 0 0 2E-10 0 \"a"}},
      // The host reads one command per line: a text cannot smuggle in a command.
      {"no line break in a text", [](TJGdata& j) { j.S_Text(0, 0, 0, 1, 0, u"a\r\nhd"); },
       V{"ch 0 0 1 0 \"ahd"}},
      {"surrogate pair kept", [](TJGdata& j) { j.S_Text(0, 0, 0, 1, 0, u"\U00020BB7"); },
       V{"ch 0 0 1 0 \"\xF0\xA0\xAE\xB7"}},
  });
}

// A dimension goes out as its three lines or not at all: a degenerate line or a text without
// direction also holds back msg. A blank text is replaced by the length, which from (0, 0) to (3,
// 4) is 5.
TEST(WriterEntity, Dimension) {
  RunCases({
      {"blank text is the length", [](TJGdata& j) { j.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u""); },
       V{"msg", "0 0 3 4", "cs 1 2 1 0 \"5"}},
      {"spaces are blank", [](TJGdata& j) { j.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u" 　\t"); },
       V{"msg", "0 0 3 4", "cs 1 2 1 0 \"5"}},
      // Rounded to a multiple of 1e-10 before FloatStr: not 1.4142135623731.
      {"length rounded to tolerance", [](TJGdata& j) { j.S_Dim(0, 0, 1, 1, 0, 0, 0, 1, u""); },
       V{"msg", "0 0 1 1", "cs 0 0 0 1 \"1.4142135624"}},
      {"own text unchanged, always cs",
       [](TJGdata& j) { j.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u" 12 \"mm\" "); },
       V{"msg", "0 0 3 4", "cs 1 2 1 0 \" 12 \"mm\" "}},
      {"no line break in a text", [](TJGdata& j) { j.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u"a\r\nhd"); },
       V{"msg", "0 0 3 4", "cs 1 2 1 0 \"ahd"}},
      {"line of one point", [](TJGdata& j) { j.S_Dim(1, 1, 1, 1.00000000001, 0, 0, 1, 0, u"x"); }, V{}},
      {"text without direction", [](TJGdata& j) { j.S_Dim(0, 0, 3, 4, 1, 2, 1e-10, 0, u"x"); }, V{}},
  });
}

// In a triangle any two equal corners are enough to send nothing; the three calls cover each pair.
// Of the codes 0, 5, 100 and -1, S_SolidC accepts all four but S_SolidD only 0 and 100, so a code
// valid for one command can silence the other.
TEST(WriterEntity, Solids) {
  RunCases({
      {"two points", [](TJGdata& j) { j.S_Solid2(0, 0, 1, 1); j.S_Solid2(1, 1, 1, 1); }, V{"sl 0 0 1 1"}},
      {"triangle", [](TJGdata& j) { j.S_Solid3(0, 0, 1, 0, 0, 1); }, V{"sl 0 0 1 0 0 1"}},
      {"triangle corners coincide",
       [](TJGdata& j) { j.S_Solid3(0, 0, 0, 0, 0, 1); j.S_Solid3(0, 0, 1, 0, 1, 0); j.S_Solid3(0, 1, 1, 0, 0, 1); },
       V{}},
      {"quadrilateral", [](TJGdata& j) { j.S_Solid4(0, 0, 2, 0, 2, 2, 0, 2); }, V{"sl 0 0 2 0 2 2 0 2"}},
      {"arc solid codes",
       [](TJGdata& j) { for (int c : {0, 5, 100, -1, 1, 6}) j.S_SolidC(0, 0, 1, 1, 0, 0, 90, c); },
       V{"sc 0 0 1 1 0 0 90 0", "sc 0 0 1 1 0 0 90 5", "sc 0 0 1 1 0 0 90 100", "sc 0 0 1 1 0 0 90 -1"}},
      {"arc solid E codes",
       [](TJGdata& j) { for (int c : {0, 5, 100, -1}) j.S_SolidD(0.5, 0, 1, -1, 0.25, 10, 20, c); },
       V{"se 0.5 0 1 -1 0.25 10 20 0", "se 0.5 0 1 -1 0.25 10 20 100"}},
      {"arc solids need radius and ratio",
       [](TJGdata& j) { j.S_SolidC(0, 0, 1e-10, 1, 0, 0, 90, 0); j.S_SolidC(0, 0, 1, 1e-10, 0, 0, 90, 0);
                        // A negative radius is refused, while a negative ratio is allowed: the
                        // S_SolidD case above sends -1.
                        j.S_SolidD(0, 0, -1, 1, 0, 0, 90, 0); j.S_SolidD(0, 0, 1, 0, 0, 0, 90, 100); },
       V{}},
      {"ring solids", [](TJGdata& j) { j.S_SolidO(0, 0, 1, 1, 0, 0, 360, 0.5); j.S_SolidG(1, 2, 3, 1, 0, 0, 360, 2.5); },
       V{"so 0 0 1 1 0 0 360 0.5", "sg 1 2 3 1 0 0 360 2.5"}},
      {"ring inner radius",
       [](TJGdata& j) { for (double ri : {1.0, 1.0 - 1e-10, 1.5, 1e-10, 0.0, -0.5}) {
                          // The inner radius must lie above 1e-10 and more than 1e-10 below the
                          // outer one. With an outer radius of 1, both 1e-10 and 1.0 - 1e-10 are
                          // themselves refused.
                          j.S_SolidO(0, 0, 1, 1, 0, 0, 360, ri); j.S_SolidG(0, 0, 1, 1, 0, 0, 360, ri); } },
       V{}},
      {"ring radius and ratio",
       [](TJGdata& j) { j.S_SolidO(0, 0, 1e-10, 1, 0, 0, 360, 0.5); j.S_SolidG(0, 0, 1, 1e-10, 0, 0, 360, 0.5);
                        // The inner radius is 1e-9 short of the outer, which is enough to be sent.
                        j.S_SolidO(0, 0, 1, 0.9, 0, 0, 360, 0.999999999); },
       V{"so 0 0 1 0.9 0 0 360 0.999999999"}},
  });
}

// Each reduction of the shared table: the triangle or quadrilateral line, or none.
TEST(WriterEntity, QuadrilateralReduction) {
  for (const tztest::QuadCase& r : tztest::kQuadCases) {
    TJGdata j;
    j.S_Solid4(r.x[0], r.y[0], r.x[1], r.y[1], r.x[2], r.y[2], r.x[3], r.y[3]);
    // A row with sent false expects an empty stream, not a shortened line; r.what names the row
    // that failed.
    EXPECT_EQ(tztest::SentLines(j), r.sent ? V{r.line} : V{}) << r.what;
  }
}

}  // namespace

namespace {

// The host gives "z" lines to the next entity it reads: those of an entity that is not
// sent must not reach the next one.
TEST(WriterEntity, ZLinesOfAnEntityNotSentAreTakenBack) {
  // Taking back concerns only z lines that end the stream. S_Attr(3) adds z1 and z2, the circle of
  // radius 0 removes both, and only the second circle is left. With pl or a sent circle after
  // them, the z lines are no longer last and stay.
  RunCases({
      {"degenerate circle then circle",
       [](TJGdata& j) { j.S_Attr(3); j.S_Circle(0, 0, 0); j.S_Attr(0); j.S_Circle(0, 0, 1); },
       V{"ci 0 0 1"}},
      {"blank text", [](TJGdata& j) { j.S_Attr(16); j.S_Text(0, 0, 0, 1, 0, u" "); }, V{}},
      {"quadrilateral reduced to nothing",
       [](TJGdata& j) { j.S_Attr(1); j.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, V{}},
      {"quadrilateral reduced to a degenerate triangle",
       [](TJGdata& j) { j.S_Attr(1); j.S_Solid4(0, 0, 0, 0, 1, 1, 1, 1); }, V{}},
      {"arc solid with a bad code", [](TJGdata& j) { j.S_Attr(2); j.S_SolidD(0, 0, 1, 1, 0, 0, 90, 5); }, V{}},
      // Only the "z" lines go: the attribute lines before them stay in force for the host.
      {"attribute lines stay",
       [](TJGdata& j) { j.S_Col(3, 0); j.S_Attr(1); j.S_Line(1, 1, 1, 1); j.S_Line(0, 0, 1, 1); },
       V{"lc3", "0 0 1 1"}},
      // Lines sent after the "z" lines belong to the caller: nothing is taken back then.
      {"other lines in between",
       [](TJGdata& j) { j.S_Attr(1); j.S_PLineStart(); j.S_Line(1, 1, 1, 1); }, V{"z1", "pl"}},
      {"sent entity keeps its z lines",
       [](TJGdata& j) { j.S_Attr(5); j.S_Circle(0, 0, 1); j.S_Circle(0, 0, 0); },
       V{"z1", "z3", "ci 0 0 1"}},
  });
}

}  // namespace
