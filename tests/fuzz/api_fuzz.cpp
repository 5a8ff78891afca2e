// Arbitrary bytes as a sequence of calls of the library's public interface: the builder,
// the attribute and entity commands, the stream, the files and the re-emission, in any
// order and with any arguments. A broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/ApiCalls.h"
#include "fuzz/ProcessFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tzfuzz::ProcessFolder scratch("tz37-api-fuzz-");
  const std::string fault =
      tzfuzz::RunCalls(std::string_view(reinterpret_cast<const char*>(data), size), scratch.dir);
  if (!fault.empty()) {
    std::fprintf(stderr, "api_fuzz: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
