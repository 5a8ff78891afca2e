// The drawing model: defaults after construction, block growth, the entity index.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZarProbe.h"
#include <tz37/exchange/ZarGaibu.h>

namespace {

// Checks the drawing model TJGdata through its public lists and counts, with TJGdataProbe wrapped
// around the same object to reach the working attributes, the index and the record parser. An
// entity enters by an A_ call or a parsed record, goes into the list of its kind and gets an entry
// in EntNo that pairs the kind number with its position in that list. Lists grow by blocks of
// 1000, so a vector's size and its count are separate facts and are checked separately. Each test
// builds its own TJGdata, so the tests share no state and can run in any order.
TEST(Model, DefaultsAfterCreate) {
  TJGdata jg;
  TJGdataProbe p{jg};
  EXPECT_TRUE(p.w_FlgLGrp() && p.w_FlgLay() && p.w_FlgCol() && p.w_FlgLtp() && p.w_FlgWid() &&
              p.w_FlgMjs() && p.w_FlgMbs() && p.w_FlgFont() && p.w_FlgPCol() && p.w_FlgSCol());
  EXPECT_EQ(p.w_Col(), 1);
  EXPECT_EQ(p.w_Ltp(), 1);
  EXPECT_EQ(p.w_Mjs(), 1);
  EXPECT_EQ(p.w_MjsW(), 2.0);
  EXPECT_EQ(p.w_MjsH(), 2.0);
  EXPECT_EQ(p.w_MjsC(), 1);
  EXPECT_EQ(p.w_PtCol(), 1);
  EXPECT_EQ(p.w_Font(), u"<ＭＳ ゴシック>");
  // Nine UTF-16 units: two angle brackets, two full-width letters, one space and four katakana. A
  // source file read in the wrong encoding would change this count.
  EXPECT_EQ(p.w_Font().size(), 9u);
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_EQ(jg.ZumenXsize, 1189.0);
  EXPECT_EQ(jg.ZumenYsize, 841.0);
  for (double s : jg.LGrpScale) EXPECT_EQ(s, 1.0);
  // Character kinds are numbered from 1 to 10, so the loop leaves out slot 0.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(jg.Mojisyu[k].MjsW, 3.0) << k;
    EXPECT_EQ(jg.Mojisyu[k].MjsH, 3.0) << k;
    EXPECT_EQ(jg.Mojisyu[k].MjsD, 0.0) << k;
    EXPECT_EQ(jg.Mojisyu[k].MjsC, 2) << k;
  }
  for (int k = 1; k <= 356; ++k) EXPECT_EQ(jg.RGB[k], 0);
  EXPECT_EQ(jg.CurCol, 1);
  EXPECT_EQ(jg.CurLtp, 1);
  EXPECT_EQ(jg.CurMjs, 1);
  EXPECT_TRUE(jg.CurFont.empty());
  // The point buffer has its full 100 slots from the start, unlike the entity lists below, which
  // stay unallocated until something is added.
  EXPECT_EQ(jg.IPoints.size(), 100u);
  EXPECT_EQ(jg.LGrpStat.size(), 16u);
  EXPECT_EQ(jg.LGrpName.size(), 16u);
  EXPECT_EQ(jg.LayStat.size(), 256u);
  EXPECT_EQ(jg.LayName.size(), 256u);
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_TRUE(jg.EntNo.empty());
  EXPECT_TRUE(jg.EntLine.empty());
  EXPECT_TRUE(jg.t_Mem.empty());
  const TZarEntLine& s = jg.EntSunLine;
  EXPECT_EQ(s.att.Col, 1);
  EXPECT_EQ(s.att.Ltp, 1);
  EXPECT_EQ(s.att.LGrp, 0);
  EXPECT_EQ(s.CrvNo, 0);
  EXPECT_EQ(s.x1, 0.0);
  EXPECT_EQ(s.y1, 0.0);
  // The default line runs from (0,0) to (1,0), so it has a length and a direction even before it
  // is first set.
  EXPECT_EQ(s.x2, 1.0);
  EXPECT_EQ(s.y2, 0.0);
}

