// The JSON text every result crosses the module boundary as.
#include <benchmark/benchmark.h>

#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"

namespace {

// The output string is reused across iterations and cleared before each call; x moves by 1e-9 a
// pass, so each call formats a slightly different value.
void BM_AppendShortest(benchmark::State& state) {
  std::string out;
  double x = 123.456789012345;
  for (auto _ : state) {
    out.clear();
    pv::append_shortest(out, x);
    benchmark::DoNotOptimize(out.data());
    x += 1e-9;
  }
}
BENCHMARK(BM_AppendShortest);

// Rounds to six decimals, with the same 1e-9 step keeping each call's input different.
void BM_RoundToDecimals(benchmark::State& state) {
  double x = 123.456789012345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pv::round_to_decimals(x, 6));
    x += 1e-9;
  }
}
BENCHMARK(BM_RoundToDecimals);

// An object shaped like orb settings, with nested objects, integers, decimals and a string; the
// text is built once, so only read_json is timed.
void BM_ReadOrbSettingsLikeObject(benchmark::State& state) {
  const std::string text =
      R"({"method": "moiety", "aspect_orbs": {"conjunction": 8.0, "opposition": 8, "trine": 7.5},)"
      R"( "planet_orbs": {"Sun": 15, "Moon": 12, "Mercury": 7}, "fixed_star_orb": 1.0})";
  for (auto _ : state) benchmark::DoNotOptimize(pv::read_json(text));
}
BENCHMARK(BM_ReadOrbSettingsLikeObject);

}  // namespace
