// Field access through the C interface, as a binding reads and writes it: a colour swap
// (read att.Col of every entity, set it on a fifth) by name, by id and by column.
#include <tz37/tz37.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A model of n lines, built once per size.
tz37_model* Lines(int32_t n) {
  tz37_model* m = tz37_model_new();
  for (int32_t i = 0; i < n; ++i) {
    const double v[4] = {0, static_cast<double>(i), 10, static_cast<double>(i)};
    tz37_add(m, 1, v, 4, nullptr, nullptr, nullptr);
  }
  return m;
}

void ByName(benchmark::State& state) {
  tz37_model* m = Lines(static_cast<int32_t>(state.range(0)));
  const int32_t n = tz37_entity_count(m);
  for (auto _ : state) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t c = 0;
      tz37_get_integer(m, i, "att.Col", &c);
      if (i % 5 == 0) tz37_set_integer(m, i, "att.Col", c == 2 ? 3 : 2);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  tz37_model_free(m);
}

void ById(benchmark::State& state) {
  tz37_model* m = Lines(static_cast<int32_t>(state.range(0)));
  const int32_t n = tz37_entity_count(m);
  for (auto _ : state) {
    const int32_t id = tz37_field_id(1, "att.Col");
    for (int32_t i = 0; i < n; ++i) {
      int32_t c = 0;
      tz37_get_integer_id(m, i, id, &c);
      if (i % 5 == 0) tz37_set_integer_id(m, i, id, c == 2 ? 3 : 2);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  tz37_model_free(m);
}

void ByColumn(benchmark::State& state) {
  tz37_model* m = Lines(static_cast<int32_t>(state.range(0)));
  const size_t n = static_cast<size_t>(tz37_entity_count(m));
  std::vector<int32_t> col(n);
  std::vector<unsigned char> which(n);
  for (size_t i = 0; i < n; i += 5) which[i] = 1;
  for (auto _ : state) {
    tz37_get_integers(m, "att.Col", col.data(), nullptr, n);
    for (size_t i = 0; i < n; i += 5) col[i] = col[i] == 2 ? 3 : 2;
    tz37_set_integers(m, "att.Col", col.data(), which.data(), n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  tz37_model_free(m);
}

BENCHMARK(ByName)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ById)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ByColumn)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
