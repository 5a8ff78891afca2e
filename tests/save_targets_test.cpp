// What a save does to what stands under its name: it replaces a regular file it may write
// and nothing else, deletes after a failure only such a file, says truly what became of it,
// and takes every name of the streamed file for that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <tz37/exchange/ZarGaibu.h>
#include <tz37/tz37.h>

#include "TestUtil.h"
#include "platform/Files.h"
#include "platform/TempFile.h"

namespace fs = std::filesystem;
using platform::TWriteFailure;

namespace {

// The folder's entries with what each is: "name=bytes" for a file, "name/" for a folder,
// "name->target" for a link, "name|fifo", "name|char 1,3" for a device.
std::vector<std::string> Describe(const fs::path& dir) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const fs::file_status st = fs::symlink_status(e.path());
    if (fs::is_symlink(st)) {
      out.push_back(name + "->" + fs::read_symlink(e.path()).string());
    } else if (fs::is_directory(st)) {
      out.push_back(name + "/");
    } else if (fs::is_fifo(st)) {
      out.push_back(name + "|fifo");
#ifndef _WIN32
    } else if (fs::is_character_file(st)) {
      struct stat s;
      ::lstat(e.path().c_str(), &s);
      out.push_back(name + "|char " + std::to_string(major(s.st_rdev)) + "," +
                    std::to_string(minor(s.st_rdev)));
#endif
    } else {
      out.push_back(name + "=" + tztest::ReadBytes(e.path()));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

using Listing = std::vector<std::string>;

// The ways in to one save: the C++ call as the program makes it, the streamed answer, and
// the C interface that the bindings call.
enum class Door { Cpp, Streamed, CAbi };
const char* Name(Door d) {
  return d == Door::Cpp ? "SaveTempFile" : d == Door::Streamed ? "StreamTempFile" : "tz37_save";
}

// Saves "hd" through `door` to `target`; true when it reports success. The C interface's
// library holds its own copy of the save layer, whose failure kind and note these tests do
// not see: that door is judged by its status and the files.
bool SaveThrough(Door door, const fs::path& target) {
  if (door == Door::CAbi) {
    tz37_model* m = tz37_model_new();
    const std::u8string u8 = target.u8string();
    const std::string path(u8.begin(), u8.end());
    EXPECT_EQ(tz37_send_line(m, "hd"), TZ37_OK);
    const int status = tz37_save(m, path.c_str());
    tz37_model_free(m);
    EXPECT_TRUE(status == TZ37_OK || status == TZ37_IO) << tz37_status_name(status);
    return status == TZ37_OK;
  }
  TJGdata jg;
  jg.MojiCode = false;
  if (door == Door::Streamed) jg.StreamTempFile(target.u16string());
  jg.SendMem(std::u16string(u"hd"));
  return jg.SaveTempFile(target.u16string());
}

// Undoes what a row may have set: permissions, the simulated full disk.
void CleanUp(const fs::path& dir) {
  platform::SimulateWriteFailure(-1);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (!fs::is_symlink(fs::symlink_status(e.path())))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

struct TargetRow {
  const char* name;
  std::function<void(const fs::path& dir)> setUp;
  const char* target;  // under the scratch folder
  bool saved;
  TWriteFailure why;
  const char* note;  // LastSaveFailureNote after a failure
  Listing after;
  // The simulated full disk is a hook of this program's copy of the save layer, which the C
  // interface's library does not share.
  bool viaCAbi = true;
};

void RunTargetRows(const std::vector<TargetRow>& rows) {
  for (const Door door : {Door::Cpp, Door::Streamed, Door::CAbi}) {
    for (const TargetRow& r : rows) {
      if (door == Door::CAbi && !r.viaCAbi) continue;
      SCOPED_TRACE(std::string(r.name) + " through " + Name(door));
      tztest::ScratchDir dir;
      r.setUp(dir.path());
      const bool saved = SaveThrough(door, dir.path() / r.target);
      const TWriteFailure why = platform::LastWriteFailure();
      const std::string note = platform::LastSaveFailureNote();
      CleanUp(dir.path());
      EXPECT_EQ(saved, r.saved);
      if (!r.saved && door != Door::CAbi) {
        EXPECT_EQ(static_cast<int>(why), static_cast<int>(r.why));
        EXPECT_EQ(note, r.note);
      }
      EXPECT_EQ(Describe(dir.path()), r.after);
    }
  }
}

void FullDisk(const fs::path&) { platform::SimulateWriteFailure(0); }

// What every platform shares: files, folders, missing folders, a full disk.
TEST(SaveTargets, OnlyAFileThatMayBeWrittenIsReplacedOrRemoved) {
  const std::vector<TargetRow> rows = {
      {"a file", [](const fs::path& d) { tztest::WriteBytes(d / "t", "host"); }, "t", true,
       TWriteFailure::None, "", {"t=hd\r\n"}},
      {"no file yet", [](const fs::path&) {}, "t", true, TWriteFailure::None, "", {"t=hd\r\n"}},
      {"a read-only file",
       [](const fs::path& d) {
         tztest::WriteBytes(d / "t", "host");
         fs::permissions(d / "t", fs::perms::owner_read | fs::perms::group_read);
       },
       "t", false, TWriteFailure::NoAccess, "read-only, left as it was", {"t=host"}},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "t"); }, "t", false,
       TWriteFailure::NoAccess, "a folder, left as it was", {"t/"}},
      {"a missing folder", [](const fs::path&) {}, "no/t", false, TWriteFailure::NoFolder,
       "its folder does not exist; no file was made", {}},
      {"a full disk over a file",
       [](const fs::path& d) {
         tztest::WriteBytes(d / "t", "host");
         FullDisk(d);
       },
       "t", false, TWriteFailure::DiskFull, "removed", {}, false},
      {"a full disk, no file yet", FullDisk, "t", false, TWriteFailure::DiskFull,
       "no file was made", {}, false},
  };
  RunTargetRows(rows);
}

