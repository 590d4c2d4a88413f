#include "engine/electional/election.hpp"

#include <array>

#include "engine/base/json.hpp"

namespace pv {

Result<ElectionResult> compute_election(const KernelSet& kernels, const ChartRequest& request,
                                        const ElectionCriteria& criteria) {
  auto resolved = resolve_election_criteria(criteria);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  auto chart = chart_with_planetary_hours(kernels, request);
  if (!chart) return std::unexpected(std::move(chart.error()));

  std::array<double, 12> cusps{};
  for (std::size_t i = 0; i < cusps.size() && i < chart->houses.size(); ++i)
    cusps[i] = chart->houses[i].ecliptic_longitude;

  // The assessment borrows the chart's point names; the chart is moved into
  // the result afterwards, which keeps its point list (and so the names)
  // where they are.
  auto assessment = assess_election(
      ElectionContext{chart->planets, cusps, *chart->planetary_hours, request.moment}, *resolved);
  if (!assessment) return std::unexpected(std::move(assessment.error()));
  return ElectionResult{std::move(*chart), std::move(*assessment)};
}

void election_result_to_json(JsonWriter& w, const ElectionResult& result) {
  w.begin_object();
  chart_fields_to_json(w, result.chart);
  w.key("election_data");
  election_assessment_to_json(w, result.election_data);
  w.end_object();
}

}  // namespace pv
