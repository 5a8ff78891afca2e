/*
 * Finds the temporary folder, draws names until one is unused, and leaves the writing itself to
 * WriteFileAtomic.
 */
#include "platform/TempFile.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/Files.h"
#include "platform/FilesShared.h"

namespace platform {

bool WriteTemporaryFile(std::string_view bytes, std::u16string& path) {
  path.clear();
  try {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      files::g_lastFailure = TWriteFailure::NoFolder;
      return false;
    }
    static std::atomic<unsigned> serial{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // The counter lives on between calls, so two calls in one process that draw the same random
      // numbers still try different names.
      const unsigned long long r = (static_cast<unsigned long long>(rd()) << 32) ^ rd() ^ serial++;
      const std::u16string name = (folder / ("tz37-" + std::to_string(r) + ".zar")).u16string();
      if (PathExists(name)) continue;
      if (!WriteFileAtomic(name, bytes)) return false;
      // Set only once the write has succeeded: on every failing path the caller finds the name
      // empty, as it was cleared at the start.
      path = name;
      return true;
    }
    files::g_lastFailure = TWriteFailure::Other;
    return false;
  } catch (const std::exception&) {
    // No random source, or memory gone while making a name.
    files::g_lastFailure = TWriteFailure::Other;
    return false;
  }
}

}  // namespace platform
