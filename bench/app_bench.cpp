// The dialog's whole job on a large selection, headless: FormShow reading the exchange
// file, OK, the recolouring pass and the rewritten file. Peak memory is the process's
// resident high-water mark over the timed part (Linux VmHWM, reset before each run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "TestUtil.h"
#include "app/Unit1.h"
#include "platform/Forms.h"
#include "platform/FormsTesting.h"

namespace {

namespace hl = platform::headless;

// A mixed selection: polylines of ten segments, circles, arcs, texts, points, marks,
// solids and single lines, moving to another layer every thousand entities.
std::string HostFile(int entities) {
  std::string s = "\xEF\xBB\xBF" "file=C:\\drawings\\bench.zar\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\nlw0\r\n";
  const char* hex = "0123456789ABCDEF";
  int i = 0;
  auto num = [](int v) { return std::to_string(v); };
  while (i < entities) {
    if (i % 1000 == 0) s += std::string("lg") + hex[(i / 1000) % 16] + "\r\nly" + hex[(i / 16000) % 16] + "\r\n";
    const int k = i % 20;
    const std::string x = num(i % 997), y = num(i % 641);
    if (k == 0 && entities - i >= 10) {
      s += "pl\r\n";
      for (int j = 0; j < 10; ++j) s += num(j) + " " + y + " " + num(j + 1) + ".5 " + y + "\r\n";
      s += "#\r\n";
      i += 10;
      continue;
    }
    switch (k % 10) {
      case 0: s += x + " " + y + " " + x + ".25 " + num(i % 641 + 3) + "\r\n"; break;
      case 1: s += "ci " + x + " " + y + " 12.5\r\n"; break;
      case 2: s += "ci " + x + " " + y + " 7 0 90 1 0\r\n"; break;
      case 3: s += "ch " + x + " " + y + " 1 0 \"寸法 " + num(i) + "\r\n"; break;
      case 4: s += "pt " + x + " " + y + "\r\n"; break;
      case 5: s += "pt " + x + " " + y + " 1 45 3\r\n"; break;
      case 6: s += "sl " + x + " " + y + " " + x + ".5 " + y + " " + x + " " + y + ".5\r\n"; break;
      case 7: s += "z1\r\nci " + x + " " + y + " 3\r\n"; break;
      case 8: s += "lc" + num(1 + i % 9) + "\r\n" + x + " " + y + " 0 0\r\n"; break;
      default: s += x + ".5 " + y + " " + x + " 0\r\n"; break;
    }
    ++i;
  }
  return s;
}

struct Fixture {
  tztest::ScratchDir dir;
  std::string host;
};

Fixture& FixtureFor(int entities) {
  static std::map<int, std::unique_ptr<Fixture>> made;
  auto& f = made[entities];
  if (!f) {
    f = std::make_unique<Fixture>();
    f->host = HostFile(entities);
  }
  return *f;
}

long ProcStatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_OkPass(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  Fixture& fx = FixtureFor(entities);
  const auto exchange = fx.dir.path() / "ZAR_TEMP.TXT";
  hl::Reset();
  hl::SetExeName(fx.dir.file("tz37.exe"));
  long peakKiB = 0, baseKiB = 0;
  std::uintmax_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tztest::WriteBytes(exchange, fx.host);
    hl::ClearRepaints();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    ResetPeakRss();
    // Freed memory stays with the process, so only the first run starts from a clean base.
    if (baseKiB == 0) baseKiB = ProcStatusKiB("VmRSS:");
    state.ResumeTiming();

    form->Show();
    form->ComboBox1.SetItemIndex(12);
    form->Button1.Click();

    state.PauseTiming();
    peakKiB = std::max(peakKiB, ProcStatusKiB("VmHWM:"));
    written = std::filesystem::file_size(exchange);
    form.reset();
    state.ResumeTiming();
  }
  state.counters["entities"] = entities;
  state.counters["host_MB"] = static_cast<double>(fx.host.size()) / 1e6;
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
  state.counters["rss_base_MiB"] = static_cast<double>(baseKiB) / 1024.0;
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(BM_OkPass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// One run only: run each alone (--benchmark_filter) for the memory of a fresh process.
BENCHMARK(BM_OkPass)
    ->Name("BM_OkPassOnce")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
