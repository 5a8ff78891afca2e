#pragma once
// A folder of this fuzzing process for the files of its inputs, removed when it exits.
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tzfuzz {

struct ProcessFolder {
  std::filesystem::path dir;
  explicit ProcessFolder(const std::string& prefix)
      : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~ProcessFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace tzfuzz
