// The horary chart: the chart of the moment a question is asked, with its
// planetary hour, the Ascendant and its rulers, the strictures against
// judgement, radicality, the Moon's course and the judgement, written as the
// chart's JSON keys followed by `horary_data`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"
#include "engine/chart/chart.hpp"
#include "engine/horary/judgment.hpp"
#include "engine/horary/moon_course.hpp"

namespace pv {

class JsonWriter;

// A consideration that warns the chart may not be fit to judge.
struct Stricture {
  std::string message;
  std::string_view code;
  std::string_view severity;  // "warning" or "info"
};

struct HoraryData {
  PlanetaryHours planetary_hours;
  std::string_view ascendant_sign;
  std::string ascendant_degree;  // "7° 5' Leo"
  std::string_view traditional_asc_ruler;
  std::string_view modern_asc_ruler;
  bool is_radical = false;
  std::vector<Stricture> strictures;  // in the order they are tested
  MoonStatus moon_status;
  HoraryJudgment judgment;
};

// The Moon's course and the judgement borrow texts from the chart, which
// the record holds: move it whole, never copy the chart out of it.
struct HoraryResult {
  Chart chart;  // its planetary hours always filled
  HoraryData horary_data;
};

// The horary chart of the request's moment and place; `quesited_house` is
// handed to the judgement unchecked. Fails as the chart fails, or with
// "chart has no Moon" when the chart has no point named "Moon".
Result<HoraryResult> compute_horary(const KernelSet& kernels, const ChartRequest& request,
                                    std::optional<std::uint8_t> quesited_house);

// The steps after the chart: `chart` as computed, with the planetary hour
// of its moment and its UT Julian day. Fails with "chart has no Moon".
Result<HoraryResult> horary_of_chart(const KernelSet& kernels, Chart chart,
                                     const PlanetaryHours& hours, double julian_day,
                                     std::optional<std::uint8_t> quesited_house);

// The sign name of each longitude, any real longitude reduced into [0, 360)
// first (a longitude that is not finite gives "Aries").
std::vector<std::string_view> sign_names_of_longitudes(std::span<const double> longitudes);

void stricture_to_json(JsonWriter& w, const Stricture& s);
void horary_data_to_json(JsonWriter& w, const HoraryData& data);
// One object: the chart's keys, then `horary_data`.
void horary_result_to_json(JsonWriter& w, const HoraryResult& result);
inline void write_json(JsonWriter& w, const Stricture& s) { stricture_to_json(w, s); }

}  // namespace pv
