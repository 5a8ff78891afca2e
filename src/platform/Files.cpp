#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Encoding.h"
#endif

namespace platform {
namespace {

// Bytes that WriteFileAtomic may still write before it fails as a full disk; -1: off.
std::atomic<long long> g_writeLimit{-1};
// Makes the temporary names of one process distinct.
std::atomic<unsigned long long> g_tempCounter{0};
// Why this thread's last atomic write failed.
thread_local TWriteFailure g_lastFailure = TWriteFailure::None;

using Clock = std::chrono::steady_clock;

// What SimulateReplaceFailure asked for; set and read by the saving thread.
struct SimulatedReplace {
  std::u16string path;
  TWriteFailure why = TWriteFailure::None;
  Clock::time_point until;
} g_simulatedReplace;

TWriteFailure SimulatedReplaceFailure(const std::u16string& path) {
  const SimulatedReplace& s = g_simulatedReplace;
  return s.why != TWriteFailure::None && s.path == path && Clock::now() < s.until
             ? s.why
             : TWriteFailure::None;
}

// The pauses between tries at moving a save over a file that another program has open.
// Virus scanners, the search indexer and cloud-sync clients open a file that was just
// written for a few to a few hundred milliseconds; another tool reading the exchange file
// takes about as long. The first pauses are short, so that such a look costs the save
// little; they double up to a quarter of a second, so that a longer one is seen to end
// soon without trying all the time; after kInUseWait the user, who pressed OK and is
// waiting, is told. Tries fall at 0, 10, 30, 70, 150, 310 ms, then every 250 ms, the last
// at 2 s.
class InUseWait {
 public:
  // Sleeps until the next try; false once the time is up.
  bool Pause() {
    const Clock::time_point end = start_ + kInUseWait;
    const Clock::time_point now = Clock::now();
    if (now >= end) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause_, end - now));
    pause_ = std::min(pause_ * 2, kLongestPause);
    return true;
  }

 private:
  static constexpr std::chrono::milliseconds kLongestPause{250};
  const Clock::time_point start_ = Clock::now();
  std::chrono::milliseconds pause_{10};
};

// Only whole characters name a file: an empty name, a NUL inside or a lone surrogate
// names nothing (a lone surrogate would otherwise become U+FFFD and hit another file).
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

// How many of `want` bytes the next write may take under the simulated full disk;
// returns false when the disk is "full" already.
bool AllowedWrite(size_t want, long long written, size_t& allowed) {
  const long long limit = g_writeLimit.load();
  allowed = want;
  if (limit < 0) return true;
  if (written >= limit) return false;
  const unsigned long long room = static_cast<unsigned long long>(limit - written);
  if (room < want) allowed = static_cast<size_t>(room);
  return true;
}

// A temporary file is named after its target: the target's name, kTempTag, the writing
// process's number, "-" and a counter of that process. The clean-up recognises exactly that.
constexpr char kTempTag[] = ".tmp";

// Whether `rest`, what follows the target's name, is a temporary file's ending.
template <class Ch>
bool IsTemporaryEnding(std::basic_string_view<Ch> rest) {
  for (const char* t = kTempTag; *t; ++t) {
    if (rest.empty() || rest.front() != static_cast<Ch>(*t)) return false;
    rest.remove_prefix(1);
  }
  // 1 to 20 decimal digits (a 64-bit number), then `stop`, or the end when `stop` is 0.
  const auto number = [&rest](Ch stop) {
    size_t n = 0;
    while (n < rest.size() && n <= 20 && rest[n] >= Ch('0') && rest[n] <= Ch('9')) ++n;
    if (n == 0 || n > 20) return false;
    rest.remove_prefix(n);
    if (stop == Ch(0)) return rest.empty();
    if (rest.empty() || rest.front() != stop) return false;
    rest.remove_prefix(1);
    return true;
  };
  return number(Ch('-')) && number(Ch(0));
}

#ifdef _WIN32

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

using NativeFile = HANDLE;

