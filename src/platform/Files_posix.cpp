// The file layer on POSIX: UTF-8 names, rename over the target, flock on the temporary file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/FilesShared.h"

namespace platform {
using namespace files;

namespace files {

TWriteFailure ClassifyWriteError(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return TWriteFailure::NoAccess;
    case ENOSPC:
    case EDQUOT: return TWriteFailure::DiskFull;
    case ETXTBSY:
    case EBUSY: return TWriteFailure::InUse;
    case ENOENT:
    case ENOTDIR: return TWriteFailure::NoFolder;
    default: return TWriteFailure::Other;
  }
}

// The system's error for a simulated failure to replace a file.
int ErrorFor(TWriteFailure why) { return why == TWriteFailure::InUse ? EBUSY : EACCES; }

}  // namespace files

namespace {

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

// The folder a name is in, as a name of its own, and the last part of the name.
std::string FolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
}
std::string_view LastPart(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string_view(file) : std::string_view(file).substr(slash + 1);
}

// Makes the rename itself durable; a failure here no longer endangers the data.
void SyncFolderOf(const std::string& file) {
  const int fd = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// What stands under `name` for a save, without following a link at the last step; `st`
// describes it when something is there.
TSaveTarget TargetKindOf(const std::string& name, struct stat& st) {
  if (::lstat(name.c_str(), &st) != 0) {
    if (errno == ENOTDIR) return TSaveTarget::NoFolder;
    struct stat folder;
    if (errno == ENOENT)
      return ::stat(FolderOf(name).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)
                 ? TSaveTarget::Missing
                 : TSaveTarget::NoFolder;
    // Something may be there that this process may not even look at.
    return TSaveTarget::ReadOnlyFile;
  }
  if (S_ISLNK(st.st_mode)) return TSaveTarget::Link;
  if (S_ISDIR(st.st_mode)) return TSaveTarget::Folder;
  if (!S_ISREG(st.st_mode)) return TSaveTarget::Special;
  // Root may write any file, and a rename replaces a file whatever its permissions: a file
  // that nobody may write, or that this process may not (an immutable file, another
  // user's), stays as a read-only file on Windows does.
  if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
    return TSaveTarget::ReadOnlyFile;
  return TSaveTarget::File;
}

// Notes why a save may not go to a target of this kind; true when it may.
bool MayReplace(TSaveTarget found) {
  switch (found) {
    case TSaveTarget::Missing:
    case TSaveTarget::File: return true;
    case TSaveTarget::NoFolder: return Fail(ENOENT);
    // Both fail as access denied, as on Windows.
    case TSaveTarget::Folder:
    case TSaveTarget::ReadOnlyFile: return Fail(EACCES);
    case TSaveTarget::Link:
    case TSaveTarget::Special: break;
  }
  g_lastFailure = TWriteFailure::NotAFile;
  return false;
}

}  // namespace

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

TSaveTarget SaveTargetKind(const std::u16string& path) {
  try {
    std::string name;
    if (!NativeName(path, name)) return TSaveTarget::Missing;
    struct stat st;
    return TargetKindOf(name, st);
  } catch (const std::exception&) {
    return TSaveTarget::Missing;
  }
}

bool SameSaveTarget(const std::u16string& a, const std::u16string& b) {
  try {
    if (a == b) return true;
    std::string na, nb;
    if (!NativeName(a, na) || !NativeName(b, nb)) return false;
    if (LastPart(na).empty() || LastPart(na) != LastPart(nb)) return false;
    // The folders by identity: "a", "./a", an absolute name, one through a linked folder.
    struct stat fa, fb;
    return ::stat(FolderOf(na).c_str(), &fa) == 0 && ::stat(FolderOf(nb).c_str(), &fb) == 0 &&
           fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino;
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
    const TSaveTarget found = TargetKindOf(target, st);
    if (!MayReplace(found)) return false;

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
    if (found == TSaveTarget::File) ::fchmod(fd, st.st_mode & 07777);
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
  // What is there is looked at once more: a streamed save may have begun long ago.
  struct stat st;
  const bool allowed = !written || MayReplace(TargetKindOf(im->target, st));
  if (written && allowed)
    err = MoveWhileInUse(im->path, [&] {
      return ::rename(im->temp.c_str(), im->target.c_str()) == 0 ? 0 : errno;
    });
  const bool moved = written && allowed && err == 0;
  if (!moved) ::unlink(im->temp.c_str());
  ::close(im->fd);  // after fsync nothing is left for the close to report
  if (!allowed) return false;  // why is noted already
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

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() { Abort(); }

const std::u16string& AtomicFile::Path() const {
  static const std::u16string kNone;
  return impl_ ? impl_->path : kNone;
}

}  // namespace platform
