// Inputs of the public-interface fuzz target, run again by every build through the same
// call decoder without the fuzzer: the inputs that once found a fault, and the seeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestUtil.h"
#include "fuzz/ApiCalls.h"

namespace {

namespace fs = std::filesystem;

int ReplayFolder(const fs::path& folder) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    tztest::ScratchDir dir;
    EXPECT_EQ(tzfuzz::RunCalls(tztest::ReadBytes(entry.path()), dir.path()), "");
  }
  return files;
}

TEST(ApiReplay, FuzzFindingsStayFixed) {
  EXPECT_GT(ReplayFolder(tztest::Utf8Path(TZ_TEST_DATA "/api/fuzz")), 0);
}

TEST(ApiReplay, SeedsKeepEveryPromise) { EXPECT_GT(ReplayFolder(tztest::Utf8Path(TZ_API_SEEDS)), 0); }

}  // namespace
