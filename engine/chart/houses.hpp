// House systems: the twelve cusps, Ascendant and Midheaven of a moment and
// place in eleven systems.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pv {

enum class HouseSystem : std::uint8_t {
  Placidus = 0,
  Koch = 1,
  Regiomontanus = 2,
  Campanus = 3,
  Topocentric = 4,
  Alcabitius = 5,
  Morinus = 6,
  Porphyry = 7,
  Equal = 8,
  Vehlow = 9,
  WholeSign = 10,
};

// Ecliptic longitudes in degrees, in [0, 360), the offset already subtracted.
struct HouseCusps {
  std::array<double, 12> cusp;  // house 1 first
  double ascendant;
  double midheaven;
};

// The system of a one-letter code, by the text's first character (ASCII
// letters in either case): P K R C T B M O E V W. Anything else, the empty
// text included, is Placidus.
HouseSystem house_system_index(std::string_view code);

// The cusps at a UT Julian day for the Greenwich sidereal time (hours), the
// geographic latitude and east longitude (degrees). The offset (a sidereal
// chart's ayanamsa, 0 for a tropical chart) is subtracted from every output.
// Never fails; undefined geometry (the poles, NaN inputs) gives whatever the
// formulas give. Koch falls back to Porphyry inside the polar circles.
HouseCusps house_cusps(double jd_ut, double sidereal_time_hours, double latitude,
                       double longitude, HouseSystem system, double offset);

}  // namespace pv
