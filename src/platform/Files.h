#pragma once
// Files named by UTF-16 paths. Wide-character API on Windows, UTF-8 paths on POSIX.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A regular file (not a folder) exists; a link counts when it leads to one.
bool IsRegularFile(const std::u16string& path);
// Deletes a file; false on any failure (also for an empty name). Never throws.
bool RemoveFile(const std::u16string& path);
// Reads the whole file; false when it cannot be opened or read (a folder included).
bool ReadWholeFile(const std::u16string& path, std::string& bytes);
// A file read from its start to its end a piece at a time, for a reader that need not hold
// the whole file: opened as ReadWholeFile opens it, so that other programs may still
// write, rename or delete it meanwhile.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();
  // False when the file cannot be opened for reading (a folder included).
  bool Open(const std::u16string& path);
  // Reads up to `size` bytes into `to`: the number read, 0 at the end, -1 on a failure.
  long long Read(char* to, size_t size);

 private:
  void Close();
  intptr_t handle_ = -1;
};
// Writes the bytes to a temporary file in the same folder and moves it over `path`
// only when complete, so a reader never sees a half-written file. On failure the
// temporary file is removed and `path` is left as it was; false is returned. Only a File
// (SaveTargetKind) or a missing one is replaced: anything else fails at once, untouched.
// While another program has `path` or the temporary file open, the move is tried again
// for up to kInUseWait before the save fails as InUse.
bool WriteFileAtomic(const std::u16string& path, std::string_view bytes);
// The same, with the bytes made a piece at a time: `next` replaces the contents of its
// argument with the next piece and returns false once there is none left. Each piece is
// written before the next is made, so the whole file is never held in memory; the file
// still appears under `path` only when complete. An exception from `next` is a failure.
bool WriteFileAtomic(const std::u16string& path, const std::function<bool(std::string&)>& next);
// A file saved as WriteFileAtomic saves one, its bytes handed over by the caller while it
// works: Begin makes the temporary file beside `path` (false, with LastWriteFailure, when it
// cannot), Write appends to it, Commit moves it over `path` with the same wait and the same
// outcomes. A failed Write is remembered: later writes are dropped and Commit fails as the
// write did. Destroyed or aborted before a Commit, it removes its temporary file and leaves
// `path` as it was; a process killed meanwhile leaves one that RemoveLeftoverTemporaries
// knows. The temporary file stays locked throughout, so no clean-up takes it.
class AtomicFile {
 public:
  AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
  bool Begin(const std::u16string& path);
  // False when it failed now or before, or when no file is begun.
  bool Write(std::string_view bytes);
  // Empties the file and forgets a failed write; false when it cannot be emptied.
  bool Restart();
  // Ends the save: true once the file is in place as `path`; false on a failure, then the
  // temporary file is gone and `path` as it was. False also when no file is begun.
  bool Commit();
  // Ends the save without it.
  void Abort();
  bool IsOpen() const { return impl_ != nullptr; }
  // The path the file is begun for.
  const std::u16string& Path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
// Removes what saves of `path` that were cut short (the process killed, the power gone) left
// beside it: the temporary files that WriteFileAtomic names after `path`, and nothing else,
// never a folder or a link, nor one that a running save is still writing (it holds its
// temporary file locked until the file has its final name). Returns how many it removed.
int RemoveLeftoverTemporaries(const std::u16string& path);
// The running executable's full path.
std::u16string ExecutablePath();

// Why the last WriteFileAtomic of this thread failed, as far as the system's error says;
// None after one that succeeded. NotAFile: the name is taken by something that is no regular
// file (a device, a FIFO, a socket, a symbolic link); a folder in the way, a read-only file
// and one that may not be replaced are NoAccess. NoFolder: the folder is not there.
enum class TWriteFailure { None, NoAccess, DiskFull, InUse, Other, NotAFile, NoFolder };
TWriteFailure LastWriteFailure();

// What stands under a name that a save is to replace. A save replaces only a File; it
// leaves everything else as it is. Links are never followed at the last step: replacing
// what a link leads to would write outside the folder that the caller named (another
// folder, another owner, another volume, where the save's temporary file may not be
// allowed), and deleting it after a failure would remove a file that the caller never
// named. A link in the folders before the last step is followed as usual.
enum class TSaveTarget {
  Missing,       // nothing of that name; the folder is there
  NoFolder,      // the folder that the name is in is not there (or is no folder)
  File,          // a regular file that this process may replace
  ReadOnlyFile,  // a regular file that this process may not write (read-only, protected)
  Folder,
  Link,          // a symbolic link (a junction on Windows), whatever it leads to
  Special,       // a device, a FIFO, a socket
};
TSaveTarget SaveTargetKind(const std::u16string& path);

// Whether two names lead to the same place for a save: the same folder (compared by its
// identity, so "./a", an absolute name or a name through a linked folder all match) and
// the same name in it (on Windows in any letter case, and a short 8.3 name matches the long
// one when the file exists).
bool SameSaveTarget(const std::u16string& a, const std::u16string& b);

// What a failed save left under its name.
enum class TTargetFate {
  NotThere,      // there was no file and none was made
  LeftAsItWas,   // the file or whatever was there stays unchanged
  Removed,       // the file that the save was to replace is deleted
};
// After a failed save of `path`: deletes a regular file of that name, so that no stale
// content is read as the answer, but only when the save had the right to replace it (a
// File); a read-only file, a folder, a link, a device stay. Never throws.
TTargetFate RemoveAfterFailedSave(const std::u16string& path);
// For a message about this thread's last RemoveAfterFailedSave: what was there and what
// became of it, in plain English, such as "removed", "left as it was", "a folder, left as
// it was" or "its folder does not exist; no file was made".
std::string LastSaveFailureNote();

// How long a save waits for another program to let go of its file.
inline constexpr std::chrono::milliseconds kInUseWait{2000};

// Anything of that name is there: a file, a folder or something else.
bool PathExists(const std::u16string& path);

// Test hook: makes the next writes fail as a full disk would, after `okBytes` bytes.
// A negative value switches the simulation off.
void SimulateWriteFailure(long long okBytes);

// Test hook: until `span` has passed from this call, every try at moving a save into place
// as `path` fails as it does while another program has the file open (`why` InUse), or as
// when it may not be replaced (any other `why`). A zero span or None switches it off.
void SimulateReplaceFailure(const std::u16string& path, TWriteFailure why,
                            std::chrono::milliseconds span);

// Test hook: POSIX file locks fail as on a file system without them (NFS without a lock
// daemon, some shared folders). No effect on Windows.
void SimulateNoFileLocks(bool on);

}  // namespace platform