TEST(Model, DataInitResetsEverythingButRgb) {
  TJGdata jg;
  TJGdataProbe p{jg};
  jg.RGB[7] = 123;
  jg.CurCol = 9;
  jg.ZumenFile = u"x";
  jg.Mojisyu[4].MjsC = 8;
  p.w_Col() = 5;
  p.w_FlgCol() = false;
  // This adds an index entry with no entity behind it, so EntN is 1 while the line list is still
  // empty; DataInit has to clear the index by itself.
  p.AddEntNo(1, 0);
  jg.SendMem(u"hd");
  jg.DataInit();
  EXPECT_EQ(jg.RGB[7], 123);
  EXPECT_EQ(jg.CurCol, 1);
  EXPECT_TRUE(jg.ZumenFile.empty());
  EXPECT_EQ(jg.Mojisyu[4].MjsC, 2);
  EXPECT_EQ(p.w_Col(), 1);
  EXPECT_TRUE(p.w_FlgCol());
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_TRUE(jg.EntNo.empty());
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_TRUE(jg.t_Mem.empty());
}

TEST(Model, IndexGrowsInBlocksOfAThousand) {
  TJGdata jg;
  TJGdataProbe p{jg};
  struct Row {
    int entries;
    size_t length;
  };
  // The rows sit on both sides of each block edge: 1000 entries still fit in one block, and entry
  // 1001 brings the size to 2000.
  const Row rows[] = {{1, 1000}, {999, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
  // The count carries over from row to row, so the rows must be in ascending order. It also serves
  // as the entry's number, which makes EntNo[i].no equal to i.
  int added = 0;
  for (const Row& r : rows) {
    while (added < r.entries) p.AddEntNo(2, added++);
    EXPECT_EQ(jg.EntN, r.entries);
    EXPECT_EQ(jg.EntNo.size(), r.length) << "after " << r.entries << " entries";
  }
  EXPECT_EQ(jg.EntNo[2000].yn, 2);
  EXPECT_EQ(jg.EntNo[2000].no, 2000);
  // With 2001 entries, index 2001 is the first unused slot; kind numbers start at 1, so a yn of 0
  // cannot be taken for an entity.
  EXPECT_EQ(jg.EntNo[2001].yn, 0) << "spare entries are zero-filled";
}

TEST(Model, SetEntAttrTakesTheWorkingAttributes) {
  TJGdata jg;
  TJGdataProbe p{jg};
  // The seven values all differ, so an attribute copied into the wrong field shows up.
  p.w_IPNo() = 7;
  p.w_LGrp() = 3;
  p.w_Lay() = 4;
  p.w_Col() = 5;
  p.w_Ltp() = 6;
  p.w_Wid() = 8;
  p.w_Attr() = 18;
  TZarEntAttr a;
  p.SetEntAttr(a);
  EXPECT_EQ(a.IPNo, 7);
  EXPECT_EQ(a.LGrp, 3);
  EXPECT_EQ(a.Lay, 4);
  EXPECT_EQ(a.Col, 5);
  EXPECT_EQ(a.Ltp, 6);
  EXPECT_EQ(a.Wid, 8);
  EXPECT_EQ(a.Attr, 18);
}

TEST(Model, CopyEntAttrCopiesAllSevenFields) {
  TJGdata jg;
  TZarEntAttr dst;
  // Aggregate initialisation follows the declaration order of TZarEntAttr: IPNo, LGrp, Lay, Col,
  // Ltp, Wid, Attr. Reordering those fields changes what this line sets.
  const TZarEntAttr src{11, 2, 3, 4, 5, 6, 31};
  jg.CopyEntAttr(dst, src);
  EXPECT_EQ(dst.IPNo, 11);
  EXPECT_EQ(dst.LGrp, 2);
  EXPECT_EQ(dst.Lay, 3);
  EXPECT_EQ(dst.Col, 4);
  EXPECT_EQ(dst.Ltp, 5);
  EXPECT_EQ(dst.Wid, 6);
  EXPECT_EQ(dst.Attr, 31);
}

TEST(Model, StopZarGaibuEmptiesTheBuffer) {
  TJGdata jg;
  // Stopping before anything was sent must leave an empty buffer as it is.
  jg.StopZarGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_TRUE(jg.t_Mem.empty());
  // One line more than a block holds, so the buffer has grown twice before it is emptied.
  for (int i = 0; i < 1001; ++i) jg.SendMem(u"x");
  EXPECT_EQ(jg.t_Mem.size(), 2000u);
  jg.StopZarGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_TRUE(jg.t_Mem.empty());
  jg.SendMem(u"y");
  EXPECT_EQ(jg.t_Mem.size(), 1000u) << "the next line starts a fresh block";
}

TEST(Model, IndexNamesEveryEntityInTheOrderAdded) {
  TJGdata jg;
  for (int i = 0; i < 3; ++i) jg.A_Line(0, i, 1, i);
  jg.A_Circle(0, 0, 1);
  jg.A_Line(5, 5, 6, 6);
  // Numbers run within each kind: the line drawn after the circle is {1, 3}, the fourth line,
  // although it is the fifth entity.
  const TZarEntNo want[] = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {1, 3}};
  ASSERT_EQ(jg.EntN, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(jg.EntNo[i].yn, want[i].yn) << i;
    EXPECT_EQ(jg.EntNo[i].no, want[i].no) << i;
  }
  EXPECT_EQ(jg.EntLineN, 4);
  EXPECT_EQ(jg.EntLine.size(), 1000u);
  EXPECT_EQ(jg.EntCirc.size(), 1000u);
  EXPECT_TRUE(jg.EntArc.empty());
}

TEST(Model, DimensionIsOneEntityOfItsOwnKind) {
  TJGdata jg;
  jg.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u"");
  EXPECT_EQ(jg.EntDimN, 1);
  EXPECT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntLineN, 0);
  EXPECT_EQ(jg.EntTextN, 0);
  // A dimension is kind 7, and its line and text are not entered in the line and text lists.
  EXPECT_EQ(jg.EntNo[0].yn, 7);
}

