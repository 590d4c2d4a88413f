// The eleven Arabic lots of a chart: points found by adding the distance
// between two chart points to the Ascendant, the two swapped by night.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/point_longitude.hpp"
#include "engine/base/json.hpp"

namespace pv {

struct ArabicPart {
  std::string_view name;
  std::string_view symbol;
  std::string_view sign;
  std::string_view sign_symbol;
  std::int64_t degree;
  std::int64_t minute;
  double ecliptic_longitude;  // [0, 360), not rounded
  std::uint8_t house;         // 1 to 12
  std::string formula_used;   // as applied, e.g. "ASC + Moon - Sun (Day)"
  bool is_diurnal;            // the day formula was used
  std::int64_t symbolic_degree;
};

// The lots in table order from the chart points (angles included) and the
// house cusps; empty without a "Sun" or an "Ascendant" point. By day (the
// Sun in house 7 or above among the cusps) the day formulas apply, by night
// the added and subtracted points change places.
std::vector<ArabicPart> compute_arabic_parts(std::span<const PointLongitude> points,
                                             std::span<const double> cusps);

void write_json(JsonWriter& w, const ArabicPart& p);

}  // namespace pv
