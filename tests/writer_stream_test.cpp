// The command stream: buffer growth, the writer's reset, comments and area, and the
// exchange file as the host finds it after a save, failed saves included.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ExchangeFileTest.h"
#include "TestUtil.h"
#include "WriterLines.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarGaibu.h>
#include "platform/Files.h"
#include "platform/KeyState.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using tztest::SentLines;

namespace {

TEST(WriterStream, BufferGrowsInBlocksOfThousand) {
  TJGdata jg;
  EXPECT_EQ(jg.t_Mem.size(), 0u);
  jg.SendMem(std::u16string(u"hd"));
  EXPECT_EQ(jg.t_MemN, 1);
  EXPECT_EQ(jg.t_Mem.size(), 1000u);
  for (int i = 2; i <= 1000; ++i) {
    std::u16string line = u"l";
    line += static_cast<char16_t>(u'0' + i % 10);
    jg.SendMem(std::move(line));
  }
  EXPECT_EQ(jg.t_MemN, 1000);
  EXPECT_EQ(jg.t_Mem.size(), 1000u);
  const std::u16string last = u"1001st";
  jg.SendMem(last);  // the copying overload
  EXPECT_EQ(jg.t_MemN, 1001);
  EXPECT_EQ(jg.t_Mem.size(), 2000u);
  EXPECT_EQ(jg.t_Mem[0], u"hd");
  EXPECT_EQ(jg.t_Mem[999], u"l0");
  EXPECT_EQ(jg.t_Mem[1000], u"1001st");
  EXPECT_TRUE(jg.t_Mem[1001].empty());
  jg.SendMem(std::u16string(u"1002nd"));
  EXPECT_EQ(jg.t_Mem.size(), 2000u);

  jg.StopZarGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_Mem.size(), 0u);
  jg.SendMem(std::u16string(u"lg0"));
  EXPECT_EQ(jg.t_Mem.size(), 1000u);
  EXPECT_EQ(SentLines(jg), std::vector<std::string>{"lg0"});
}

TEST(WriterStream, LinesAreStoredUnchanged) {
  TJGdata jg;
  const std::vector<std::u16string> lines = {u" a b ", u"ch 0 0 1 0 \"end\"", u"", u"\"",
                                             u"線色 ＭＳ"};
  for (const auto& s : lines) jg.SendMem(s);
  ASSERT_EQ(jg.t_MemN, 5);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(jg.t_Mem[i], lines[i]) << i;
}

TEST(WriterStream, InitResetsWorkingAttributesOnly) {
  TJGdata jg;
  TJGdataProbe p{jg};
  p.w_FlgLGrp() = p.w_FlgLay() = p.w_FlgCol() = p.w_FlgLtp() = p.w_FlgWid() = false;
  p.w_FlgMjs() = p.w_FlgMbs() = p.w_FlgFont() = p.w_FlgPCol() = p.w_FlgSCol() = false;
  p.w_LGrp() = 3;
  p.w_Lay() = 4;
  p.w_Col() = 5;
  p.w_Ltp() = 6;
  p.w_Wid() = 7;
  p.w_Mjs() = 0;
  p.w_MjsW() = 9.5;
  p.w_MjsH() = 8.5;
  p.w_MjsD() = 1.5;
  p.w_MjsC() = 4;
  p.w_Mbs() = 6;
  p.w_Font() = std::u16string(u"Arial");
  p.w_PtCol() = 9;
  p.w_SlCol() = 255;
  // What the reader leaves behind and the writer must not lose.
  p.w_IPNo() = 12;
  p.w_Attr() = 24;
  p.w_CrvNo() = 3;
  p.w_CrvFl() = true;
  p.w_DimFl() = true;
  jg.CurCol = 7;
  jg.CurLGrp = 2;
  jg.CurFont = std::u16string(u"ＭＳ 明朝");
  jg.WidF = true;
  jg.SendMem(std::u16string(u"hd"));
  jg.S_PLineSet(0, 0, 1, 1);

  for (int round = 0; round < 2; ++round) {
    jg.S_Init();
    EXPECT_TRUE(p.w_FlgLGrp() && p.w_FlgLay() && p.w_FlgCol() && p.w_FlgLtp() && p.w_FlgWid() &&
                p.w_FlgMjs() && p.w_FlgMbs() && p.w_FlgFont() && p.w_FlgPCol() && p.w_FlgSCol());
    EXPECT_EQ(p.w_LGrp(), 0);
    EXPECT_EQ(p.w_Lay(), 0);
    EXPECT_EQ(p.w_Col(), 1);
    EXPECT_EQ(p.w_Ltp(), 1);
    EXPECT_EQ(p.w_Wid(), 0);
    EXPECT_EQ(p.w_Mjs(), 1);
    EXPECT_EQ(p.w_MjsW(), 2.0);
    EXPECT_EQ(p.w_MjsH(), 2.0);
    EXPECT_EQ(p.w_MjsD(), 0.0);
    EXPECT_EQ(p.w_MjsC(), 1);
    EXPECT_EQ(p.w_Mbs(), 0);
    EXPECT_EQ(p.w_Font(), u"<ＭＳ ゴシック>");
    EXPECT_EQ(p.w_Font().size(), 9u);
    EXPECT_EQ(p.w_PtCol(), 1);
    EXPECT_EQ(p.w_SlCol(), 0);

    EXPECT_EQ(p.w_IPNo(), 12);
    EXPECT_EQ(p.w_Attr(), 24);
    EXPECT_EQ(p.w_CrvNo(), 3);
    EXPECT_TRUE(p.w_CrvFl());
    EXPECT_TRUE(p.w_DimFl());
    EXPECT_EQ(jg.CurCol, 7);
    EXPECT_EQ(jg.CurLGrp, 2);
    EXPECT_EQ(jg.CurFont, u"ＭＳ 明朝");
    EXPECT_TRUE(jg.WidF);
    EXPECT_EQ(SentLines(jg), std::vector<std::string>{"hd"});
    EXPECT_EQ(jg.t_PLineN, 1);
  }
}