// One host record of each kind lands in that kind's own list, named here, with its values
// in their own fields, and DataInit empties every list again. Every value differs from the
// others, so that two fields or two lists swapped show.
TEST(Model, EachKindHasItsOwnListAndDataInitEmptiesThemAll) {
  using V = std::vector<double>;
  struct Row {
    // Numbered from 1; the checks below use kind - 1 as the position in the count and size
    // vectors.
    int32_t kind;
    std::u16string record;
    V values;
    std::function<V(const TJGdata&)> stored;  // the record's fields, from its named list
  };
  // Kind 7 has no row here. Records with the same prefix are told apart by how many numbers
  // follow: ci with three is a circle and with seven an arc, and sl with four, six or eight gives
  // kind 9, 10 or 11.
  const Row rows[] = {
      {1, u"1 2 3 4", {1, 2, 3, 4},
       [](const TJGdata& j) { auto& r = j.EntLine[0]; return V{r.x1, r.y1, r.x2, r.y2}; }},
      {2, u"ci 1 2 3", {1, 2, 3},
       [](const TJGdata& j) { auto& r = j.EntCirc[0]; return V{r.cx, r.cy, r.cr}; }},
      {3, u"ci 1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6, 7},
       [](const TJGdata& j) {
         auto& r = j.EntArc[0];
         return V{r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka};
       }},
      {4, u"cv 1 2 3 4 \"t", {1, 1, 2, 3, 4},
       [](const TJGdata& j) {
         // The first expected 1 is not among the record's four numbers; it is what the model
         // stores in no for this record.
         auto& r = j.EntText[0];
         return V{double(r.no), r.x1, r.y1, r.x2, r.y2};
       }},
      {5, u"pt 1 2", {1, 2}, [](const TJGdata& j) { return V{j.EntPnt[0].px, j.EntPnt[0].py}; }},
      {6, u"pt 1 2 3 4 5", {1, 2, 3, 4, 5},
       [](const TJGdata& j) {
         auto& r = j.EntMark[0];
         return V{r.px, r.py, r.bai, r.ang, double(r.cod)};
       }},
      {8, u"BL 1 2 b", {1, 2}, [](const TJGdata& j) { return V{j.EntBlk[0].px, j.EntBlk[0].py}; }},
      {9, u"sl 1 2 3 4", {1, 2, 3, 4},
       [](const TJGdata& j) { auto& r = j.EntSld2[0]; return V{r.x1, r.y1, r.x2, r.y2}; }},
      {10, u"sl 1 2 3 4 5 7", {1, 2, 3, 4, 5, 7},
       [](const TJGdata& j) {
         auto& r = j.EntSld3[0];
         return V{r.x1, r.y1, r.x2, r.y2, r.x3, r.y3};
       }},
      {11, u"sl 1 2 3 4 5 7 8 9", {1, 2, 3, 4, 5, 7, 8, 9},
       [](const TJGdata& j) {
         auto& r = j.EntSld4[0];
         return V{r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4};
       }},
      {12, u"sc 1 2 3 4 5 6 7 5", {1, 2, 3, 4, 5, 6, 7, 5},
       [](const TJGdata& j) {
         auto& r = j.EntSldC[0];
         return V{r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, double(r.fl)};
       }},
      {13, u"se 11 12 13 14 15 16 17 100", {11, 12, 13, 14, 15, 16, 17, 100},
       [](const TJGdata& j) {
         auto& r = j.EntSldE[0];
         return V{r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, double(r.fl)};
       }},
      {14, u"so 1 2 3 4 5 6 7 2", {1, 2, 3, 4, 5, 6, 7, 2},
       [](const TJGdata& j) {
         auto& r = j.EntSldO[0];
         return V{r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri};
       }},
      {15, u"sg 11 12 13 14 15 16 17 12", {11, 12, 13, 14, 15, 16, 17, 12},
       [](const TJGdata& j) {
         auto& r = j.EntSldG[0];
         return V{r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri};
       }},
  };
  // The order follows the kind numbers 1 to 15, and the sizes below must keep the same order, or
  // the kind - 1 lookups point at the wrong list.
  auto counts = [](const TJGdata& j) {
    return std::vector<int32_t>{j.EntLineN, j.EntCircN, j.EntArcN,  j.EntTextN, j.EntPntN,
                                j.EntMarkN, j.EntDimN,  j.EntBlkN,  j.EntSld2N, j.EntSld3N,
                                j.EntSld4N, j.EntSldCN, j.EntSldEN, j.EntSldON, j.EntSldGN};
  };
  auto sizes = [](const TJGdata& j) {
    return std::vector<size_t>{j.EntLine.size(), j.EntCirc.size(), j.EntArc.size(),
                               j.EntText.size(), j.EntPnt.size(),  j.EntMark.size(),
                               j.EntDim.size(),  j.EntBlk.size(),  j.EntSld2.size(),
                               j.EntSld3.size(), j.EntSld4.size(), j.EntSldC.size(),
                               j.EntSldE.size(), j.EntSldO.size(), j.EntSldG.size()};
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    TJGdata jg;
    // The probe is a temporary, but it works on jg by reference, so the parsed entity outlives it.
    TJGdataProbe{jg}.ParseTempLine(r.record);
    ASSERT_EQ(jg.EntN, 1);
    EXPECT_EQ(jg.EntNo[0].yn, r.kind);
    EXPECT_EQ(jg.EntNo[0].no, 0);
    std::vector<int32_t> one(15, 0);
    // For kind 12 this sets element 11 and leaves the other fourteen at 0, so a record that also
    // landed in a second list fails.
    one[static_cast<size_t>(r.kind) - 1] = 1;
    // This has to be an ASSERT: the stored function below reads element 0 of the list, which must
    // not happen when the list is empty.
    ASSERT_EQ(counts(jg), one);
    std::vector<size_t> block(15, 0);
    block[static_cast<size_t>(r.kind) - 1] = 1000;
    EXPECT_EQ(sizes(jg), block);
    EXPECT_EQ(r.stored(jg), r.values);
    jg.DataInit();
    EXPECT_EQ(counts(jg), std::vector<int32_t>(15, 0));
    // The sizes must fall to 0 along with the counts, so the blocks are given up and not just
    // marked unused.
    EXPECT_EQ(sizes(jg), std::vector<size_t>(15, 0));
  }
}

// A program may still call into the object after DataFree: no count may then name
// entries of a released list.
TEST(Model, DataFreeTakesTheCountsWithTheLists) {
  TJGdata jg;
  jg.A_Line(0, 0, 1, 0);
  jg.A_Circle(0, 0, 1);
  jg.SendMem(u"x");
  jg.S_PLineSet(0, 0, 1, 0);
  jg.DataFree();
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.EntLineN, 0);
  EXPECT_EQ(jg.EntCircN, 0);
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_PLineN, 0);
  // Runs over the model after the release; a count left above zero would lead it into lists that
  // no longer hold anything.
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  jg.A_Line(0, 0, 2, 0);
  EXPECT_EQ(jg.EntN, 1);
  // Numbering starts again at 0, so the new line does not continue from the one released.
  EXPECT_EQ(jg.EntNo[0].no, 0);
}

}  // namespace
