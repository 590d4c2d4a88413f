// The Zi Wei Dou Shu chart of one birth (2000-08-16 12:00 at UTC+8,
// longitude 116.4) from a calendar of the form a chart returns: the engine
// entry alone, and with its JSON text; without options, and with a sex and
// the horoscope of a date.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/chinese/zi_wei.hpp"

namespace pv {
namespace {

ChineseCalendar calendar() {
  return ChineseCalendar{0.0,
                         {{"lichun", 315, true, "2000-02-04T12:40:24+00:00"},
                          {"liqiu", 135, true, "2000-08-07T05:02:59+00:00"},
                          {"bailu", 165, true, "2000-09-07T07:59:10+00:00"}},
                         {LunarMonth{2000, 7, false, "2000-07-31", 29}}};
}

constexpr Moment kBirth = 966398400000000;  // 2000-08-16T04:00:00Z

ZiWeiOptions options(bool full) {
  ZiWeiOptions o;
  if (full) {
    o.sex = "male";
    o.date = "2030-06-01";
  }
  return o;
}

void BM_ComputeZiWei(benchmark::State& state) {
  const ChineseCalendar c = calendar();
  const ZiWeiOptions o = options(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(compute_zi_wei(c, kBirth, 116.4, 480.0, o));
}
BENCHMARK(BM_ComputeZiWei)->Arg(0)->Arg(1)->ArgName("sex_and_date");

void BM_ZiWeiWithJson(benchmark::State& state) {
  const ChineseCalendar c = calendar();
  const ZiWeiOptions o = options(state.range(0) != 0);
  std::string out;
  for (auto _ : state) {
    out.clear();
    JsonWriter w(out);
    zi_wei_chart_to_json(w, *compute_zi_wei(c, kBirth, 116.4, 480.0, o));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ZiWeiWithJson)->Arg(0)->Arg(1)->ArgName("sex_and_date");

}  // namespace
}  // namespace pv
