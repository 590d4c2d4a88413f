/*
 * Computes the Moon's course within its present sign, taking the six other classical planets as
 * fixed and the Moon as moving at its present speed. For each planet it finds the aspect points
 * the Moon reaches before the sign ends and those it has passed since the sign began. Both lists
 * are sorted by distance. Their first entries give the next applying aspect and the last aspect,
 * and an empty applying list means void of course. The remaining fields come from the arc left in
 * the sign and the Moon's speed.
 */
#include "engine/horary/moon_course.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>

#include "engine/base/angles.hpp"
#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

struct AspectRow {
  double angle;
  std::string_view name;
};

// Each angle is added to and subtracted from a planet's longitude to give aspect points. For 0 and
// 180 the two points coincide, so only one is used.
constexpr std::array<AspectRow, 5> kAspects{{
    {0.0, "Conjunction"},
    {60.0, "Sextile"},
    {90.0, "Square"},
    {120.0, "Trine"},
    {180.0, "Opposition"},
}};

constexpr std::array<std::string_view, 6> kPlanets{"Sun",     "Mercury", "Venus",
                                                   "Mars",    "Jupiter", "Saturn"};

// Degrees per hour taken for a Moon barely moving (13.18 degrees a day).
constexpr double kMeanMoonDegreesPerHour = 0.5491666666666667;

bool is_aspected_planet(std::string_view name) {
  return std::find(kPlanets.begin(), kPlanets.end(), name) != kPlanets.end();
}

// Speeds in degrees a day: 13.5 and 12.5 themselves count as average.
std::string_view speed_status_of(double speed) {
  if (speed > 13.5) return "swift";
  if (speed < 12.5) return "slow";
  return "average";
}

// The sign index 0..11 of a whole number of signs, any sign of it; a value
// that is not finite gives Aries.
unsigned sign_index_of(double whole_signs) {
  if (!std::isfinite(whole_signs)) return 0;
  // fmod keeps the sign of its input, so negative counts are lifted. For example, -1 sign gives
  // index 11.
  double k = std::fmod(whole_signs, 12.0);
  if (k < 0.0) k += 12.0;
  return static_cast<unsigned>(k);
}

template <class Record>
bool has_record(const std::vector<Record>& list, std::string_view planet,
                std::string_view aspect) {
  // Records are deduplicated by planet and aspect, so a planet listed twice, or both points of one
  // aspect in range, yields only the first record found.
  return std::any_of(list.begin(), list.end(), [&](const Record& r) {
    return r.planet == planet && r.aspect == aspect;
  });
}

// Stable, under the total order of floats, so equal distances keep the
// order of the scan.
template <class Record>
void sort_by(std::vector<Record>& list, double Record::*distance) {
  std::stable_sort(list.begin(), list.end(), [distance](const Record& a, const Record& b) {
    // strong_order also ranks -0.0 and NaN, which keeps the comparator a strict weak order for any
    // value.
    return std::strong_order(a.*distance, b.*distance) < 0;
  });
}

}  // namespace

MoonStatus moon_course(const ChartPlanet& moon, std::span<const ChartPlanet> points) {
  const double u = moon.ecliptic_longitude;
  const double s = moon.speed;
  // Floor keeps a negative longitude in the sign below. For example, u = 47.5 gives 1 sign passed,
  // 12.5 degrees left and 17.5 travelled.
  const double signs_passed = std::floor(u / 30.0);
  const double left = 30.0 * (signs_passed + 1.0) - u;  // (0, 30]
  const double travelled = u - 30.0 * signs_passed;     // [0, 30)

  MoonStatus status{};
  for (const ChartPlanet& planet : points) {
    if (!is_aspected_planet(planet.name)) continue;
    const double lambda = planet.ecliptic_longitude;
    for (const AspectRow& row : kAspects) {
      const bool one_point = row.angle == 0.0 || row.angle == 180.0;
      const std::array<double, 2> targets{normalize_degrees(lambda + row.angle),
                                          normalize_degrees(lambda - row.angle)};
      for (std::size_t i = 0; i < (one_point ? 1u : 2u); ++i) {
        const double target = targets[i];
        // The Moon's forward arc to the point; an arc of exactly 0 fails both strict tests. For
        // example, with the Moon at 48 and Mars at 110, the sextile point 50 lies 2 ahead, within
        // 12.5, so it applies at 2.00.
        const double ahead = normalize_degrees(target - u);
        // Applying compares signed speeds, so a retrograde Moon applies only to planets slower in
        // signed terms.
        if (ahead > 0.0 && ahead <= left && s > planet.speed &&
            !has_record(status.applying_aspects, planet.name, row.name)) {
          status.applying_aspects.push_back(
              {planet.name, row.name, round_to_decimals(ahead, 2), moon.sign});
        }
        const double behind = normalize_degrees(u - target);
        // Separating has no speed test: any point passed since the sign began counts.
        if (behind > 0.0 && behind <= travelled &&
            !has_record(status.separating_aspects, planet.name, row.name)) {
          status.separating_aspects.push_back(
              {planet.name, row.name, round_to_decimals(behind, 2)});
        }
      }
    }
  }
  sort_by(status.applying_aspects, &MoonApplyingAspect::degrees_to_exact);
  sort_by(status.separating_aspects, &MoonSeparatingAspect::degrees_ago);

  status.void_of_course = status.applying_aspects.empty();
  if (!status.applying_aspects.empty()) status.next_applying_aspect = status.applying_aspects[0];
  if (!status.separating_aspects.empty()) status.last_aspect = status.separating_aspects[0];

  // A speed of magnitude 1 degree a day or less falls back to the mean rate, which keeps the hours
  // finite. For example, 12 degrees left at 14.4 a day is 0.6 an hour, giving 20.0 hours.
  const double degrees_per_hour =
      std::fabs(s) > 1.0 ? std::fabs(s) / 24.0 : kMeanMoonDegreesPerHour;
  status.degrees_to_next_sign = round_to_decimals(left, 2);
  status.hours_to_next_sign = round_to_decimals(left / degrees_per_hour, 1);
  // The following sign, wrapping from index 11 to 0, even for a retrograde Moon.
  status.next_sign = zodiac_signs[(sign_index_of(signs_passed) + 1) % 12].name;
  status.speed_status = speed_status_of(s);
  return status;
}

void moon_applying_aspect_to_json(JsonWriter& w, const MoonApplyingAspect& a) {
  w.begin_object();
  w.field("planet", a.planet);
  w.field("aspect", a.aspect);
  w.field("degrees_to_exact", a.degrees_to_exact);
  w.field("target_sign", a.target_sign);
  w.end_object();
}

void moon_separating_aspect_to_json(JsonWriter& w, const MoonSeparatingAspect& a) {
  w.begin_object();
  w.field("planet", a.planet);
  w.field("aspect", a.aspect);
  w.field("degrees_ago", a.degrees_ago);
  w.end_object();
}

void moon_status_to_json(JsonWriter& w, const MoonStatus& status) {
  w.begin_object();
  w.field("void_of_course", status.void_of_course);
  w.field("degrees_to_next_sign", status.degrees_to_next_sign);
  w.field("hours_to_next_sign", status.hours_to_next_sign);
  w.field("next_sign", status.next_sign);
  w.field("speed_status", status.speed_status);
  w.list_field("applying_aspects", status.applying_aspects);
  w.optional_record_field("next_applying_aspect", status.next_applying_aspect);
  w.optional_record_field("last_aspect", status.last_aspect);
  w.list_field("separating_aspects", status.separating_aspects);
  w.end_object();
}

}  // namespace pv
