// The built-in catalogue of 61 bright fixed stars and their conjunctions
// with the points of a chart.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/chart/aspects.hpp"
#include "engine/base/json.hpp"

namespace pv {

// One catalogue row: J2000.0 ecliptic position (degrees) and visual magnitude.
struct StarEntry {
  std::string_view name;
  double longitude;
  double latitude;
  double magnitude;
};

// The 61 rows in alphabetical order.
std::span<const StarEntry> fixed_star_catalogue();

// One star that stands on at least one chart point.
struct FixedStar {
  std::string_view name;
  std::string_view symbol;  // always the black star
  std::string_view sign;
  std::string_view sign_symbol;
  std::int64_t degree;
  std::int64_t minute;
  double ecliptic_longitude;  // of date (sidereal when the chart is), [0, 360)
  double ecliptic_latitude;   // the catalogue latitude
  std::uint8_t house;
  double magnitude;
  std::int64_t symbolic_degree;
};

struct FixedStarContacts {
  std::vector<FixedStar> stars;  // catalogue order, each star once
  std::vector<Aspect> contacts;  // catalogue order, then point order
};

// A catalogue longitude brought from J2000.0 to a UT Julian day by a constant
// precession of 50.290966 arcseconds per Julian year, in [0, 360).
double star_longitude_of_date(double longitude_j2000, double julian_day);

// The stars within `orb` degrees of a point, each contact a conjunction. A
// sidereal chart shifts every star by the ayanamsa (degrees) first.
FixedStarContacts fixed_star_contacts(double julian_day, std::span<const double> cusps,
                                      std::span<const PointLongitude> points, double orb,
                                      bool sidereal, double ayanamsa);

void write_json(JsonWriter& w, const FixedStar& s);

}  // namespace pv
