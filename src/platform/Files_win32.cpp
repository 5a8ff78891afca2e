// The file layer on Windows: wide-character names, MoveFileExW over the target, share modes
// for locks.
#include <windows.h>

#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Files.h"
#include "platform/FilesShared.h"

namespace platform {
using namespace files;

static_assert(std::is_same_v<SysError, DWORD>);

namespace {

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

}  // namespace

namespace files {

TWriteFailure ClassifyWriteError(DWORD err) {
  switch (err) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return TWriteFailure::NoAccess;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return TWriteFailure::DiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return TWriteFailure::InUse;
    case ERROR_PATH_NOT_FOUND: return TWriteFailure::NoFolder;
    default: return TWriteFailure::Other;
  }
}

// The system's error for a simulated failure to replace a file.
DWORD ErrorFor(TWriteFailure why) {
  return why == TWriteFailure::InUse ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED;
}

}  // namespace files

namespace {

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

// The folder part of a name, with its separator ("" for a bare name), and the rest.
size_t LastPartAt(const std::wstring& name) {
  const size_t sep = name.find_last_of(L"\\/:");
  return sep == std::wstring::npos ? 0 : sep + 1;
}

// Where a file or folder is: its volume and its number there, which every name of it shares
// (another letter case, a short 8.3 name, a path through a linked folder).
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileId&) const = default;
};
bool IdOf(const std::wstring& name, FileId& id) {
  Handle h(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}
// The folder of a name as a name that opens it: "." for a bare name, "C:." for "C:".
std::wstring FolderName(const std::wstring& name) {
  std::wstring folder = name.substr(0, LastPartAt(name));
  if (folder.empty() || folder.back() == L':') folder += L'.';
  return folder;
}

// What stands under `name` for a save, without following a link at the last step.
TSaveTarget TargetKindOf(const std::wstring& name) {
  // Only the attributes are asked for, which another program's share mode never denies.
  Handle h(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr));
  DWORD attrs = INVALID_FILE_ATTRIBUTES;
  if (h.ok()) {
    // NUL, CON, COM1, a pipe: no file of a disk.
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return TSaveTarget::Special;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(h.get(), &info)) attrs = info.dwFileAttributes;
  } else {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return TSaveTarget::Missing;
    if (err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY) return TSaveTarget::NoFolder;
  }
  if (attrs == INVALID_FILE_ATTRIBUTES) attrs = GetFileAttributesW(name.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return TSaveTarget::Missing;
    if (err == ERROR_PATH_NOT_FOUND) return TSaveTarget::NoFolder;
    return TSaveTarget::ReadOnlyFile;  // something this process may not even look at
  }
  if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Links and junctions are refused; other reparse points (a cloud file's placeholder,
    // a deduplicated file) are files like any other.
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(name.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      if (entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)
        return TSaveTarget::Link;
    }
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return TSaveTarget::Folder;
  // A read-only file may not be overwritten (MoveFileExW would refuse it on Windows, but
  // not under every emulation of it).
  if (attrs & FILE_ATTRIBUTE_READONLY) return TSaveTarget::ReadOnlyFile;
  return TSaveTarget::File;
}

// Notes why a save may not go to a target of this kind; true when it may.
bool MayReplace(TSaveTarget found) {
  switch (found) {
    case TSaveTarget::Missing:
    case TSaveTarget::File: return true;
    case TSaveTarget::NoFolder: return Fail(ERROR_PATH_NOT_FOUND);
    // A folder in the way and a read-only file, as Windows reports both.
    case TSaveTarget::Folder:
    case TSaveTarget::ReadOnlyFile: return Fail(ERROR_ACCESS_DENIED);
    case TSaveTarget::Link:
    case TSaveTarget::Special: break;
  }
  g_lastFailure = TWriteFailure::NotAFile;
  return false;
}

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

}  // namespace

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

TSaveTarget SaveTargetKind(const std::u16string& path) {
  try {
    if (!IsUsableName(path)) return TSaveTarget::Missing;
    return TargetKindOf(Wide(path));
  } catch (const std::exception&) {
    return TSaveTarget::Missing;
  }
}

bool SameSaveTarget(const std::u16string& a, const std::u16string& b) {
  try {
    if (a == b) return true;
    if (!IsUsableName(a) || !IsUsableName(b)) return false;
    const std::wstring na = Wide(a), nb = Wide(b);
    const std::wstring_view la = std::wstring_view(na).substr(LastPartAt(na));
    const std::wstring_view lb = std::wstring_view(nb).substr(LastPartAt(nb));
    if (la.empty() || lb.empty()) return false;
    // The same name in any letter case, as the file system matches names.
    if (CompareStringOrdinal(la.data(), static_cast<int>(la.size()), lb.data(),
                             static_cast<int>(lb.size()), TRUE) != CSTR_EQUAL)
      return false;
    FileId fa, fb;
    return IdOf(FolderName(na), fa) && IdOf(FolderName(nb), fb) && fa == fb;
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
    if (!MayReplace(TargetKindOf(im->target))) return false;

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
  // What is there is looked at once more: a streamed save may have begun long ago.
  const bool allowed = !written || !closed || MayReplace(TargetKindOf(im->target));
  if (written && closed && allowed) {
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
  if (!written || !closed || !allowed || err != ERROR_SUCCESS) {
    DeleteFileW(im->temp.c_str());
    return allowed ? Fail(err) : false;  // a refusal's reason is noted already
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

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() { Abort(); }

const std::u16string& AtomicFile::Path() const {
  static const std::u16string kNone;
  return impl_ ? impl_->path : kNone;
}

}  // namespace platform
