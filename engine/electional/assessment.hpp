// The electional assessment of one moment for one purpose: weighted factors
// from the chart points, the twelve cusps, the planetary hour and the
// criteria, summed into a score from 0 to 100 with a verdict, and the
// exclusion reasons that disqualify the moment whatever its score. Reads no
// ephemeris; the single election and every step of the search share it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/base/error.hpp"
#include "engine/base/time.hpp"
#include "engine/chart/chart_points.hpp"
#include "engine/chart/planetary_hours.hpp"
#include "engine/electional/criteria.hpp"
#include "engine/horary/moon_course.hpp"

namespace pv {

class JsonWriter;

// The inputs of one assessment, lent for the call.
struct ElectionContext {
  std::span<const ChartPlanet> points;  // chart order, the angles included
  std::span<const double> cusps;        // twelve longitudes, house 1 first
  const PlanetaryHours& hours;
  Moment moment;
};

// One weighted finding. Every text is one of the built-in names (codes,
// planets, points, aspects, signs), so a factor outlives the chart it came
// from.
struct ElectionFactor {
  std::string_view code;
  double weight;  // whole points, signed
  std::optional<std::string_view> planet;
  std::optional<std::string_view> target;
  std::optional<std::string_view> aspect;
  std::optional<std::uint8_t> house;
  std::optional<std::string_view> sign;
};

// The findings without the planetary hour: what the search keeps of a step.
// The Moon's status borrows the point names of the chart it was made from.
struct ElectionFindings {
  double score;               // [0, 100], one decimal
  std::string_view verdict;   // "favourable", "mixed" or "unfavourable"
  std::vector<ElectionFactor> factors;
  std::vector<std::string_view> excluded_by;  // fixed order, possibly empty
  MoonStatus moon_status;
};

struct ElectionAssessment {
  double score;
  std::string_view verdict;
  Purpose purpose;
  std::vector<ElectionFactor> factors;
  std::vector<std::string_view> excluded_by;
  PlanetaryHours planetary_hours;  // a copy of the input
  MoonStatus moon_status;
};

// The factors, score, verdict and exclusions of a moment; invalid input
// "chart has no Moon" when no point is named "Moon".
Result<ElectionFindings> election_findings(const ElectionContext& context,
                                           const ResolvedCriteria& criteria);

// The findings with the planetary hour they were judged under.
Result<ElectionAssessment> assess_election(const ElectionContext& context,
                                           const ResolvedCriteria& criteria);

void election_factor_to_json(JsonWriter& w, const ElectionFactor& factor);
void election_assessment_to_json(JsonWriter& w, const ElectionAssessment& assessment);
inline void write_json(JsonWriter& w, const ElectionFactor& f) { election_factor_to_json(w, f); }

}  // namespace pv
