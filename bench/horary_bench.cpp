// Horary questions on the DE405 excerpt beside the chart of the same
// moments, each call in its own kernel-record scope as the module runs it;
// and the station search alone over the same moments, so that its share of
// a question and its ephemeris queries per question can be read off.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/astronomy/ephemeris/spk.hpp"
#include "engine/horary/horary_chart.hpp"
#include "engine/horary/station.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace {

constexpr std::int64_t kMoments = 240;

// Moments stepping through the excerpt (a little over 15 days apart), each
// asked about a house of 2 to 12 in turn.
pv::ChartRequest request_at(std::int64_t i) {
  pv::ChartRequest request;
  request.moment = 946728000000000 + (i % kMoments) * 1'333'000'000'000;
  request.latitude = 51.5074;
  request.longitude = -0.1278;
  return request;
}
std::uint8_t house_at(std::int64_t i) { return static_cast<std::uint8_t>(2 + i % 11); }

const pv::KernelSet& kernels() { return pv::testing::excerpt_kernel_set(); }

// The station searches that the questions make: the significators and the
// perfection's days, found once from the questions themselves.
struct StationQuery {
  double jd;
  pv::HoraryBody querent;
  pv::HoraryBody quesited;
  double days;
};

const std::vector<std::optional<StationQuery>>& station_queries() {
  static const auto queries = [] {
    std::vector<std::optional<StationQuery>> list;
    for (std::int64_t i = 0; i < kMoments; ++i) {
      const pv::ChartRequest r = request_at(i);
      const auto q = pv::compute_horary(kernels(), r, house_at(i));
      const auto& j = q->horary_data.judgment;
      if (!j.perfection) {
        list.emplace_back();
        continue;
      }
      // The bodies' names are the ruler table's texts, which outlive the chart.
      const auto& points = q->chart.planets;
      pv::HoraryBody querent = *pv::horary_body(points, j.querent);
      pv::HoraryBody quesited = *pv::horary_body(points, *j.quesited);
      querent.name = j.querent;
      quesited.name = *j.quesited;
      list.push_back(StationQuery{pv::moment_to_julian_day(r.moment), querent, quesited,
                                  j.perfection->days});
    }
    return list;
  }();
  return queries;
}

std::uint64_t file_reads() { return pv::kernel_reads(kernels().kernels[0].spk); }

void BM_ChartOfTheQuestions(benchmark::State& state) {
  std::int64_t i = 0;
  const std::uint64_t reads = file_reads();
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::chart_with_planetary_hours(kernels(), request_at(i++)));
  }
  state.counters["file_reads_per_call"] =
      static_cast<double>(file_reads() - reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ChartOfTheQuestions)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_HoraryQuestion(benchmark::State& state) {
  std::int64_t i = 0;
  const std::uint64_t reads = file_reads();
  for (auto _ : state) {
    pv::KernelRecordScope records;
    benchmark::DoNotOptimize(pv::compute_horary(kernels(), request_at(i), house_at(i)));
    ++i;
  }
  state.counters["file_reads_per_call"] =
      static_cast<double>(file_reads() - reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HoraryQuestion)->Repetitions(9)->ReportAggregatesOnly(true);

// Counts the samples the search asks of the ephemeris.
struct CountingSampler {
  pv::SpeedSampler inner;
  std::int64_t queries = 0;
  static bool sample(const void* context, double jd, std::span<const std::string_view> names,
                     std::span<std::optional<double>> speeds) {
    auto& self = *const_cast<CountingSampler*>(static_cast<const CountingSampler*>(context));
    ++self.queries;
    return self.inner.sample(self.inner.context, jd, names, speeds);
  }
};

// The station search of each question in turn (none when the question has
// no perfection), as one question's search costs on average.
void BM_StationSearchPerQuestion(benchmark::State& state) {
  const auto& queries = station_queries();
  std::int64_t i = 0;
  const pv::EphemerisSampler source{&kernels(), 0.0};
  CountingSampler counting{pv::speed_sampler(source)};
  const pv::SpeedSampler sampler{&counting, CountingSampler::sample};
  const std::uint64_t reads = file_reads();
  for (auto _ : state) {
    pv::KernelRecordScope records;
    if (const auto& q = queries[static_cast<std::size_t>(i++ % kMoments)])
      benchmark::DoNotOptimize(pv::find_stations(sampler, q->jd, q->querent, q->quesited, q->days));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ephemeris_queries_per_question"] = static_cast<double>(counting.queries) / n;
  state.counters["file_reads_per_question"] = static_cast<double>(file_reads() - reads) / n;
  std::int64_t with_perfection = 0;
  for (const auto& q : queries) with_perfection += q ? 1 : 0;
  state.counters["questions_with_perfection"] =
      static_cast<double>(with_perfection) / static_cast<double>(kMoments);
}
BENCHMARK(BM_StationSearchPerQuestion)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
