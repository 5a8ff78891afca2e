// The file layer's common part: the saves' test hooks and outcomes, and what both platforms'
// saves do alike. The system calls are in Files_win32.cpp and Files_posix.cpp.
#include "platform/Files.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <string>
#include <string_view>

#include "platform/FilesShared.h"

namespace platform {
namespace files {

std::atomic<unsigned long long> g_tempCounter{0};
thread_local TWriteFailure g_lastFailure = TWriteFailure::None;
std::atomic<bool> g_noLocks{false};

namespace {

// Bytes that WriteFileAtomic may still write before it fails as a full disk; -1: off.
std::atomic<long long> g_writeLimit{-1};

// What SimulateReplaceFailure asked for; set and read by the saving thread.
struct SimulatedReplace {
  std::u16string path;
  TWriteFailure why = TWriteFailure::None;
  Clock::time_point until;
} g_simulatedReplace;

// What this thread's last failed save found and left.
thread_local TSaveTarget g_failedTarget = TSaveTarget::Missing;
thread_local TTargetFate g_failedFate = TTargetFate::NotThere;

}  // namespace

TWriteFailure SimulatedReplaceFailure(const std::u16string& path) {
  const SimulatedReplace& s = g_simulatedReplace;
  return s.why != TWriteFailure::None && s.path == path && Clock::now() < s.until
             ? s.why
             : TWriteFailure::None;
}

bool IsUsableName(const std::u16string& path) {
  if (path.empty()) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

bool AllowedWrite(size_t want, long long written, size_t& allowed) {
  const long long limit = g_writeLimit.load();
  allowed = want;
  if (limit < 0) return true;
  if (written >= limit) return false;
  const unsigned long long room = static_cast<unsigned long long>(limit - written);
  if (room < want) allowed = static_cast<size_t>(room);
  return true;
}

void NoteFailedSave(TSaveTarget found, TTargetFate fate) {
  g_failedTarget = found;
  g_failedFate = fate;
}

}  // namespace files

using namespace files;

bool WriteFileAtomic(const std::u16string& path, std::string_view bytes) {
  AtomicFile file;
  return file.Begin(path) && (file.Write(bytes), file.Commit());
}

bool WriteFileAtomic(const std::u16string& path, const std::function<bool(std::string&)>& next) {
  AtomicFile file;
  if (!file.Begin(path)) return false;
  try {
    std::string piece;
    while (next(piece))
      if (!file.Write(piece)) break;
  } catch (const std::exception&) {
    file.Abort();
    g_lastFailure = TWriteFailure::Other;
    return false;
  }
  return file.Commit();
}

void SimulateWriteFailure(long long okBytes) { g_writeLimit.store(okBytes < 0 ? -1 : okBytes); }

void SimulateReplaceFailure(const std::u16string& path, TWriteFailure why,
                            std::chrono::milliseconds span) {
  g_simulatedReplace = {path, span > span.zero() ? why : TWriteFailure::None, Clock::now() + span};
}

// Windows locks by share mode, which every file system has: only the POSIX half reads it.
void SimulateNoFileLocks(bool on) { g_noLocks.store(on); }

TWriteFailure LastWriteFailure() { return g_lastFailure; }

TTargetFate RemoveAfterFailedSave(const std::u16string& path) {
  TSaveTarget found = TSaveTarget::Missing;
  TTargetFate fate = TTargetFate::NotThere;
  try {
    found = SaveTargetKind(path);
    // Removed only when it is gone: Wine's DeleteFileW reports success on a file that the
    // system then keeps (an immutable one).
    if (found == TSaveTarget::File)
      fate = RemoveFile(path) && SaveTargetKind(path) == TSaveTarget::Missing
                 ? TTargetFate::Removed
                 : TTargetFate::LeftAsItWas;
    else if (found != TSaveTarget::Missing && found != TSaveTarget::NoFolder)
      fate = TTargetFate::LeftAsItWas;
  } catch (const std::exception&) {
    fate = TTargetFate::LeftAsItWas;
  }
  NoteFailedSave(found, fate);
  return fate;
}

std::string LastSaveFailureNote() {
  switch (g_failedTarget) {
    case TSaveTarget::Missing: return "no file was made";
    case TSaveTarget::NoFolder: return "its folder does not exist; no file was made";
    case TSaveTarget::File:
      return g_failedFate == TTargetFate::Removed ? "removed" : "left as it was";
    case TSaveTarget::ReadOnlyFile: return "read-only, left as it was";
    case TSaveTarget::Folder: return "a folder, left as it was";
    case TSaveTarget::Link: return "a symbolic link, which a save does not follow; left as it was";
    case TSaveTarget::Special:
      return "not a regular file (a device, a FIFO or a socket); left as it was";
  }
  return "left as it was";
}

}  // namespace platform