TEST(WriterStream, CommentAndArea) {
  struct Row {
    std::u16string text;
    std::string line;
  };
  const Row comments[] = {
      {u"", "h#"},
      {u"a b", "h#a b"},
      {u" 線色 \"q", "h# 線色 \"q"},
      // The host reads one command per line: a comment cannot start a new one.
      {u"x\r\nhd", "h#xhd"},
      {u"\t\x1f" u"a\x7f", "h#a\x7f"},
  };
  for (const Row& r : comments) {
    TJGdata jg;
    jg.S_Comment(r.text);
    EXPECT_EQ(SentLines(jg), std::vector<std::string>{r.line}) << r.line;
  }

  struct AreaRow {
    double x1, y1, x2, y2;
    std::string line;
  };
  const AreaRow areas[] = {
      {0, 0, 0, 0, "hn 0 0 0 0"},
      {0, 0, 420, 297, "hn 0 0 420 297"},
      {-2.5, 0.1, 1e15, 0.00009, "hn -2.5 0.1 1E15 9E-5"},
  };
  for (const AreaRow& r : areas) {
    TJGdata jg;
    jg.AreaX1 = r.x1;
    jg.AreaY1 = r.y1;
    jg.AreaX2 = r.x2;
    jg.AreaY2 = r.y2;
    jg.S_Area();
    EXPECT_EQ(SentLines(jg), std::vector<std::string>{r.line}) << r.line;
  }
}

// ---- The exchange file ----

const std::string kBom = "\xEF\xBB\xBF";

// Shift_JIS (code page 932) bytes of 線色 and of the full-width ＭＳ.
const std::string kSjisSenshoku = "\x90\xFC\x90\x46";
const std::string kSjisMS = "\x82\x6C\x82\x72";

class WriterFile : public tztest::ExchangeFileTest {};

TEST_F(WriterFile, EncodesLinesWithCrLfInBothEncodings) {
  struct Row {
    bool utf8;
    std::string bytes;
  };
  const Row rows[] = {
      {true, kBom + "hd\r\nch 0 0 1 0 \"線色\r\n\"\r\ncn\"$ＭＳ\r\n"},
      {false, "hd\r\nch 0 0 1 0 \"" + kSjisSenshoku + "\r\n\"\r\ncn\"$" + kSjisMS + "\r\n"},
  };
  for (const Row& r : rows) {
    TJGdata jg;
    jg.MojiCode = r.utf8;
    // A line ending in a double quote, and the line after it, are lines like any other.
    for (const char16_t* s : {u"hd", u"ch 0 0 1 0 \"線色", u"\"", u"cn\"$ＭＳ"})
      jg.SendMem(std::u16string(s));
    tztest::WriteBytes(targetPath, "host records\r\n");
    EXPECT_TRUE(jg.SaveTempFile(target));
    EXPECT_EQ(tztest::ReadBytes(targetPath), r.bytes) << "utf8=" << r.utf8;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
    // Saving does not consume the buffer.
    EXPECT_EQ(jg.t_MemN, 4);
    EXPECT_EQ(jg.t_Mem.size(), 1000u);
    EXPECT_EQ(jg.t_Mem[1], u"ch 0 0 1 0 \"線色");
  }
}

TEST_F(WriterFile, EmptyStreamIsQuit) {
  for (bool utf8 : {true, false}) {
    for (bool stopped : {false, true}) {
      TJGdata jg;
      jg.MojiCode = utf8;
      if (stopped) {
        jg.SendMem(std::u16string(u"hd"));
        jg.SendMem(std::u16string(u"1 2 3 4"));
        jg.StopZarGaibu();
      }
      EXPECT_TRUE(jg.SaveTempFile(target));
      EXPECT_EQ(tztest::ReadBytes(targetPath), (utf8 ? kBom : "") + "hq\r\n")
          << "utf8=" << utf8 << " stopped=" << stopped;
      EXPECT_EQ(jg.t_MemN, 0);
    }
  }
}

