// Ayanamsas: the distance of a sidereal zodiac's zero point from the vernal
// equinox, growing with the general precession.
#pragma once

#include <string>
#include <string_view>

namespace pv {

struct Ayanamsa {
  std::string_view key;
  std::string_view name;
  double value_j2000;  // degrees at J2000.0
  double rate;         // arcseconds per Julian century, added to the general precession
};

struct AyanamsaValue {
  std::string formatted;  // degrees, minutes, seconds: 24° 12' 23"
  std::string_view key;
  std::string_view name;
  double value;            // degrees in [0, 360), 6 decimals
  double precession_rate;  // arcseconds per year, 4 decimals
};

// The row of a key, after trimming Unicode white space and lower-casing;
// any other text gives "galcent_0sag".
const Ayanamsa& find_ayanamsa(std::string_view key);

// The ayanamsa of a key at a UT Julian day.
AyanamsaValue ayanamsa_at(double jd_ut, std::string_view key);

// The value of ayanamsa_at alone (degrees, 6 decimals), for a row already
// found: what a long run of moments needs, without the text.
double ayanamsa_degrees(double jd_ut, const Ayanamsa& row);

}  // namespace pv