TWriteFailure ClassifyWriteError(DWORD err) {
  switch (err) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return TWriteFailure::NoAccess;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return TWriteFailure::DiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return TWriteFailure::InUse;
    default: return TWriteFailure::Other;
  }
}

// Notes why a write failed; returns false for the caller to return.
bool Fail(DWORD err) {
  g_lastFailure = ClassifyWriteError(err);
  return false;
}

// The system's error for a simulated failure to replace a file.
DWORD ErrorFor(TWriteFailure why) {
  return why == TWriteFailure::InUse ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED;
}

// Replacing a file that another program holds open fails as access denied, even when that
// program lets others delete it; opening it without sharing tells that apart from a file or
// folder that may not be written.
DWORD ReplaceError(const std::wstring& target, DWORD err) {
  if (err != ERROR_ACCESS_DENIED) return err;
  HANDLE h = CreateFileW(target.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return err;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : err;
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (!ok()) return true;
    const bool closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }

 private:
  HANDLE h_;
};

// `written` counts the bytes of the file so far, for the simulated full disk.
bool WriteAll(HANDLE h, std::string_view bytes, long long& written) {
  while (!bytes.empty()) {
    size_t allowed;
    if (!AllowedWrite(bytes.size(), written, allowed)) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    const DWORD chunk = static_cast<DWORD>(allowed < (1u << 30) ? allowed : (1u << 30));
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
    written += done;
  }
  return true;
}

#else

using NativeFile = int;

TWriteFailure ClassifyWriteError(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return TWriteFailure::NoAccess;
    case ENOSPC:
    case EDQUOT: return TWriteFailure::DiskFull;
    case ETXTBSY:
    case EBUSY: return TWriteFailure::InUse;
    default: return TWriteFailure::Other;
  }
}

// Notes why a write failed; returns false for the caller to return.
bool Fail(int err) {
  g_lastFailure = ClassifyWriteError(err);
  return false;
}

// The system's error for a simulated failure to replace a file.
int ErrorFor(TWriteFailure why) { return why == TWriteFailure::InUse ? EBUSY : EACCES; }

bool NativeName(const std::u16string& path, std::string& out) {
  if (!IsUsableName(path)) return false;
  out.clear();
  EncodeUtf8(path, out);
  return true;
}

// `written` counts the bytes of the file so far, for the simulated full disk.
bool WriteAll(int fd, std::string_view bytes, long long& written) {
  while (!bytes.empty()) {
    size_t allowed;
    if (!AllowedWrite(bytes.size(), written, allowed)) {
      errno = ENOSPC;
      return false;
    }
    const size_t chunk = allowed < (1u << 30) ? allowed : (1u << 30);
    const ssize_t done = ::write(fd, bytes.data(), chunk);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (done == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(done));
    written += done;
  }
  return true;
}

// Makes the rename itself durable; a failure here no longer endangers the data.
void SyncFolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Same file: the name still leads to the open file, not to another or to nothing.
bool SameFile(int fd, const std::string& name) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::atomic<bool> g_noLocks{false};

// flock, or the failure of a file system that has no locks (the test hook).
int TryLock(int fd) {
  if (g_noLocks.load()) {
    errno = ENOLCK;
    return -1;
  }
  return ::flock(fd, LOCK_EX | LOCK_NB);
}

// Locks a new temporary file for the time of the save. A clean-up in another process may
// have taken the name between its creation and the lock; then it is no longer ours. Where
// the file system has no locks the save goes on unlocked: a clean-up cannot lock there
// either, so it never takes the file.
bool LockAsOurs(int fd, const std::string& temp) {
  if (TryLock(fd) != 0 && errno == EWOULDBLOCK) return false;
  return SameFile(fd, temp);
}

// Removes a temporary file that no save holds locked any more; a folder, a link, a device
// or a file that a running save is writing stays.
bool RemoveAbandoned(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       TryLock(fd) == 0 && SameFile(fd, name) &&
                       ::unlink(name.c_str()) == 0;
  ::close(fd);
  return removed;
}

