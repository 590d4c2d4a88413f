// The Ba Zi chart of one birth (2024-05-15 10:30 at UTC+8, longitude 116.4)
// from a calendar of the form a chart returns: the engine entry alone, and
// with its JSON text.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/chinese/bazi.hpp"

namespace pv {
namespace {

// Builds the calendar by hand: nine solar terms from lichun at 315 degrees to mangzhong at 75,
// bracketing the birth, and a single lunar month dated 2024-05-08, a week before it. The first
// value, 3.6, is passed as it stands.
ChineseCalendar calendar() {
  const struct {
    const char* name;
    std::uint16_t longitude;
    const char* utc;
  } terms[] = {{"lichun", 315, "2024-02-04T08:27:07+00:00"},
               {"yushui", 330, "2024-02-19T04:13:12+00:00"},
               {"jingzhe", 345, "2024-03-05T02:22:45+00:00"},
               {"chunfen", 0, "2024-03-20T03:06:25+00:00"},
               {"qingming", 15, "2024-04-04T07:02:17+00:00"},
               {"guyu", 30, "2024-04-19T13:59:47+00:00"},
               {"lixia", 45, "2024-05-05T00:10:05+00:00"},
               {"xiaoman", 60, "2024-05-20T12:59:31+00:00"},
               {"mangzhong", 75, "2024-06-05T04:09:54+00:00"}};
  ChineseCalendar c{3.6, {}, {LunarMonth{2024, 4, false, "2024-05-08", 29}}};
  for (const auto& t : terms)
    c.solar_terms.push_back({t.name, t.longitude, t.longitude % 30 == 15, t.utc});
  return c;
}

// Microseconds since the Unix epoch, 1715740200 s times 10^6; 10:30 at UTC+8 is 02:30 UTC.
constexpr Moment kBirth = 1715740200000000;  // 2024-05-15T02:30:00Z

// Sex, a year and a date set; argument 1 of both benchmarks uses these, argument 0 the defaults,
// so the two rows give the cost with and without them.
BaziOptions full_options() {
  BaziOptions o;
  o.sex = "female";
  o.year = 2030;
  o.date = "2030-06-01";
  return o;
}

void BM_ComputeBazi(benchmark::State& state) {
  const ChineseCalendar c = calendar();
  const BaziOptions o = state.range(0) ? full_options() : BaziOptions{};
  // 480.0 is the UTC+8 offset in minutes (8 x 60); 116.4 is the birth longitude.
  for (auto _ : state) benchmark::DoNotOptimize(compute_bazi(c, kBirth, 116.4, 480.0, o));
}
BENCHMARK(BM_ComputeBazi)->Arg(0)->Arg(1)->ArgName("luck_annual_flow");

void BM_BaziWithJson(benchmark::State& state) {
  const ChineseCalendar c = calendar();
  const BaziOptions o = state.range(0) ? full_options() : BaziOptions{};
  std::string out;
  for (auto _ : state) {
    // Reusing one string, cleared each time, keeps the timing on computing and writing rather than
    // on building a new string.
    out.clear();
    JsonWriter w(out);
    // The chart is computed inside the loop, so subtracting BM_ComputeBazi leaves the cost of the
    // JSON text.
    bazi_chart_to_json(w, *compute_bazi(c, kBirth, 116.4, 480.0, o));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BaziWithJson)->Arg(0)->Arg(1)->ArgName("luck_annual_flow");

}  // namespace
}  // namespace pv
