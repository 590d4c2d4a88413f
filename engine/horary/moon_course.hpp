// The Moon's course in its present sign: the aspects it will still perfect
// to the six other classical planets before it leaves the sign, those it has
// perfected since it entered, whether it is void of course, and how far and
// how long until it changes sign. A pure function of one chart's points.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/chart/chart_points.hpp"

namespace pv {

class JsonWriter;

// An aspect the Moon perfects before leaving its sign.
struct MoonApplyingAspect {
  std::string_view planet;
  std::string_view aspect;
  double degrees_to_exact;      // Moon's arc to the aspect point, 2 decimals
  std::string_view target_sign;  // the Moon point's own sign name
};

// An aspect the Moon has perfected since it entered its sign.
struct MoonSeparatingAspect {
  std::string_view planet;
  std::string_view aspect;
  double degrees_ago;  // Moon's arc past the aspect point, 2 decimals
};

// The texts are borrowed from the chart points and the built-in tables, so
// a status lives no longer than the chart it was computed from.
struct MoonStatus {
  bool void_of_course;
  double degrees_to_next_sign;  // 2 decimals
  double hours_to_next_sign;    // 1 decimal
  std::string_view next_sign;
  std::string_view speed_status;  // "swift", "slow" or "average"
  std::vector<MoonApplyingAspect> applying_aspects;      // nearest first
  std::optional<MoonApplyingAspect> next_applying_aspect;
  std::optional<MoonSeparatingAspect> last_aspect;
  std::vector<MoonSeparatingAspect> separating_aspects;  // most recent first
};

// The course of `moon` (the first point named "Moon") against the points
// named "Sun", "Mercury", "Venus", "Mars", "Jupiter" and "Saturn", in chart
// order; every other point is passed over. The planets are taken as standing
// still; only the Moon moves, at its present speed.
MoonStatus moon_course(const ChartPlanet& moon, std::span<const ChartPlanet> points);

// Objects with the keys in field order; absent records as null.
void moon_applying_aspect_to_json(JsonWriter& w, const MoonApplyingAspect& a);
void moon_separating_aspect_to_json(JsonWriter& w, const MoonSeparatingAspect& a);
void moon_status_to_json(JsonWriter& w, const MoonStatus& status);
inline void write_json(JsonWriter& w, const MoonApplyingAspect& a) {
  moon_applying_aspect_to_json(w, a);
}
inline void write_json(JsonWriter& w, const MoonSeparatingAspect& a) {
  moon_separating_aspect_to_json(w, a);
}
inline void write_json(JsonWriter& w, const MoonStatus& s) { moon_status_to_json(w, s); }

}  // namespace pv