#endif

// Tries `move` (the system's error, 0 once done) again while the file is in use, with the
// pauses of InUseWait; the last try's error. The Escape key is not read meanwhile: what is
// saved is complete, and giving up would only lose it.
template <class Move>
auto MoveWhileInUse(const std::u16string& path, const Move& move) {
  InUseWait wait;
  for (;;) {
    const TWriteFailure simulated = SimulatedReplaceFailure(path);
    const auto err = simulated != TWriteFailure::None ? ErrorFor(simulated) : move();
    if (err == 0 || ClassifyWriteError(err) != TWriteFailure::InUse || !wait.Pause()) return err;
  }
}

}  // namespace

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

void SimulateNoFileLocks(bool on) {
#ifndef _WIN32
  g_noLocks.store(on);
#else
  (void)on;  // Windows locks by share mode, which every file system has
#endif
}

TWriteFailure LastWriteFailure() { return g_lastFailure; }

#ifdef _WIN32

bool IsRegularFile(const std::u16string& path) {
  try {
    if (!IsUsableName(path)) return false;
    const std::wstring name = Wide(path);
    const DWORD attrs = GetFileAttributesW(name.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return false;
    if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return !(attrs & FILE_ATTRIBUTE_DIRECTORY);
    // A link: the answer is the target's, found by opening through the link.
    Handle h(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h.get(), &info)) return false;
    return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  } catch (const std::exception&) {
    return false;
  }
}

bool PathExists(const std::u16string& path) {
  try {
    return IsUsableName(path) && GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  } catch (const std::exception&) {
    return false;
  }
}

