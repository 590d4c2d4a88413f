// The electional search: a span of at most 92 days walked in steps, every
// step assessed for the purpose, runs of good steps gathered into windows,
// the best windows kept and assessed again at their best moments with exact
// positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/base/time.hpp"
#include "engine/chart/chart.hpp"
#include "engine/electional/assessment.hpp"
#include "engine/electional/criteria.hpp"

namespace pv {

class JsonWriter;

// The longest span a search may cover, in days.
inline constexpr double kMaxSearchDays = 92.0;

struct ElectionWindow {
  std::string start;  // UTC text of the first step
  std::string end;    // of the last step
  std::string best;   // of the best step
  double score;       // one decimal
  std::string_view verdict;
  std::vector<ElectionFactor> factors;
};

// Steps counted under the first reason that excluded them.
struct ExclusionCounts {
  std::uint32_t void_moon = 0;
  std::uint32_t mercury_retrograde = 0;
  std::uint32_t venus_retrograde = 0;
  std::uint32_t night = 0;
  std::uint32_t outside_hours = 0;
};

struct ElectionSearchResult {
  std::string start;  // the requested start and end, as UTC text
  std::string end;
  std::vector<ElectionWindow> windows;  // best first
  std::uint32_t evaluated = 0;          // steps that reached the assessment
  ExclusionCounts excluded;
  ResolvedCriteria criteria;  // echoed
};

// Searches from request.moment to `end` (both included as steps when the
// step lands on them). Criteria errors come first, then the span rules, then
// the coverage of the start and of three hours past the end; any engine
// error during the walk or the final assessments ends the search with no
// partial result.
Result<ElectionSearchResult> search_elections(const KernelSet& kernels,
                                              const ChartRequest& request,
                                              const ElectionCriteria& criteria, Moment end);

void election_search_result_to_json(JsonWriter& w, const ElectionSearchResult& result);

}  // namespace pv
