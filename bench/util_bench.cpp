// Number conversions on the command writer's and the reader's hot paths.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <tz37/util/MyFunc.h>

using namespace tz37;

namespace {

void BM_ToFloat(benchmark::State& state, std::u16string text) {
  for (auto _ : state) {
    std::u16string_view view = text;
    benchmark::DoNotOptimize(view);
    benchmark::DoNotOptimize(ToFloat(view));
  }
}
BENCHMARK_CAPTURE(BM_ToFloat, coordinate, std::u16string(u"123.456"));
BENCHMARK_CAPTURE(BM_ToFloat, negative_half, std::u16string(u"-0.5"));
BENCHMARK_CAPTURE(BM_ToFloat, exponent, std::u16string(u"1e-5"));
BENCHMARK_CAPTURE(BM_ToFloat, full_precision, std::u16string(u"0.333333333333333"));

// Coordinates with few decimals, as drawings mostly hold.
const std::vector<double> kCoordinates = {123.456, -0.5, 1500, 2.25, 10.125, -845.2, 0.001, 42};
// Full-precision values such as computed intersections.
const std::vector<double> kFullPrecision = {1.0 / 3, 2.0 / 3, 3.141592653589793, -1234.5678901234567,
                                            0.1 + 0.2, 1e-7 / 3, 98765.43210987654, 2.718281828459045};

void BM_FloatStr(benchmark::State& state, const std::vector<double>* values) {
  std::size_t i = 0;
  for (auto _ : state) {
    std::u16string s = FloatStr((*values)[i++ & 7]);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK_CAPTURE(BM_FloatStr, coordinates, &kCoordinates);
BENCHMARK_CAPTURE(BM_FloatStr, full_precision, &kFullPrecision);

// The writer's way: one line grows in place, so no allocation once it has capacity.
void BM_AppendFloatStr(benchmark::State& state, const std::vector<double>* values) {
  std::u16string line;
  line.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    line.clear();
    AppendFloatStr(line, (*values)[i++ & 7]);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK_CAPTURE(BM_AppendFloatStr, coordinates, &kCoordinates);
BENCHMARK_CAPTURE(BM_AppendFloatStr, full_precision, &kFullPrecision);

// A tie-looking value that needs the exact expansion: the slow path's cost.
const std::vector<double> kSeemingTies = {0.005627323547467325, 123456789012344.5, 1000000000000005.0,
                                          2.384185791015625e-07, 0.005627323547467325, 123456789012344.5,
                                          1000000000000005.0, 2.384185791015625e-07};
BENCHMARK_CAPTURE(BM_AppendFloatStr, seeming_ties, &kSeemingTies);

void BM_AppendIntStr(benchmark::State& state) {
  std::u16string line;
  line.reserve(256);
  int32_t v = 0;
  for (auto _ : state) {
    line.clear();
    AppendIntStr(line, v);
    v = v * 7 + 12345;
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_AppendIntStr);

}  // namespace