bool RemoveFile(const std::u16string& path) {
  try {
    if (!IsUsableName(path)) return false;
    return DeleteFileW(Wide(path).c_str()) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// A handle for reading a file that is no folder, which others may still write, rename or
// delete; INVALID_HANDLE_VALUE when there is none.
HANDLE OpenForReading(const std::u16string& path, DWORD flags) {
  if (!IsUsableName(path)) return INVALID_HANDLE_VALUE;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
  return CreateFileW(Wide(path).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

}  // namespace

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  try {
    bytes.clear();
    Handle h(OpenForReading(path, 0));
    if (!h.ok()) return false;
    LARGE_INTEGER size;
    if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0)
      bytes.reserve(static_cast<size_t>(size.QuadPart));
    // Read to the end, not to the size seen at the start: the file may still change.
    // A full buffer is grown only when a small read finds more, since growing copies it.
    for (;;) {
      const size_t old = bytes.size();
      char probe[4096];
      const bool full = bytes.capacity() - old < sizeof probe;
      const size_t room = bytes.capacity() - old;
      const DWORD want = static_cast<DWORD>(full ? sizeof probe : room < (1u << 30) ? room : (1u << 30));
      if (!full) bytes.resize(old + want);
      DWORD got = 0;
      if (!ReadFile(h.get(), full ? probe : bytes.data() + old, want, &got, nullptr)) {
        bytes.clear();
        return false;
      }
      if (full)
        bytes.append(probe, got);
      else
        bytes.resize(old + got);
      if (got == 0) break;
    }
    return true;
  } catch (const std::exception&) {
    bytes.clear();
    return false;
  }
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

bool FileReader::Open(const std::u16string& path) {
  try {
    Close();
    const HANDLE h = OpenForReading(path, FILE_FLAG_SEQUENTIAL_SCAN);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

long long FileReader::Read(char* to, size_t size) {
  if (handle_ == -1) return -1;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, want, &got, nullptr)) return -1;
  return got;
}

struct AtomicFile::Impl {
  std::u16string path;
  std::wstring target, temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  long long written = 0;  // for the simulated full disk
  DWORD err = ERROR_SUCCESS;
  bool failed = false;
};

bool AtomicFile::Begin(const std::u16string& path) {
  Abort();
  g_lastFailure = TWriteFailure::None;
  try {
    if (!IsUsableName(path)) return Fail(ERROR_INVALID_NAME);
    auto im = std::make_unique<Impl>();
    im->path = path;
    im->target = Wide(path);
    const DWORD attrs = GetFileAttributesW(im->target.c_str());
    // A folder is in the way; a read-only file may not be overwritten (MoveFileExW would
    // refuse it on Windows, but not under every emulation of it).
    if (attrs != INVALID_FILE_ATTRIBUTES &&
        (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
      return Fail(ERROR_ACCESS_DENIED);  // as Windows reports both

    HANDLE raw = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
      im->temp = im->target + Wide(kTempTag) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(g_tempCounter.fetch_add(1));
      // Not shared: while it is written, a clean-up's deletion fails.
      raw = CreateFileW(im->temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
      if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
          GetLastError() != ERROR_ALREADY_EXISTS)
        return Fail(GetLastError());
    }
    if (raw == INVALID_HANDLE_VALUE) return Fail(ERROR_FILE_EXISTS);
    im->h = raw;
    impl_ = std::move(im);
    return true;
  } catch (const std::exception&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

bool AtomicFile::Write(std::string_view bytes) {
  if (!impl_ || impl_->failed) return false;
  if (WriteAll(impl_->h, bytes, impl_->written)) return true;
  impl_->failed = true;
  impl_->err = GetLastError();
  return false;
}

bool AtomicFile::Restart() {
  if (!impl_) return false;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(impl_->h, start, nullptr, FILE_BEGIN) || !SetEndOfFile(impl_->h)) {
    impl_->failed = true;
    impl_->err = GetLastError();
    return false;
  }
  impl_->written = 0;
  impl_->failed = false;
  return true;
}

bool AtomicFile::Commit() {
  g_lastFailure = TWriteFailure::None;
  if (!impl_) return Fail(ERROR_INVALID_HANDLE);
  const std::unique_ptr<Impl> im = std::move(impl_);
  Handle h(im->h);
  SetLastError(ERROR_SUCCESS);
  const bool written = !im->failed && FlushFileBuffers(h.get());
  DWORD err = im->failed ? im->err : GetLastError();
  const bool closed = h.Close();
  if (written && !closed) err = GetLastError();
  if (written && closed) {
    // Between tries the file is held again without sharing: neither a clean-up nor a
    // scanner takes it meanwhile.
    Handle hold(INVALID_HANDLE_VALUE);
    err = MoveWhileInUse(im->path, [&]() -> DWORD {
      hold.Close();
      if (MoveFileExW(im->temp.c_str(), im->target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
      const DWORD moveErr = ReplaceError(im->target, GetLastError());
      hold.Reset(CreateFileW(im->temp.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      return moveErr;
    });
  }
  if (!written || !closed || err != ERROR_SUCCESS) {
    DeleteFileW(im->temp.c_str());
    return Fail(err);
  }
  return true;
}

void AtomicFile::Abort() {
  if (!impl_) return;
  CloseHandle(impl_->h);
  DeleteFileW(impl_->temp.c_str());
  impl_.reset();
}

namespace {

// Whether the process named in a temporary file's ending (".tmp<process>-<counter>") runs
// and is the one that made the file, having started before it: a save between closing its
// file and moving it into place no longer holds it open, yet is still running.
bool WriterStillRuns(std::wstring_view ending, const FILETIME& made) {
  unsigned long long pid = 0;
  for (const wchar_t c : ending.substr(strlen(kTempTag), ending.find(L'-') - strlen(kTempTag))) {
    pid = pid * 10 + static_cast<unsigned>(c - L'0');
    if (pid > 0xFFFFFFFFu) return false;  // no process number of Windows
  }
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  FILETIME started, ended, kernel, user;
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
                    GetProcessTimes(process, &started, &ended, &kernel, &user) &&
                    CompareFileTime(&started, &made) <= 0;
  CloseHandle(process);
  return runs;
}

}  // namespace

int RemoveLeftoverTemporaries(const std::u16string& path) {
  try {
    if (!IsUsableName(path)) return 0;
    const std::wstring target = Wide(path);
    const size_t sep = target.find_last_of(L"\\/:");
    const std::wstring folder = sep == std::wstring::npos ? std::wstring() : target.substr(0, sep + 1);
    const std::wstring base = target.substr(folder.size());
    if (base.empty()) return 0;
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((target + Wide(kTempTag) + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      const std::wstring_view name(entry.cFileName);
      // Names differ only in case on Windows: an earlier run may have spelt the target otherwise.
      if (name.size() > base.size() && !(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY |
                                                                  FILE_ATTRIBUTE_REPARSE_POINT)) &&
          CompareStringOrdinal(name.data(), static_cast<int>(base.size()), base.data(),
                               static_cast<int>(base.size()), TRUE) == CSTR_EQUAL &&
          IsTemporaryEnding(name.substr(base.size())) &&
          !WriterStillRuns(name.substr(base.size()), entry.ftCreationTime))
        found.emplace_back(folder + std::wstring(name));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // A running save holds its file open without sharing it: deleting it fails.
    int removed = 0;
    for (const std::wstring& name : found)
      if (DeleteFileW(name.c_str())) ++removed;
    return removed;
  } catch (const std::exception&) {
    return 0;
  }
}

std::u16string ExecutablePath() {
  try {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
      if (got == 0) return std::u16string();
      if (got < buf.size()) return std::u16string(buf.begin(), buf.begin() + got);
      if (buf.size() >= 65536) return std::u16string();
      buf.resize(buf.size() * 2);
    }
  } catch (const std::exception&) {
    return std::u16string();
  }
}

#else

bool IsRegularFile(const std::u16string& path) {
  try {
    std::string name;
    if (!NativeName(path, name)) return false;
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  } catch (const std::exception&) {
    return false;
  }
}

bool PathExists(const std::u16string& path) {
  try {
    std::string name;
    struct stat st;
    return NativeName(path, name) && ::lstat(name.c_str(), &st) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool RemoveFile(const std::u16string& path) {
  try {
    std::string name;
    if (!NativeName(path, name)) return false;
    return ::unlink(name.c_str()) == 0;  // a folder fails with EISDIR
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// A descriptor for reading a file that is no folder, or -1; `st` describes it.
int OpenForReading(const std::u16string& path, struct stat& st) {
  std::string name;
  if (!NativeName(path, name)) return -1;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  try {
    bytes.clear();
    struct stat st;
    const int fd = OpenForReading(path, st);
    if (fd < 0) return false;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    // Read to the end, not to the size seen at the start: the file may still change.
    // A full buffer is grown only when a small read finds more, since growing copies it.
    bool ok = true;
    for (;;) {
      const size_t old = bytes.size();
      char probe[4096];
      const bool full = bytes.capacity() - old < sizeof probe;
      const size_t room = bytes.capacity() - old;
      const size_t want = full ? sizeof probe : room < (1u << 30) ? room : (1u << 30);
      if (!full) bytes.resize(old + want);
      const ssize_t got = ::read(fd, full ? probe : bytes.data() + old, want);
      if (got < 0) {
        bytes.resize(old);
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (full)
        bytes.append(probe, static_cast<size_t>(got));
      else
        bytes.resize(old + static_cast<size_t>(got));
      if (got == 0) break;
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
  } catch (const std::exception&) {
    bytes.clear();
    return false;
  }
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

bool FileReader::Open(const std::u16string& path) {
  try {
    Close();
    struct stat st;
    const int fd = OpenForReading(path, st);
    if (fd < 0) return false;
    handle_ = fd;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

long long FileReader::Read(char* to, size_t size) {
  if (handle_ == -1) return -1;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), to, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

struct AtomicFile::Impl {
  std::u16string path;
  std::string target, temp;
  int fd = -1;
  long long written = 0;  // for the simulated full disk
  int err = 0;
  bool failed = false;
};

bool AtomicFile::Begin(const std::u16string& path) {
  Abort();
  g_lastFailure = TWriteFailure::None;
  try {
    auto im = std::make_unique<Impl>();
    im->path = path;
    if (!NativeName(path, im->target)) return Fail(EINVAL);
    const std::string& target = im->target;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // Both fail as access denied, as on Windows.
    if (exists && S_ISDIR(st.st_mode)) return Fail(EACCES);
    // A file that nobody may write stays, as a read-only file on Windows does.
    if (exists && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return Fail(EACCES);

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      im->temp = target + kTempTag + std::to_string(::getpid()) + "-" +
                 std::to_string(g_tempCounter.fetch_add(1));
      fd = ::open(im->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return Fail(errno);
      if (fd >= 0 && !LockAsOurs(fd, im->temp)) {
        ::close(fd);
        fd = -1;
      }
    }
    if (fd < 0) return Fail(EEXIST);
    // The new file keeps the permissions of the one it replaces.
    if (exists && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    im->fd = fd;
    impl_ = std::move(im);
    return true;
  } catch (const std::exception&) {
    return Fail(ENOMEM);
  }
}

bool AtomicFile::Write(std::string_view bytes) {
  if (!impl_ || impl_->failed) return false;
  errno = 0;
  if (WriteAll(impl_->fd, bytes, impl_->written)) return true;
  impl_->failed = true;
  impl_->err = errno;
  return false;
}

bool AtomicFile::Restart() {
  if (!impl_) return false;
  if (::ftruncate(impl_->fd, 0) != 0 || ::lseek(impl_->fd, 0, SEEK_SET) < 0) {
    impl_->failed = true;
    impl_->err = errno;
    return false;
  }
  impl_->written = 0;
  impl_->failed = false;
  return true;
}

bool AtomicFile::Commit() {
  g_lastFailure = TWriteFailure::None;
  if (!impl_) return Fail(EBADF);
  const std::unique_ptr<Impl> im = std::move(impl_);
  // Renamed while still locked: a clean-up never takes a complete file from a running save.
  errno = 0;
  const bool written = !im->failed && ::fsync(im->fd) == 0;
  int err = im->failed ? im->err : errno;
  if (written)
    err = MoveWhileInUse(im->path, [&] {
      return ::rename(im->temp.c_str(), im->target.c_str()) == 0 ? 0 : errno;
    });
  const bool moved = written && err == 0;
  if (!moved) ::unlink(im->temp.c_str());
  ::close(im->fd);  // after fsync nothing is left for the close to report
  if (!moved) return Fail(err);
  SyncFolderOf(im->target);
  return true;
}

void AtomicFile::Abort() {
  if (!impl_) return;
  ::unlink(impl_->temp.c_str());
  ::close(impl_->fd);
  impl_.reset();
}

int RemoveLeftoverTemporaries(const std::u16string& path) {
  try {
    std::string target;
    if (!NativeName(path, target)) return 0;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(folder.size());
    if (base.empty()) return 0;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name.size() > base.size() && name.substr(0, base.size()) == base &&
          IsTemporaryEnding(name.substr(base.size())))
        found.emplace_back(folder + std::string(name));
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : found)
      if (RemoveAbandoned(name)) ++removed;
    return removed;
  } catch (const std::exception&) {
    return 0;
  }
}

std::u16string ExecutablePath() {
  try {
    std::string buf(256, '\0');
    for (;;) {
      const ssize_t got = ::readlink("/proc/self/exe", buf.data(), buf.size());
      if (got < 0) return std::u16string();
      if (static_cast<size_t>(got) < buf.size()) {
        buf.resize(static_cast<size_t>(got));
        break;
      }
      if (buf.size() >= 65536) return std::u16string();
      buf.resize(buf.size() * 2);
    }
    std::u16string out;
    DecodeUtf8(buf, out);
    return out;
  } catch (const std::exception&) {
    return std::u16string();
  }
}

#endif

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() { Abort(); }

const std::u16string& AtomicFile::Path() const {
  static const std::u16string kNone;
  return impl_ ? impl_->path : kNone;
}

}  // namespace platform
