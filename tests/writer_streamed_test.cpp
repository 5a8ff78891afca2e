// The answer streamed to the exchange file: the same bytes as the buffer's save for the
// same calls, and the same safety as a save when the stream is stopped, fails, is killed
// or is dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ExchangeFileTest.h"
#include "TestUtil.h"
#include <tz37/exchange/ZarGaibu.h>
#include "platform/Files.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const double kNaN = std::nan("");

class StreamedAnswer : public tztest::ExchangeFileTest {
 protected:
  // The bytes that a save leaves after `calls`, buffered or streamed, and the line count
  // just before the save.
  std::string Saved(bool utf8, bool streamed, const std::function<void(TJGdata&)>& calls,
                    int32_t& lines) {
    tztest::WriteBytes(targetPath, "host records\r\n");
    TJGdata jg;
    jg.MojiCode = utf8;
    if (streamed) {
      EXPECT_TRUE(jg.StreamTempFile(target));
    }
    calls(jg);
    lines = jg.t_MemN;
    if (streamed) {
      EXPECT_TRUE(jg.t_Mem.empty());
      EXPECT_EQ(tztest::ReadBytes(targetPath), "host records\r\n");  // not before the commit
    }
    EXPECT_TRUE(jg.SaveTempFile(target));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
    return tztest::ReadBytes(targetPath);
  }
};

// Entities with attribute lines, some of which the entity then drops (a line of no
// length, a text with no number), Japanese text and a polyline; `n` of each.
void SendEntities(TJGdata& jg, int n) {
  jg.S_Init();
  jg.SendMem(std::u16string(u"hd"));
  for (int i = 0; i < n; ++i) {
    jg.S_Col(1 + i % 9, 0);
    jg.S_Attr(i % 32);
    if (i % 3 == 0)
      jg.S_Line(i, 0, i, 0);  // no length: nothing sent, the "z" lines taken back
    else
      jg.S_Line(i, 0.5, i + 1.25, -3);
    jg.S_Attr(1 + i % 31);
    jg.S_Text(1, i, i, i + 2, i, i % 5 == 0 ? u"線色ＭＳ é" : u"text");
    jg.S_Attr(3);
    jg.S_Circle(i, 0, kNaN);  // no number: taken back too
  }
  jg.S_PLineReset();
  jg.S_PLineSet(0, 0, 1, 1);
  jg.S_PLineSet(1, 1, 2, 0);
  jg.S_Attr(2);
  jg.S_PLine();
  jg.S_LGrp(0);
  jg.S_Lay(0);
}

TEST_F(StreamedAnswer, WritesTheBufferedBytesForTheSameCalls) {
  struct Case {
    const char* name;
    std::function<void(TJGdata&)> calls;
  };
  const Case cases[] = {
      {"nothing sent: hq", [](TJGdata&) {}},
      {"all taken back: hq", [](TJGdata& jg) {
         jg.S_Attr(31);
         jg.S_Line(0, 0, 0, 0);
       }},
      {"one entity", [](TJGdata& jg) { SendEntities(jg, 1); }},
      // Several pieces: "z" lines are taken back across a piece's end too.
      {"many entities", [](TJGdata& jg) { SendEntities(jg, 6000); }},
      {"stopped, then the closing lines", [](TJGdata& jg) {
         SendEntities(jg, 3000);
         jg.StopZarGaibu();
         jg.SendMem(std::u16string(u"lg0"));
         jg.SendMem(std::u16string(u"ly0"));
       }},
      {"stopped, nothing after: hq", [](TJGdata& jg) {
         SendEntities(jg, 3000);
         jg.S_Attr(5);
         jg.StopZarGaibu();
       }},
      {"stopped while z lines are open", [](TJGdata& jg) {
         SendEntities(jg, 10);
         jg.S_Attr(7);
         jg.StopZarGaibu();
         jg.S_Line(0, 0, 0, 0);
         SendEntities(jg, 10);
       }},
  };
  for (const Case& c : cases) {
    for (bool utf8 : {true, false}) {
      int32_t bufferedLines = 0, streamedLines = 0;
      const std::string buffered = Saved(utf8, false, c.calls, bufferedLines);
      const std::string streamed = Saved(utf8, true, c.calls, streamedLines);
      EXPECT_EQ(streamed.size(), buffered.size()) << c.name << " utf8=" << utf8;
      EXPECT_TRUE(streamed == buffered) << c.name << " utf8=" << utf8;
      EXPECT_EQ(streamedLines, bufferedLines) << c.name << " utf8=" << utf8;
      EXPECT_EQ(buffered.compare(0, 3, kBom) == 0, utf8) << c.name;
    }
  }
  // The cases above hold what they are meant to.
  int32_t lines = 0;
  EXPECT_EQ(Saved(true, true, cases[0].calls, lines), kBom + "hq\r\n");
  EXPECT_EQ(Saved(false, true, cases[1].calls, lines), "hq\r\n");
  EXPECT_EQ(Saved(false, true, cases[4].calls, lines), "lg0\r\nly0\r\n");
  const std::string many = Saved(true, true, cases[3].calls, lines);
  EXPECT_GT(many.size(), 4u * 64 * 1024);
  EXPECT_EQ(many.find("z1\r\nz2\r\nz3\r\nz4\r\nz5\r\nlc"), std::string::npos);
  EXPECT_NE(many.find("\"線色ＭＳ é\r\n"), std::string::npos);
}

