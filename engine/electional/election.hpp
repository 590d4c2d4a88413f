// The single election: the full chart of a moment and place with its
// planetary hour, assessed for the electional criteria.
#pragma once

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/chart/chart.hpp"
#include "engine/electional/assessment.hpp"
#include "engine/electional/criteria.hpp"

namespace pv {

class JsonWriter;

// The chart (its planetary hours always present) and its assessment, whose
// Moon's status borrows the chart's point names: the two stay together.
struct ElectionResult {
  Chart chart;
  ElectionAssessment election_data;
};

// Criteria errors come first, before any chart is computed; then the
// chart's errors; then "chart has no Moon".
Result<ElectionResult> compute_election(const KernelSet& kernels, const ChartRequest& request,
                                        const ElectionCriteria& criteria);

// The chart's keys, then "election_data".
void election_result_to_json(JsonWriter& w, const ElectionResult& result);

}  // namespace pv
