// The command writer at scale: a million mixed entities with changing attributes, then
// the exchange file written from them. Reports nanoseconds per entity for the send
// phase, the save phase and both together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <time.h>

#include "TestUtil.h"
#include <tz37/exchange/ZarGaibu.h>

namespace {

constexpr int kEntities = 1000000;

// Process CPU time: on a shared machine wall time also counts other programs' turns.
double CpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Sends entity i of a fixed mixture; attributes change every few entities, as in a
// drawing whose selection spans several layers and colours.
void SendEntity(TJGdata& jg, int i, double x, double y) {
  jg.S_LGrp((i >> 9) & 15);
  jg.S_Lay((i >> 6) & 15);
  jg.S_Ltp(1 + ((i >> 4) & 3), 0);
  jg.S_Wid(i & 1);
  jg.S_Attr(i % 7 == 0 ? 1 : 0);
  switch (i % 12) {
    case 0:
    case 1:
      jg.S_Col(1 + (i >> 3) % 9, 0);
      jg.S_Line(x, y, x + 12.5, y + 7.25);
      break;
    case 2:
      jg.S_Col(10 + (i >> 3) % 256, 1);
      jg.S_PLineReset();
      jg.S_PLineSet(x, y, x + 10, y);
      jg.S_PLineSet(x + 10, y, x + 10, y + 10);
      jg.S_PLineSet(x + 10, y + 10, x, y + 10.125);
      jg.S_PLine();
      break;
    case 3:
      jg.S_Col(3, 0);
      jg.S_Circle(x, y, 3.75);
      break;
    case 4:
      jg.S_Col(4, 0);
      jg.S_Arc(x, y, 5.5, 30, 120.25, 1, 0);
      break;
    case 5:
      jg.S_Mjs(i % 3 == 0 ? 0 : 2, 2.5, 2.5, 0, 1, 0);
      jg.S_Mbs(i % 5);
      jg.S_Font(i % 2 == 0 ? u"ＭＳ ゴシック" : u"ＭＳ 明朝");
      jg.S_Col(2, 0);
      jg.S_Text(i % 10, x, y, 1, 0, u"線色変更テスト 123");
      break;
    case 6:
      jg.S_PCol(5, 0);
      jg.S_Ten(x, y);
      break;
    case 7:
      jg.S_PCol(6, 0);
      jg.S_Mark(x, y, 1.5, 45, 3);
      break;
    case 8:
      jg.S_SColRGB(i & 255, 128, 64);
      jg.S_Solid4(x, y, x + 5, y, x + 5, y + 5, x, y + 5.5);
      break;
    case 9:
      jg.S_SCol(i & 0xFFFF);
      jg.S_SolidC(x, y, 4, 1, 0, 0, 270, 0);
      break;
    case 10:
      jg.S_Col(7, 0);
      jg.S_Mjs(0, 3.5, 3.5, 0.5, 2, 0);
      jg.S_Dim(x, y, x + 30, y + 40, x + 15, y + 22, 0.6, 0.8, i % 2 == 0 ? u"" : u"寸法 50");
      break;
    default:
      jg.S_SCol(0x00FF00);
      jg.S_SolidO(x, y, 6, 1, 0, 0, 360, 2.5);
      break;
  }
}

void BM_WriterMillionEntities(benchmark::State& state) {
  const bool utf8 = state.range(0) != 0;
  const bool fullDigits = state.range(1) != 0;
  // Drawing-like coordinates are what the host writes: millimetres with up to three
  // decimals, a quarter of them whole, one in sixteen carrying 15 significant digits.
  // Full-digit coordinates (17 significant digits, never in a host's file) are the
  // formatter's worst case.
  std::mt19937 rng(37);
  std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
  auto next = [&](size_t k) {
    const double v = coord(rng);
    if (fullDigits) return v;
    if (k % 4 == 0) return std::round(v);
    if (k % 16 == 1) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.15g", v / 3);
      return std::strtod(buf, nullptr);
    }
    return std::round(v * 1000) / 1000;
  };
  std::vector<double> xs(4096), ys(4096);
  for (size_t k = 0; k < xs.size(); ++k) {
    xs[k] = next(k);
    ys[k] = next(k + 1);
  }
  tztest::ScratchDir dir;
  const std::u16string target = dir.file("ZAR_TEMP.TXT");

  double sendNs = 0, saveNs = 0, sendCpu = 0, saveCpu = 0;
  int64_t lines = 0, bytes = 0;
  for (auto _ : state) {
    TJGdata jg;
    jg.MojiCode = utf8;
    jg.WidF = true;
    jg.S_Init();
    const double c0 = CpuNs();
    const auto t0 = std::chrono::steady_clock::now();
    jg.SendMem(std::u16string(u"hd"));
    for (int i = 0; i < kEntities; ++i) SendEntity(jg, i, xs[i & 4095], ys[i & 4095]);
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = CpuNs();
    const bool ok = jg.SaveTempFile(target);
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = CpuNs();
    if (!ok) state.SkipWithError("SaveTempFile failed");
    sendNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    saveNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    sendCpu += c1 - c0;
    saveCpu += c2 - c1;
    lines = jg.t_MemN;
    bytes = static_cast<int64_t>(std::filesystem::file_size(dir.path() / "ZAR_TEMP.TXT"));
  }
  const double n = static_cast<double>(state.iterations()) * kEntities;
  state.counters["send_ns_per_entity"] = sendNs / n;
  state.counters["save_ns_per_entity"] = saveNs / n;
  state.counters["total_ns_per_entity"] = (sendNs + saveNs) / n;
  state.counters["send_cpu_ns_per_entity"] = sendCpu / n;
  state.counters["save_cpu_ns_per_entity"] = saveCpu / n;
  state.counters["total_cpu_ns_per_entity"] = (sendCpu + saveCpu) / n;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriterMillionEntities)
    ->ArgNames({"utf8", "full_digits"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