#ifndef _WIN32
// Root may write and delete anything here, which is why the save itself must refuse.
TEST(SaveTargets, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "a device node needs root";
  const char* const kNotAFile = "not a regular file (a device, a FIFO or a socket); left as it was";
  const char* const kLink = "a symbolic link, which a save does not follow; left as it was";
  const std::vector<TargetRow> rows = {
      {"a device node",
       [](const fs::path& d) { ASSERT_EQ(::mknod((d / "t").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
       "t", false, TWriteFailure::NotAFile, kNotAFile, {"t|char 1,3"}},
      {"a FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "t").c_str(), 0666), 0); }, "t",
       false, TWriteFailure::NotAFile, kNotAFile, {"t|fifo"}},
      {"a link to a file",
       [](const fs::path& d) {
         tztest::WriteBytes(d / "real", "host");
         fs::create_symlink("real", d / "t");
       },
       "t", false, TWriteFailure::NotAFile, kLink, {"real=host", "t->real"}},
      {"a link to nothing", [](const fs::path& d) { fs::create_symlink("gone", d / "t"); }, "t",
       false, TWriteFailure::NotAFile, kLink, {"t->gone"}},
      {"a link to a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         fs::create_symlink("real", d / "t");
       },
       "t", false, TWriteFailure::NotAFile, kLink, {"real/", "t->real"}},
      {"a file that nobody may write, saved by root",
       [](const fs::path& d) {
         tztest::WriteBytes(d / "t", "host");
         fs::permissions(d / "t", fs::perms::none);
       },
       "t", false, TWriteFailure::NoAccess, "read-only, left as it was", {"t=host"}},
  };
  RunTargetRows(rows);
}

// A missing temporary folder is a missing folder, told as such, not a lack of memory.
TEST(TemporaryFile, AMissingTemporaryFolderIsNoFolder) {
  tztest::ScratchDir dir;
  const char* was = std::getenv("TMPDIR");
  const std::string saved = was ? was : "";
  struct Row {
    const char* name;
    fs::path tmpdir;
    bool made;
    TWriteFailure why;
  };
  tztest::WriteBytes(dir.path() / "file", "x");
  const Row rows[] = {
      {"a folder", dir.path(), true, TWriteFailure::None},
      {"a missing folder", dir.path() / "gone", false, TWriteFailure::NoFolder},
      {"a file", dir.path() / "file", false, TWriteFailure::NoFolder},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ::setenv("TMPDIR", r.tmpdir.c_str(), 1);
    std::u16string made = u"before";
    const bool ok = platform::WriteTemporaryFile("host\r\n", made);
    EXPECT_EQ(ok, r.made);
    EXPECT_EQ(static_cast<int>(platform::LastWriteFailure()), static_cast<int>(r.why));
    if (ok) {
      EXPECT_EQ(fs::path(made).parent_path(), dir.path());
      EXPECT_EQ(tztest::ReadBytes(made), "host\r\n");
      EXPECT_TRUE(platform::RemoveFile(made));
    } else {
      EXPECT_EQ(made, u"");
    }
  }
  if (was) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(Describe(dir.path()), Listing{"file=x"});
}
#endif

// A file that nobody may replace or delete, root included (chattr +i, made by the test's
// fixture before the run): every door fails, says it left the file, and leaves it.
TEST(SaveTargets, AFileNobodyMayReplaceIsLeftAsItWas) {
#ifdef _WIN32
  // The narrow environment is in the ANSI code page, which cannot hold every folder name.
  const wchar_t* held = _wgetenv(L"TZ_IMMUTABLE_FILE");
  if (!held || !*held) GTEST_SKIP() << "no immutable file given (TZ_IMMUTABLE_FILE)";
  const fs::path target(held);
#else
  const char* held = std::getenv("TZ_IMMUTABLE_FILE");
  if (!held || !*held) GTEST_SKIP() << "no immutable file given (TZ_IMMUTABLE_FILE)";
  const fs::path target = tztest::Utf8Path(held);
#endif
  for (const Door door : {Door::Cpp, Door::Streamed, Door::CAbi}) {
    SCOPED_TRACE(Name(door));
    EXPECT_FALSE(SaveThrough(door, target));
    if (door != Door::CAbi) {
      EXPECT_EQ(static_cast<int>(platform::LastWriteFailure()), static_cast<int>(TWriteFailure::NoAccess));
      // Read-only where the system says so beforehand, a plain file where only the move fails.
      const std::string note = platform::LastSaveFailureNote();
      EXPECT_TRUE(note == "read-only, left as it was" || note == "left as it was") << note;
    }
    EXPECT_EQ(Describe(target.parent_path()), Listing{"held.txt=host"});
  }
}

// Runs `body` with `dir` as the working folder.
void InFolder(const fs::path& dir, const std::function<void()>& body) {
  const fs::path was = fs::current_path();
  fs::current_path(dir);
  body();
  fs::current_path(was);
}

// StreamTempFile(a) then SaveTempFile(the same file named otherwise) commits the stream;
// another file fails, and the streamed file stays as it was.
TEST(SaveTargets, TheStreamedFileUnderAnotherNameIsTheSameFile) {
  tztest::ScratchDir dir;
  fs::create_directory(dir.path() / "sub");
  const fs::path a = dir.path() / "sub" / "a.txt";
  struct Row {
    const char* name;
    fs::path alias;  // relative ones are taken in `dir`
    bool same;
  };
  std::vector<Row> rows = {
      {"the very name", a, true},
      {"./sub/a.txt", fs::path(".") / "sub" / "a.txt", true},
      {"sub/./a.txt", fs::path("sub") / "." / "a.txt", true},
      {"a detour through ..", dir.path() / "sub" / ".." / "sub" / "a.txt", true},
      {"another name beside it", dir.path() / "sub" / "b.txt", false},
      {"the name in another folder", dir.path() / "a.txt", false},
#ifdef _WIN32
      {"another letter case", dir.path() / "SUB" / "A.TXT", true},
      {"forward slashes", fs::path(a.u16string()).generic_u16string(), true},
#else
      {"another letter case", dir.path() / "SUB" / "A.TXT", false},
#endif
  };
#ifndef _WIN32
  fs::create_directory_symlink("sub", dir.path() / "linked");
  rows.push_back({"through a linked folder", dir.path() / "linked" / "a.txt", true});
#endif
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    tztest::WriteBytes(a, "host");
    std::error_code ec;
    fs::remove(dir.path() / "sub" / "b.txt", ec);
    TJGdata jg;
    jg.MojiCode = false;
    ASSERT_TRUE(jg.StreamTempFile(a.u16string()));
    jg.SendMem(std::u16string(u"hd"));
    bool saved = false;
    InFolder(dir.path(), [&] { saved = jg.SaveTempFile(r.alias.u16string()); });
    EXPECT_EQ(saved, r.same);
    EXPECT_EQ(tztest::ReadBytes(a), r.same ? "hd\r\n" : "host");
    // The stream never leaves its temporary file behind.
    EXPECT_EQ(Describe(dir.path() / "sub"), Listing{r.same ? "a.txt=hd\r\n" : "a.txt=host"});
  }
}

}  // namespace
