// Arbitrary bytes as the exchange file itself, read with OpenTempFile.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProcessFolder.h"
#include "ReaderCheck.h"
#include <tz37/exchange/ZarGaibu.h>

namespace {

// Both statics are built on the first call and reused for later inputs, so one process keeps one
// path. The folder is declared first because p is made from it.
const std::filesystem::path& FilePath() {
  static const tzfuzz::ProcessFolder folder("tz37-reader-fuzz-");
  static const std::filesystem::path p = folder.dir / "ZAR_TEMP.TXT";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // Truncation drops the tail of a longer earlier input. The inner block closes the stream,
    // which flushes the bytes before OpenTempFile reads them.
    std::ofstream f(FilePath(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TJGdata jg;
  if (!jg.OpenTempFile(FilePath().u16string())) {
    std::fprintf(stderr, "reader_file_fuzz: a readable file was not read\n");
    std::abort();
  }
  // The size test comes first so that short input is not indexed.
  const bool utf8 = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  if (jg.MojiCode != utf8) std::abort();
  const std::string fault = tztest::CheckReadModel(jg);
  if (!fault.empty()) {
    std::fprintf(stderr, "reader_file_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
