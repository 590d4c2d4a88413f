// Chiron's position from the built-in table of its geocentric ecliptic
// longitude, one sample every four days from 1849 to 2150.
#pragma once

#include <cstdint>

namespace pv {

enum class ChironState : std::uint8_t { Direct = 0, Retrograde = 1, Unavailable = 2 };

struct ChironPosition {
  double longitude;  // degrees in [0, 360), the offset subtracted
  double speed;      // degrees per day, 4 decimals
  ChironState state;  // longitude and speed mean nothing when Unavailable
};

// Chiron at a UT Julian day, by a Catmull-Rom spline through the samples:
// available from JD 2396396.5 (1849-01-04) up to, not including, JD
// 2506664.5 (2150-11-30). The offset (a sidereal chart's ayanamsa) is
// subtracted from the longitude. Never fails.
ChironPosition chiron_position(double jd_ut, double offset);

// Decodes the built-in table unless done already (one-time initialisation),
// so that a caller can have it ready before threads compute.
void load_chiron_table();

}  // namespace pv
