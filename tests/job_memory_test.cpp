// The heap that the whole job takes (the dialog headless on a generated drawing of 100,000
// entities: read, pick "SXF-3", OK, write), held under ceilings: the peak of the bytes live
// at once and the number of allocations, as this program's global operator new sees them.
// The library allocates through operator new alone (no malloc of its own), and with the
// progress clock standing still both figures are the same on every run, but for a few bytes
// of the scratch folder's name: the room above today's figures is for other compilers and
// standard libraries, not for noise.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "HostDrawing.h"
#include "TestUtil.h"
#include "app/Unit1.h"
#include "platform/Encoding.h"
#include "platform/Forms.h"
#include "platform/FormsTesting.h"

namespace {

// About 1.2 times the figures of today's job, which this test prints:
//   ctest --preset native -R job_memory_test -V
// measured for UTF-8 11,816,036 bytes at the peak and 11,449 allocations, for code page
// 932 12,339,476 bytes and 11,406 allocations (g++ 12, libstdc++). When the job needs less, measure
// again the same way and lower them.
constexpr size_t kUtf8PeakBytesCeiling = 14'200'000;
constexpr size_t kUtf8AllocationsCeiling = 13'700;
constexpr size_t kAnsiPeakBytesCeiling = 14'800'000;
constexpr size_t kAnsiAllocationsCeiling = 13'700;

constexpr int kEntities = 100'000;

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
std::atomic<size_t> g_allocations{0};

// Every block carries its requested size in front of it, in room that keeps the block
// aligned: an unsized delete has nothing else to tell how much is freed.
size_t HeaderFor(size_t align) {
  return align > alignof(std::max_align_t) ? align : alignof(std::max_align_t);
}

void* Allocate(size_t n, size_t align) noexcept {
  const size_t header = HeaderFor(align);
  void* base = align > alignof(std::max_align_t)
                   ? std::aligned_alloc(align, (header + n + align - 1) / align * align)
                   : std::malloc(header + n);
  if (!base) return nullptr;
  *static_cast<size_t*>(base) = n;
  const size_t live = g_live.fetch_add(n, std::memory_order_relaxed) + n;
  size_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return static_cast<char*>(base) + header;
}

void* AllocateOrThrow(size_t n, size_t align) {
  if (void* p = Allocate(n, align)) return p;
  throw std::bad_alloc();
}

void Release(void* p, size_t align) noexcept {
  if (!p) return;
  void* base = static_cast<char*>(p) - HeaderFor(align);
  g_live.fetch_sub(*static_cast<size_t*>(base), std::memory_order_relaxed);
  std::free(base);
}

}  // namespace

void* operator new(std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<size_t>(a));
}
void operator delete(void* p) noexcept { Release(p, 0); }
void operator delete[](void* p) noexcept { Release(p, 0); }
void operator delete(void* p, std::size_t) noexcept { Release(p, 0); }
void operator delete[](void* p, std::size_t) noexcept { Release(p, 0); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, 0); }
void operator delete(void* p, std::align_val_t a) noexcept { Release(p, static_cast<size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept {
  Release(p, static_cast<size_t>(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
  Release(p, static_cast<size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
  Release(p, static_cast<size_t>(a));
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Release(p, static_cast<size_t>(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Release(p, static_cast<size_t>(a));
}

namespace {

namespace hl = platform::headless;

TEST(JobMemory, PeakHeapAndAllocationsStayUnderTheirCeilings) {
  struct Case {
    const char* encoding;
    bool utf8;
    size_t peakCeiling, allocationsCeiling;
  };
  const Case cases[] = {{"UTF-8", true, kUtf8PeakBytesCeiling, kUtf8AllocationsCeiling},
                        {"code page 932", false, kAnsiPeakBytesCeiling, kAnsiAllocationsCeiling}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    tztest::ScratchDir dir;
    const auto exchange = dir.path() / "ZAR_TEMP.TXT";
    size_t inputSize;
    {
      std::string drawing = tzbench::HostDrawing().Make(kEntities);
      if (!c.utf8) {
        std::u16string text;
        platform::DecodeUtf8(std::string_view(drawing).substr(3), text);
        drawing.clear();
        platform::EncodeCp932(text, drawing);
      }
      inputSize = drawing.size();
      tztest::WriteBytes(exchange, drawing);
    }
    hl::Reset();
    hl::SetExeName(dir.file("tz37.exe"));

    // From here on, what the job holds beyond what was live before it.
    const size_t before = g_live.load();
    g_peak.store(before);
    const size_t allocationsBefore = g_allocations.load();
    {
      auto form = std::make_unique<TForm1>();
      Form1 = form.get();
      // A clock that stands still: the repaints, which the headless form logs, are then the
      // same however fast the machine is.
      form->ProgressClock = [] { return std::chrono::steady_clock::time_point{}; };
      form->Show();
      form->ComboBox1.SetItemIndex(12);
      form->Button1.Click();
      Form1 = nullptr;
    }
    hl::Reset();
    const size_t peak = g_peak.load() - before;
    const size_t allocations = g_allocations.load() - allocationsBefore;

    std::printf("whole job on %d entities in %s (%zu bytes): peak heap %zu bytes (ceiling %zu), "
                "%zu allocations (ceiling %zu)\n",
                kEntities, c.encoding, inputSize, peak, c.peakCeiling, allocations,
                c.allocationsCeiling);

    // The job ran and wrote the host's commands in the file's encoding; its model held the
    // file's content.
    const std::string written = tztest::ReadBytes(exchange);
    ASSERT_EQ(written.substr(0, c.utf8 ? 7 : 4), c.utf8 ? "\xEF\xBB\xBFhd\r\n" : "hd\r\n");
    ASSERT_GT(written.size(), inputSize / 2);
    ASSERT_GT(peak, inputSize);

    EXPECT_LE(peak, c.peakCeiling) << "the whole job's peak heap grew: measured " << peak
                                   << " bytes, ceiling " << c.peakCeiling;
    EXPECT_LE(allocations, c.allocationsCeiling)
        << "the whole job allocates more often: measured " << allocations
        << " allocations, ceiling " << c.allocationsCeiling;
  }
}

}  // namespace
