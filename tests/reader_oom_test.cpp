// Running out of memory in the middle of a read: OpenTempFile throws nothing, reports
// false and leaves a model whose index and lists agree, whichever allocation failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "TestUtil.h"
#include <tz37/exchange/ZarGaibu.h>
#include "fuzz/ReaderCheck.h"

namespace {
// Allocations that still succeed; from then on every one fails, as when memory is gone.
// Negative: no limit.
long g_allocationsLeft = -1;
}  // namespace

void* operator new(std::size_t n) {
  if (g_allocationsLeft == 0) throw std::bad_alloc();
  if (g_allocationsLeft > 0) --g_allocationsLeft;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Crosses the 1000-entry steps of the index and of the line list, with strings too long
// to live inside their string objects.
std::string Drawing() {
  std::string s = "\xEF\xBB\xBF" "lgn長い長い長い画層グループ名\r\ncn$ＭＳ ゴシック体の名前\r\n";
  for (int i = 0; i < 2100; ++i) {
    s += std::to_string(i) + " 0 " + std::to_string(i) + " 1\r\n";
    if (i % 300 == 0) {
      s += "ch 0 0 1 0 \"長いテキストです。長いテキスト\r\nmsg\r\n0 0 1 0\r\n"
           "cs 0 0 1 0 \"寸法の長いテキストです\r\nBL 0 0 \"長いブロック名です\r\n"
           "ci 0 0 1\r\nsl 0 0 1 0 1 1\r\n";
    }
  }
  return s;
}

TEST(ReaderOutOfMemory, EveryFailingAllocationLeavesAConsistentModel) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", Drawing());
  const std::u16string path = dir.file("ZAR_TEMP.TXT");

  long total = 0;
  int32_t fullCount = 0;
  {
    TJGdata jg;
    const long budget = 1'000'000'000;
    g_allocationsLeft = budget;
    ASSERT_TRUE(jg.OpenTempFile(path));
    total = budget - g_allocationsLeft;
    g_allocationsLeft = -1;
    fullCount = jg.EntN;
    ASSERT_GT(fullCount, 2000);
  }
  ASSERT_GT(total, 10);
  for (long k = 0; k <= total; ++k) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(k));
    TJGdata jg;
    g_allocationsLeft = k;
    const bool read = jg.OpenTempFile(path);
    g_allocationsLeft = -1;
    EXPECT_EQ(read, k == total);
    EXPECT_EQ(tztest::CheckReadModel(jg), "");
    EXPECT_LE(jg.EntN, fullCount);
  }
}

}  // namespace
