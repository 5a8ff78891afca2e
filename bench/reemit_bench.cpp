// Re-emission of a whole model: 100,000 entities of which 60,000 are the segments of
// 20,000 polylines, scattered through the index. Reports milliseconds per call of
// S_EntAllp and S_EntAll, S_EntAllp at smaller sizes to show that it grows linearly, and
// the plain quadratic walk once for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "ReEmitReference.h"
#include <tz37/exchange/ZarGaibu.h>

namespace {

// Times three ways of sending the same stored model. BuildModel fills a TJGdata through its A_
// methods, Run resets the sending state untimed before each pass and then times the one call that
// Op selects, and the registrations at the end fix the sizes. These eight -1 arguments equal those
// given to S_EntAllp and S_EntAll, so all three get the same request.
constexpr std::array<int32_t, 8> kStored = {-1, -1, -1, -1, -1, -1, -1, -1};

// Three segments per polyline; the rest circles, texts, points, solids and dimensions.
std::unique_ptr<TJGdata> BuildModel(int32_t entities, int32_t polylines) {
  auto jg = std::make_unique<TJGdata>();
  jg->WidF = true;
  // The fixed seed gives repeated runs of one build the same scatter, so their timings compare.
  std::mt19937 rng(37);
  const int32_t segments = polylines * 3;
  std::vector<int32_t> crv(static_cast<size_t>(segments));
  // Numbers start at 1 and come in threes: k = 0, 1, 2 give 1, and k = 3 gives 2.
  for (int32_t k = 0; k < segments; ++k) crv[static_cast<size_t>(k)] = k / 3 + 1;
  std::shuffle(crv.begin(), crv.end(), rng);
  int32_t lines = 0;
  for (int32_t i = 0; i < entities; ++i) {
    const double x = (i % 997) * 1.25, y = (i % 991) * 0.5;
    jg->A_LGrp((i >> 10) & 15);
    jg->A_Col(1 + (i >> 4) % 9, 0);
    // Three of every five entities are lines until the quota is used up, which also keeps the
    // index into crv in range. The second test forces lines once the remaining places are just
    // enough for the remaining segments.
    const bool line = lines < segments && (i % 5 < 3 || entities - i <= segments - lines);
    if (line) {
      jg->A_Line(x, y, x + 10, y + 5);
      // The last line is the one just added, because its ends always differ: A_Line leaves out a
      // line of length 0.
      jg->EntLine[static_cast<size_t>(jg->EntLineN) - 1].CrvNo = crv[static_cast<size_t>(lines++)];
      continue;
    }
    switch (i % 5) {
      case 3:
        jg->A_Circle(x, y, 2.5);
        break;
      default:
        // With lines on remainders 0 to 2, only i % 5 == 4 gets here: 4 is a text, 9 a point, 14 a
        // solid, 19 a dimension.
        switch (i % 4) {
          case 0:
            jg->A_Text(0, x, y, 1, 0, u"線色変更 123");
            break;
          case 1:
            jg->A_Ten(x, y);
            break;
          case 2:
            jg->A_Solid4(x, y, x + 5, y, x + 5, y + 5, x, y + 5);
            break;
          default:
            jg->A_Dim(x, y, x + 30, y + 40, x, y, 0.6, 0.8, u"");
            break;
        }
    }
  }
  return jg;
}

enum Op { kEntAllp, kEntAll, kReference };

void Run(benchmark::State& state, Op op) {
  const auto jg =
      BuildModel(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    jg->StopZarGaibu();
    jg->S_Init();
    state.ResumeTiming();
    switch (op) {
      case kEntAllp:
        jg->S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
        break;
      case kEntAll:
        jg->S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
        break;
      case kReference:
        tztest::ReferenceEntAllp(*jg, kStored);
        break;
    }
    lines = jg->t_MemN;
  }
  state.counters["entities"] = static_cast<double>(jg->EntN);
  state.counters["lines_sent"] = static_cast<double>(lines);
}

void BM_EntAllp(benchmark::State& state) { Run(state, kEntAllp); }
void BM_EntAll(benchmark::State& state) { Run(state, kEntAll); }
void BM_EntAllpPlainWalk(benchmark::State& state) { Run(state, kReference); }

BENCHMARK(BM_EntAllp)
    ->ArgNames({"entities", "polylines"})
    ->Args({100000, 20000})
    ->Args({50000, 10000})
    ->Args({10000, 2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntAll)
    ->ArgNames({"entities", "polylines"})
    ->Args({100000, 20000})
    ->Unit(benchmark::kMillisecond);
// Ten times the entities means about a hundred times the quadratic work, hence a single iteration.
BENCHMARK(BM_EntAllpPlainWalk)
    ->ArgNames({"entities", "polylines"})
    ->Args({10000, 2000})
    ->Args({100000, 20000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
