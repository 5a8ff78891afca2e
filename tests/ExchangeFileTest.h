#pragma once
// A scratch folder with the exchange file's name in it, for the tests that save answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestUtil.h"

namespace tztest {

class ExchangeFileTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::u16string target = dir.file("ZAR_TEMP.TXT");
  std::filesystem::path targetPath = dir.path() / "ZAR_TEMP.TXT";

  // What the folder holds, temporary files included.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

}  // namespace tztest
