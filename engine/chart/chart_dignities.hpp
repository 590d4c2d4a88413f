// The dignities of an already computed chart judged again under a chosen
// scheme, with no ephemeris: the chart's sect, the condition of each of its
// classical planets and their receptions, read from a chart given as JSON
// (the form a chart is written in, or any object of that shape).
#pragma once

#include <string_view>
#include <vector>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"
#include "engine/chart/planet_condition.hpp"
#include "engine/chart/receptions.hpp"

namespace pv {

struct ChartDignities {
  std::string_view dignity_scheme;  // "lilly" or "dorothean", the scheme in force
  std::string_view sect;            // "diurnal" or "nocturnal"
  std::vector<NamedCondition> conditions;  // one per classical planet entry, in chart order
  std::vector<Reception> receptions;
};

// Reads the chart's "planets" (entries of the seven planets and the
// Ascendant whose "ecliptic_longitude" is a JSON number; "speed" when it is
// a number, else 0) and "aspects" (entries with "body1" and "body2" texts and
// one of the seven aspect names exactly); everything else is skipped. Fails
// with "chart_dignities: the chart has no planets" or "chart_dignities: the
// chart needs the Sun and the Ascendant".
Result<ChartDignities> compute_chart_dignities(const JsonValue& chart,
                                               std::string_view dignity_scheme);

void chart_dignities_result_to_json(JsonWriter& w, const ChartDignities& result);

}  // namespace pv