TEST_F(WriterFile, LinesSentAfterStopAreWritten) {
  TJGdata jg;
  jg.SendMem(std::u16string(u"hd"));
  jg.StopZarGaibu();
  jg.SendMem(std::u16string(u"lg0"));
  jg.SendMem(std::u16string(u"ly0"));
  EXPECT_TRUE(jg.SaveTempFile(target));
  EXPECT_EQ(tztest::ReadBytes(targetPath), "lg0\r\nly0\r\n");
}

TEST_F(WriterFile, DirectoryInTheWayFailsQuietly) {
  fs::create_directory(targetPath);
  TJGdata jg;
  jg.SendMem(std::u16string(u"hd"));
  EXPECT_FALSE(jg.SaveTempFile(target));
  EXPECT_TRUE(fs::is_directory(targetPath));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
  EXPECT_EQ(jg.t_MemN, 1);
}

TEST_F(WriterFile, MissingFolderFailsQuietly) {
  TJGdata jg;
  jg.SendMem(std::u16string(u"hd"));
  EXPECT_FALSE(jg.SaveTempFile(dir.file("no-such-folder/ZAR_TEMP.TXT")));
  EXPECT_TRUE(FolderEntries().empty());
}

// A disk that fills up halfway must not leave the host a truncated stream, nor its own
// records to apply a second time: the file is gone.
TEST_F(WriterFile, FullDiskLeavesNoFile) {
  for (long long okBytes : {0LL, 10LL, 4000LL}) {
    tztest::WriteBytes(targetPath, "host records\r\n");
    TJGdata jg;
    jg.MojiCode = true;
    for (int i = 0; i < 1000; ++i) jg.SendMem(std::u16string(u"ch 0 0 1 0 \"線色"));
    platform::SimulateWriteFailure(okBytes);
    const bool ok = jg.SaveTempFile(target);
    platform::SimulateWriteFailure(-1);
    EXPECT_FALSE(ok) << okBytes;
    EXPECT_TRUE(FolderEntries().empty()) << okBytes;
    EXPECT_EQ(jg.t_MemN, 1000);
  }
  // The simulation is off again: the next save goes through.
  TJGdata jg;
  jg.SendMem(std::u16string(u"hd"));
  EXPECT_TRUE(jg.SaveTempFile(target));
  EXPECT_EQ(tztest::ReadBytes(targetPath), "hd\r\n");
}

// A read-only exchange file is never written nor deleted, whoever saves (root may delete it
// from a writable folder on POSIX, but the save had no right to replace it).
TEST_F(WriterFile, ReadOnlyTargetIsKeptAndNeverWritten) {
  tztest::WriteBytes(targetPath, "host records\r\n");
  const auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(targetPath, writeBits, fs::perm_options::remove);
  TJGdata jg;
  jg.SendMem(std::u16string(u"hd"));
  const bool ok = jg.SaveTempFile(target);
  std::error_code ec;
  fs::permissions(targetPath, fs::perms::owner_write, fs::perm_options::add, ec);
  EXPECT_FALSE(ok);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
  EXPECT_EQ(tztest::ReadBytes(targetPath), "host records\r\n");
}

// A scanner or another tool that has the file open for a moment delays the save, and holding
// Escape meanwhile does not cut it short: the commands are all made, and the wait is not
// the long pass that Escape abandons.
TEST_F(WriterFile, SaveWaitsOutABriefOpenWithoutReadingEscape) {
  tztest::WriteBytes(targetPath, "host records\r\n");
  int escapeReads = 0;
  platform::SetEscapeKeySource([](void* reads) { return ++*static_cast<int*>(reads) > 0; },
                               &escapeReads);
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::InUse,
                                   std::chrono::milliseconds(300));
  TJGdata jg;
  jg.MojiCode = true;
  jg.SendMem(std::u16string(u"hd"));
  jg.SendMem(std::u16string(u"ch 0 0 1 0 \"線色"));
  const auto start = std::chrono::steady_clock::now();
  const bool ok = jg.SaveTempFile(target);
  const auto took = std::chrono::steady_clock::now() - start;
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::None, {});
  platform::SetEscapeKeySource(nullptr, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_GE(took, std::chrono::milliseconds(300));  // the file was in the way
  EXPECT_EQ(escapeReads, 0);
  EXPECT_EQ(tztest::ReadBytes(targetPath), kBom + "hd\r\nch 0 0 1 0 \"線色\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
}

TEST_F(WriterFile, ReadOnlyFolderKeepsHostRecords) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only folder attribute does not stop writes on Windows";
#else
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bite for root";
  tztest::WriteBytes(targetPath, "host records\r\n");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  TJGdata jg;
  jg.SendMem(std::u16string(u"hd"));
  const bool ok = jg.SaveTempFile(target);
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_FALSE(ok);
  // Neither written nor deletable: the host's records stay, and no temporary file.
  EXPECT_EQ(tztest::ReadBytes(targetPath), "host records\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
#endif
}

}  // namespace
