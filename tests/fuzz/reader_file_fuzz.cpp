// Arbitrary bytes as the exchange file itself, read with OpenTempFile.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ReaderCheck.h"
#include "exchange/ZarGaibu.h"

namespace {

// A folder of this process for the file, removed when the fuzzer exits.
struct FileFolder {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tz37-reader-fuzz-" + std::to_string(::getpid()));
  FileFolder() { std::filesystem::create_directories(dir); }
  ~FileFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const std::filesystem::path& FilePath() {
  static const FileFolder folder;
  static const std::filesystem::path p = folder.dir / "ZAR_TEMP.TXT";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream f(FilePath(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TJGdata jg;
  if (!jg.OpenTempFile(FilePath().u16string())) {
    std::fprintf(stderr, "reader_file_fuzz: a readable file was not read\n");
    std::abort();
  }
  const bool utf8 = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  if (jg.MojiCode != utf8) std::abort();
  const std::string fault = tztest::CheckReadModel(jg);
  if (!fault.empty()) {
    std::fprintf(stderr, "reader_file_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
