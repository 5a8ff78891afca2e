#pragma once
// What the Win32 and the POSIX halves of the file layer share: the test hooks, the names of
// temporary files, the wait for a file that another program holds, and why this thread's
// last save failed. Internal to Files*.cpp.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Files.h"

namespace platform::files {

// The system's error number: GetLastError's DWORD on Windows, errno elsewhere.
#ifdef _WIN32
using SysError = unsigned long;
#else
using SysError = int;
#endif

using Clock = std::chrono::steady_clock;

// Makes the temporary names of one process distinct.
extern std::atomic<unsigned long long> g_tempCounter;
// Why this thread's last atomic write failed.
extern thread_local TWriteFailure g_lastFailure;
// POSIX file locks fail as on a file system without them (SimulateNoFileLocks).
extern std::atomic<bool> g_noLocks;

// What SimulateReplaceFailure asked for `path` now; None when nothing.
TWriteFailure SimulatedReplaceFailure(const std::u16string& path);

// How many of `want` bytes the next write may take under the simulated full disk;
// returns false when the disk is "full" already.
bool AllowedWrite(size_t want, long long written, size_t& allowed);

// Only whole characters name a file: an empty name, a NUL inside or a lone surrogate
// names nothing (a lone surrogate would otherwise become U+FFFD and hit another file).
bool IsUsableName(const std::u16string& path);

// Each platform's own: the failure kind of a system error, and the error that a simulated
// failure to replace a file stands for.
TWriteFailure ClassifyWriteError(SysError err);
SysError ErrorFor(TWriteFailure why);

// Notes why a write failed; returns false for the caller to return.
inline bool Fail(SysError err) {
  g_lastFailure = ClassifyWriteError(err);
  return false;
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

// Tries `move` (the system's error, 0 once done) again while the file is in use, with the
// pauses of InUseWait; the last try's error. The Escape key is not read meanwhile: what is
// saved is complete, and giving up would only lose it.
template <class Move>
SysError MoveWhileInUse(const std::u16string& path, const Move& move) {
  InUseWait wait;
  for (;;) {
    const TWriteFailure simulated = SimulatedReplaceFailure(path);
    const SysError err = simulated != TWriteFailure::None ? ErrorFor(simulated) : move();
    if (err == 0 || ClassifyWriteError(err) != TWriteFailure::InUse || !wait.Pause()) return err;
  }
}

// A temporary file is named after its target: the target's name, kTempTag, the writing
// process's number, "-" and a counter of that process. The clean-up recognises exactly that.
inline constexpr char kTempTag[] = ".tmp";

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

// Records what became of the target of a failed save, for LastSaveFailureNote.
void NoteFailedSave(TSaveTarget found, TTargetFate fate);

}  // namespace platform::files