// Lines sent before the call go first; a second call and a file that cannot be made
// change nothing, and the buffer then saves as before.
TEST_F(StreamedAnswer, StartsOnlyWhereTheTemporaryFileCanBeMade) {
  TJGdata jg;
  jg.MojiCode = true;
  jg.SendMem(std::u16string(u"hd"));
  jg.S_Attr(1);
  ASSERT_TRUE(jg.StreamTempFile(target));
  EXPECT_TRUE(jg.t_Mem.empty());
  EXPECT_EQ(jg.t_MemN, 2);
  EXPECT_FALSE(jg.StreamTempFile(target));
  jg.S_Line(0, 0, 0, 0);  // takes back the "z1" sent before the stream began
  jg.SendMem(std::u16string(u"lg0"));
  EXPECT_TRUE(jg.SaveTempFile(target));
  EXPECT_EQ(tztest::ReadBytes(targetPath), kBom + "hd\r\nlg0\r\n");
  EXPECT_EQ(jg.t_MemN, 0);
  // The stream is over: lines go to the buffer again.
  jg.SendMem(std::u16string(u"ly0"));
  EXPECT_EQ(jg.t_Mem[0], u"ly0");

  const std::u16string missing = dir.file("no-such-folder/ZAR_TEMP.TXT");
  fs::create_directory(dir.path() / "folder");
  for (const std::u16string& fn : {missing, dir.file("folder")}) {
    TJGdata other;
    other.SendMem(std::u16string(u"hd"));
    EXPECT_FALSE(other.StreamTempFile(fn));
    other.SendMem(std::u16string(u"lg0"));
    EXPECT_EQ(other.t_MemN, 2);
    EXPECT_EQ(other.t_Mem[1], u"lg0");
    EXPECT_FALSE(other.SaveTempFile(fn));
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

// Dropped without a save, the exchange file keeps the host's records and no temporary
// file stays; a save under another name saves nothing.
TEST_F(StreamedAnswer, DroppedStreamLeavesTheFileAsItWas) {
  const std::vector<std::string> alone{"ZAR_TEMP.TXT"};
  for (int way = 0; way < 3; ++way) {
    tztest::WriteBytes(targetPath, "host records\r\n");
    {
      TJGdata jg;
      ASSERT_TRUE(jg.StreamTempFile(target));
      SendEntities(jg, 3000);
      EXPECT_EQ(FolderEntries().size(), 2u);  // the exchange file and the temporary one
      if (way == 1) jg.DataInit();
      if (way == 2) {
        const std::u16string other = dir.file("OTHER.TXT");
        EXPECT_FALSE(jg.SaveTempFile(other));
        EXPECT_FALSE(fs::exists(dir.path() / "OTHER.TXT"));
      }
      if (way != 0) {
        EXPECT_EQ(FolderEntries(), alone) << way;
      }
    }
    EXPECT_EQ(FolderEntries(), alone) << way;
    EXPECT_EQ(tztest::ReadBytes(targetPath), "host records\r\n") << way;
  }
}

// A disk that fills up while streaming fails the save as a full disk does: no file for the
// host. Escape empties the file, so the answer sent after it can still be saved.
TEST_F(StreamedAnswer, FailureWhileStreamingIsReportedBySave) {
  for (long long okBytes : {0LL, 10LL, 100000LL}) {
    tztest::WriteBytes(targetPath, "host records\r\n");
    TJGdata jg;
    jg.MojiCode = true;
    ASSERT_TRUE(jg.StreamTempFile(target));
    platform::SimulateWriteFailure(okBytes);
    SendEntities(jg, 3000);
    const bool ok = jg.SaveTempFile(target);
    const platform::TWriteFailure why = platform::LastWriteFailure();
    platform::SimulateWriteFailure(-1);
    EXPECT_FALSE(ok) << okBytes;
    EXPECT_EQ(why, platform::TWriteFailure::DiskFull) << okBytes;
    EXPECT_TRUE(FolderEntries().empty()) << okBytes;
  }
  TJGdata jg;
  ASSERT_TRUE(jg.StreamTempFile(target));
  platform::SimulateWriteFailure(1000);
  SendEntities(jg, 3000);
  platform::SimulateWriteFailure(-1);
  jg.StopZarGaibu();
  jg.SendMem(std::u16string(u"lg0"));
  EXPECT_TRUE(jg.SaveTempFile(target));
  EXPECT_EQ(tztest::ReadBytes(targetPath), "lg0\r\n");

#ifndef _WIN32  // Windows keeps a folder with an open file in it
  const fs::path sub = dir.path() / "sub";
  fs::create_directory(sub);
  const std::u16string gone = (sub / "ZAR_TEMP.TXT").u16string();
  TJGdata lost;
  ASSERT_TRUE(lost.StreamTempFile(gone));
  SendEntities(lost, 100);
  fs::remove_all(sub);
  EXPECT_FALSE(lost.SaveTempFile(gone));
  EXPECT_FALSE(fs::exists(sub));
#endif
}

// The commit waits out another program's brief open of the exchange file, as a save does.
TEST_F(StreamedAnswer, CommitWaitsOutABriefOpen) {
  tztest::WriteBytes(targetPath, "host records\r\n");
  TJGdata jg;
  ASSERT_TRUE(jg.StreamTempFile(target));
  jg.SendMem(std::u16string(u"hd"));
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::InUse,
                                   std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  const bool ok = jg.SaveTempFile(target);
  const auto took = std::chrono::steady_clock::now() - start;
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::None, {});
  EXPECT_TRUE(ok);
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_EQ(tztest::ReadBytes(targetPath), "hd\r\n");

  // A file that may not be replaced: the save fails and the host finds no stale records.
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::NoAccess,
                                   std::chrono::milliseconds(10000));
  TJGdata denied;
  ASSERT_TRUE(denied.StreamTempFile(target));
  denied.SendMem(std::u16string(u"hd"));
  EXPECT_FALSE(denied.SaveTempFile(target));
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::None, {});
  EXPECT_TRUE(FolderEntries().empty());
}

#ifndef _WIN32
// A process killed while streaming leaves the host's file whole and a temporary file that
// the next run's clean-up removes.
TEST_F(StreamedAnswer, KilledRunLeavesTheFileWholeAndItsLeftoverIsRemoved) {
  tztest::WriteBytes(targetPath, "host records\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TJGdata jg;
    if (jg.StreamTempFile(target)) SendEntities(jg, 6000);
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(tztest::ReadBytes(targetPath), "host records\r\n");
  EXPECT_EQ(FolderEntries().size(), 2u);
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(target), 1);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"ZAR_TEMP.TXT"});
}
#endif

}  // namespace
