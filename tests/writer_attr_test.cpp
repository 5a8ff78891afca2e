// Attribute commands: what each sends, when it stays silent, and how one command forces
// or releases another.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "WriterLines.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarGaibu.h>

using tztest::CommandCase;
using tztest::RunCases;
using V = std::vector<std::string>;

namespace {

// Both numbers go out in hexadecimal, a negative one as its 32-bit pattern. The first call sends
// even 0; after that an equal number is silent. The force runs one way: a new group makes the next
// layer go out, but a sent layer does not force the group.
TEST(WriterAttr, LayerGroupAndLayer) {
  RunCases({
      {"hex digits", [](TJGdata& j) { j.S_LGrp(10); j.S_Lay(10); }, V{"lgA", "lyA"}},
      {"upper bound", [](TJGdata& j) { j.S_LGrp(15); j.S_Lay(255); }, V{"lgF", "lyFF"}},
      {"negative as 32-bit", [](TJGdata& j) { j.S_LGrp(-1); j.S_Lay(INT_MIN); },
       V{"lgFFFFFFFF", "ly80000000"}},
      {"unchanged after first", [](TJGdata& j) { j.S_LGrp(0); j.S_Lay(0); j.S_LGrp(0); j.S_Lay(0); },
       V{"lg0", "ly0"}},
      // A sent "lg" forces the next "ly", even for the same layer.
      {"lg forces ly",
       [](TJGdata& j) { j.S_LGrp(0); j.S_Lay(0); j.S_LGrp(2); j.S_Lay(0); j.S_LGrp(2); j.S_Lay(0); },
       V{"lg0", "ly0", "lg2", "ly0"}},
      {"layer alone changes", [](TJGdata& j) { j.S_Lay(1); j.S_Lay(1); j.S_Lay(2); },
       V{"ly1", "ly2"}},
  });
}

// Only mode 1 maps the number. The mapped result is what is compared and remembered: S_Col(12, 1)
// sends 103, S_Col(12, 0) then differs and sends 12, and S_Col(12, 2) is silent.
TEST(WriterAttr, ColourLineTypePointColour) {
  RunCases({
      {"forced after init, then silent", [](TJGdata& j) { j.S_Col(1, 0); j.S_Col(1, 0); },
       V{"lc1"}},
      {"selection 0 is the current colour",
       [](TJGdata& j) { j.CurCol = 5; j.S_Col(0, 1); }, V{"lc5"}},
      {"selection mapped only for mode 1",
       [](TJGdata& j) { j.S_Col(12, 1); j.S_Col(12, 0); j.S_Col(12, 2); j.S_Col(13, -1); },
       V{"lc103", "lc12", "lc13"}},
      {"line type", [](TJGdata& j) { j.S_Ltp(15, 1); j.S_Ltp(20, 1); j.S_Ltp(20, 0); j.S_Ltp(20, 0); },
       V{"lt16", "lt32", "lt20"}},
      {"line type 0 is current", [](TJGdata& j) { j.CurLtp = 4; j.S_Ltp(0, 1); j.S_Ltp(4, 0); },
       V{"lt4"}},
      {"point colour", [](TJGdata& j) { j.CurCol = 6; j.S_PCol(0, 1); j.S_PCol(6, 0); j.S_PCol(10, 1); },
       V{"pn6", "pn101"}},
      // Point colour and line colour are remembered apart.
      {"pn and lc independent", [](TJGdata& j) { j.S_PCol(3, 0); j.S_Col(3, 0); j.S_PCol(3, 0); },
       V{"pn3", "lc3"}},
  });
}

TEST(WriterAttr, SelectionMappings) {
  TJGdata jg;
  jg.CurCol = 5;
  jg.CurLtp = 7;
  TJGdataProbe p{jg};
  struct Row {
    int32_t a, col, ltp;
  };
  // Selections of 0 or less give the current value, while 1 and 9 stay as they are. From 10 a
  // colour gains 91. A line type gains 1 from 10 to 18 and 12 from 19 on, so 18 gives 19 but 19
  // gives 31.
  const Row rows[] = {{-3, 5, 7}, {0, 5, 7},    {1, 1, 1},     {9, 9, 9},     {10, 101, 11},
                      {18, 109, 19}, {19, 110, 31}, {265, 356, 277}};
  for (const Row& r : rows) {
    EXPECT_EQ(p.GetColNo(r.a), r.col) << r.a;
    EXPECT_EQ(p.GetLtpNo(r.a), r.ltp) << r.a;
  }
}

// While WidF is unset even the first call is silent. Otherwise -1 is replaced by CurWid before the
// range of 0 to 30000 is checked, which is why a CurWid of 30001 ends as 0.
TEST(WriterAttr, Width) {
  RunCases({
      {"nothing without widths in the file",
       [](TJGdata& j) { j.S_Wid(3); j.S_Wid(-1); j.S_Wid(0); }, V{}},
      {"-1 is current", [](TJGdata& j) { j.WidF = true; j.CurWid = 3; j.S_Wid(-1); j.S_Wid(3); },
       V{"lw3"}},
      {"out of range is 0",
       [](TJGdata& j) { j.WidF = true; j.S_Wid(40000); j.S_Wid(5); j.S_Wid(-2); j.S_Wid(30000); },
       V{"lw0", "lw5", "lw0", "lw30000"}},
      {"current out of range is 0",
       [](TJGdata& j) { j.WidF = true; j.CurWid = 30001; j.S_Wid(-1); }, V{"lw0"}},
  });
}

TEST(WriterAttr, TextKind) {
  RunCases({
      {"free size once", [](TJGdata& j) { j.S_Mjs(0, 2.5, 2.5, 0, 1, 0); j.S_Mjs(0, 2.5, 2.5, 0, 1, 0); },
       V{"cn0 2.5 2.5 0 1"}},
      {"kind number then free size",
       [](TJGdata& j) { j.S_Mjs(0, 2.5, 2.5, 0, 1, 0); j.S_Mjs(3, 9, 9, 9, 9, 0); j.S_Mjs(3, 1, 1, 1, 1, 0);
                        // The size equals the last free size sent, yet it goes out again because
                        // kind 3 was sent in between.
                        j.S_Mjs(0, 2.5, 2.5, 0, 1, 0); },
       V{"cn0 2.5 2.5 0 1", "cn3", "cn0 2.5 2.5 0 1"}},
      // Sizes are compared exactly, each of the four on its own.
      {"each free value counts",
       [](TJGdata& j) { j.S_Mjs(0, 2, 2, 0, 1, 0); j.S_Mjs(0, 2.0000000000001, 2, 0, 1, 0);
                        // The step to 2.0000000000001 is 1e-13, far below the 1e-10 tolerance of
                        // the entity commands, and still counts as a change.
                        j.S_Mjs(0, 2.0000000000001, 3, 0, 1, 0); j.S_Mjs(0, 2.0000000000001, 3, 0.5, 1, 0);
                        j.S_Mjs(0, 2.0000000000001, 3, 0.5, 2, 0); },
       V{"cn0 2 2 0 1", "cn0 2.0000000000001 2 0 1", "cn0 2.0000000000001 3 0 1",
         "cn0 2.0000000000001 3 0.5 1", "cn0 2.0000000000001 3 0.5 2"}},
      {"colour mapped for mode 1", [](TJGdata& j) { j.CurCol = 4; j.S_Mjs(0, 3, 3, 0.25, 12, 1); j.S_Mjs(0, 3, 3, 0.25, 0, 1); },
       V{"cn0 3 3 0.25 103", "cn0 3 3 0.25 4"}},
      {"colour written whole", [](TJGdata& j) { j.S_Mjs(0, -1.5, 1e15, 0.1, INT_MIN, 0); },
       V{"cn0 -1.5 1E15 0.1 -2147483648"}},
      {"kind 1 after init is forced", [](TJGdata& j) { j.S_Mjs(1, 0, 0, 0, 0, 0); j.S_Mjs(1, 0, 0, 0, 0, 0); },
       V{"cn1"}},
      {"out of range is current kind",
       [](TJGdata& j) { j.CurMjs = 5; j.S_Mjs(11, 1, 1, 1, 1, 0); j.S_Mjs(-1, 1, 1, 1, 1, 0); j.S_Mjs(10, 1, 1, 1, 1, 0); },
       V{"cn5", "cn10"}},
      {"out of range with current free size",
       [](TJGdata& j) { j.CurMjs = 0; j.CurMjsW = 4.5; j.CurMjsH = 5; j.CurMjsD = 0.5; j.CurMjsC = 3;
                        // CurMjs is 0, so kind 11 sends the four current values in place of the
                        // passed 1s. They are also remembered, which silences the same values
                        // passed outright.
                        j.S_Mjs(11, 1, 1, 1, 1, 0); j.S_Mjs(0, 4.5, 5, 0.5, 3, 0); },
       V{"cn0 4.5 5 0.5 3"}},
  });
}

TEST(WriterAttr, TextKindRemembersFreeSizeOnlyWhenSent) {
  TJGdata jg;
  jg.S_Init();
  TJGdataProbe p{jg};
  // This sends no size, so the 7s must not pass for the host's free size; the checks find the
  // values set by S_Init.
  jg.S_Mjs(4, 7, 7, 7, 7, 0);
  EXPECT_EQ(p.w_Mjs(), 4);
  EXPECT_EQ(p.w_MjsW(), 2.0);
  EXPECT_EQ(p.w_MjsC(), 1);
  EXPECT_FALSE(p.w_FlgMjs());
}

// A value is brought to its final form before it is compared: 9 and -1 both become 0, so the
// second call is silent, and an empty name or <> becomes CurFont, so naming that font afterwards
// is silent too.
TEST(WriterAttr, CcValueAndFont) {
  RunCases({
      {"cc out of range is 0", [](TJGdata& j) { j.S_Mbs(9); j.S_Mbs(-1); j.S_Mbs(0); j.S_Mbs(8); j.S_Mbs(8); },
       V{"cc0", "cc8"}},
      {"default font forced once",
       [](TJGdata& j) { j.S_Font(u"<ＭＳ ゴシック>"); j.S_Font(u"<ＭＳ ゴシック>"); },
       V{"cn\"$<ＭＳ ゴシック>"}},
      {"empty and <> use the current font",
       [](TJGdata& j) { j.CurFont = u"ＭＳ 明朝"; j.S_Font(u""); j.S_Font(u"<>"); j.S_Font(u"ＭＳ 明朝"); },
       V{"cn\"$ＭＳ 明朝"}},
      {"empty current font", [](TJGdata& j) { j.S_Font(u"<>"); }, V{"cn\"$"}},
      {"case-sensitive", [](TJGdata& j) { j.S_Font(u"Arial"); j.S_Font(u"arial"); j.S_Font(u"arial"); },
       V{"cn\"$Arial", "cn\"$arial"}},
      // The cleaned name is what the host gets and what is remembered.
      {"no line break in a font name",
       [](TJGdata& j) { j.S_Font(u"A\r\nhd"); j.S_Font(u"Ahd"); }, V{"cn\"$Ahd"}},
  });
}

TEST(WriterAttr, SolidColour) {
  RunCases({
      {"lc10 replaces a line colour",
       [](TJGdata& j) { j.S_Col(5, 0); j.S_SCol(255); j.S_SCol(255); j.S_Col(5, 0); },
       V{"lc5", "lc10 255", "lc5"}},
      {"out of range is 0", [](TJGdata& j) { j.S_SCol(-1); j.S_SCol(16777216); j.S_SCol(16777215); },
       V{"lc10 0", "lc10 16777215"}},
      {"forced after init even for 0", [](TJGdata& j) { j.S_SCol(0); j.S_SCol(0); }, V{"lc10 0"}},
      {"rgb parts",
       [](TJGdata& j) { j.S_Col(5, 0); j.S_SColRGB(255, 0, 0); j.S_SColRGB(0, 0, 300); j.S_SColRGB(-1, 256, 0);
                        // The first part is the low byte: 1 + 2 * 256 + 3 * 65536 = 197121. The
                        // parts (-1, 256, 0) give 0, already sent for (0, 0, 300), and are silent.
                        // S_Col(5, 0) goes out again because lc10 had replaced colour 5.
                        j.S_SColRGB(1, 2, 3); j.S_Col(5, 0); },
       V{"lc5", "lc10 255", "lc10 0", "lc10 197121", "lc5"}},
      // A plain colour sent in between makes the same solid colour go out again.
      {"lc in between", [](TJGdata& j) { j.S_SCol(7); j.S_Col(3, 0); j.S_SCol(7); }, V{"lc10 7", "lc3", "lc10 7"}},
      // lc10 leaves w_Col at 10, so S_Col(10) is silent, any other colour is not.
      {"colour 10 after lc10", [](TJGdata& j) { j.S_SCol(7); j.S_Col(10, 0); j.S_Col(1, 0); },
       V{"lc10 7", "lc1"}},
      // Sending "lc10" through S_Col clears the solid-colour flag: the host already has
      // colour 10, so only a different value goes out.
      {"S_Col(10) then S_SCol", [](TJGdata& j) { j.S_Col(10, 0); j.S_SCol(0); j.S_SCol(4); },
       V{"lc10", "lc10 4"}},
  });
}

TEST(WriterAttr, FlagLinks) {
  TJGdata jg;
  jg.S_Init();
  TJGdataProbe p{jg};
  jg.S_Lay(0);
  EXPECT_FALSE(p.w_FlgLay());
  jg.S_LGrp(1);
  EXPECT_TRUE(p.w_FlgLay());
  EXPECT_FALSE(p.w_FlgLGrp());

  jg.S_Col(2, 0);
  // S_Col clears the solid flag too, so after a plain colour it is not the flag that makes S_SCol
  // repeat a number: w_Col no longer being 10 has to count as a change.
  EXPECT_FALSE(p.w_FlgSCol());
  EXPECT_FALSE(p.w_FlgCol());
  jg.S_SCol(99);
  EXPECT_EQ(p.w_Col(), 10);
  EXPECT_EQ(p.w_SlCol(), 99);
  EXPECT_FALSE(p.w_FlgCol());
  EXPECT_FALSE(p.w_FlgSCol());
  // A silent command changes nothing.
  p.w_FlgSCol() = true;
  // w_Col has been 10 since S_SCol(99), so this call has nothing to send. Had it sent a line, it
  // would have cleared the flag set by hand just above.
  jg.S_Col(10, 0);
  EXPECT_TRUE(p.w_FlgSCol());
}

// Bits 1, 2, 4, 8 and 16 give z1 to z5, with z5 suppressing z4, and higher bits are dropped: 100
// leaves 4, which is z3. Nothing is remembered, since z lines belong to one entity and must be
// sent again for the next.
TEST(WriterAttr, AttributeBits) {
  RunCases({
      {"0", [](TJGdata& j) { j.S_Attr(0); }, V{}},
      {"24 is z5 alone", [](TJGdata& j) { j.S_Attr(24); }, V{"z5"}},
      {"31", [](TJGdata& j) { j.S_Attr(31); }, V{"z1", "z2", "z3", "z5"}},
      {"8", [](TJGdata& j) { j.S_Attr(8); }, V{"z4"}},
      {"high bits ignored", [](TJGdata& j) { j.S_Attr(32 + 64 + 4); }, V{"z3"}},
      {"all bits", [](TJGdata& j) { j.S_Attr(-1); }, V{"z1", "z2", "z3", "z5"}},
      {"no memory", [](TJGdata& j) { j.S_Attr(2); j.S_Attr(2); }, V{"z2", "z2"}},
      {"booleans", [](TJGdata& j) { j.S_Attr(true, false, true, true, false); }, V{"z1", "z3", "z4"}},
      {"booleans z4 and z5", [](TJGdata& j) { j.S_Attr(false, false, false, true, true); }, V{"z5"}},
      {"integers nonzero", [](TJGdata& j) { j.S_Attr(0, -3, 0, 2, 0); }, V{"z2", "z4"}},
      {"integers z4 and z5", [](TJGdata& j) { j.S_Attr(1, 0, 0, 7, 9); }, V{"z1", "z5"}},
  });
}

// The calling order of a run: one set of attribute lines for a run of equal entities.
TEST(WriterAttr, RunOfEqualEntitiesSendsAttributesOnce) {
  TJGdata jg;
  jg.S_Init();
  // The group comes before the layer because a sent lg forces the next ly. Later passes find all
  // four attributes in force, colour 12 being compared as 103, and send only z1 and the line.
  for (int i = 0; i < 3; ++i) {
    jg.S_LGrp(0);
    jg.S_Lay(2);
    jg.S_Col(12, 1);
    jg.S_Ltp(1, 0);
    jg.S_Attr(1);
    jg.S_Line(0, 0, 1, i);
  }
  EXPECT_EQ(tztest::SentLines(jg),
            (V{"lg0", "ly2", "lc103", "lt1", "z1", "0 0 1 0", "z1", "0 0 1 1", "z1", "0 0 1 2"}));
}

}  // namespace
