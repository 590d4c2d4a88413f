#include "engine/chart/ayanamsa.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/base/angles.hpp"
#include "engine/base/pyfloat.hpp"
#include "engine/base/saturating.hpp"
#include "engine/base/text.hpp"

namespace pv {

namespace {

constexpr std::array<Ayanamsa, 14> ayanamsas{{
    {"lahiri", "Lahiri (Chitra Paksha)", 23.857092, -0.0016},
    {"fagan_bradley", "Fagan-Bradley", 24.7403, -0.0015},
    {"krishnamurti", "Krishnamurti (KP)", 23.76024, -0.0007},
    {"raman", "B.V. Raman", 22.410791, -0.0007},
    {"true_citra", "True Chitra", 23.840017, -4.5046},
    {"yukteshwar", "Sri Yukteswar", 22.478803, -0.0007},
    {"deluce", "De Luce", 27.815753, -0.0189},
    {"ushashashi", "Usha-Shashi", 20.057541, -0.0007},
    {"jn_bhasin", "J.N. Bhasin", 22.762137, -0.0007},
    {"aldebaran_15tau", "Aldebaran 15\u00B0 Taurus", 24.758924, -0.0226},
    {"hipparchos", "Hipparchos", 20.247788, -0.0236},
    {"sassanian", "Sassanian", 19.992959, -0.0032},
    {"galcent_0sag", "Galactic Center 0\u00B0 Sagittarius", 26.846048, -0.2407},
    {"j2000", "J2000.0 Epoch", 0.0, 0.0},
}};

constexpr std::size_t default_row = 12;  // galcent_0sag

// The general precession in longitude, arcseconds per year, as reported.
constexpr double precession_per_year = 50.290966;

// d° mm' ss" from unrounded degrees, the seconds rounded with ties to even
// and carried into the minutes and degrees.
std::string degrees_minutes_seconds(double v) {
  std::int64_t d = saturating_integer(v);
  const double minutes = (v - static_cast<double>(d)) * 60.0;
  std::int64_t m = saturating_integer(minutes);
  std::int64_t s = saturating_integer(std::nearbyint((minutes - static_cast<double>(m)) * 60.0));
  if (s == 60) {
    s = 0;
    ++m;
    if (m == 60) {
      m = 0;
      ++d;
    }
  }
  d %= 360;
  char text[64];
  std::snprintf(text, sizeof text, "%lld\u00B0 %02lld' %02lld\"", static_cast<long long>(d),
                static_cast<long long>(m), static_cast<long long>(s));
  return text;
}

// The unrounded ayanamsa of a row at a UT Julian day, degrees in [0, 360).
double ayanamsa_unrounded(double jd_ut, const Ayanamsa& row) {
  const double t = (jd_ut - 2451545.0) / 36525.0;
  // IAU 2006 general precession in longitude, arcseconds.
  const double p = ((((-3.83e-8 * t - 2.3857e-5) * t + 7.964e-5) * t + 1.1054348) * t + 5028.796195) * t;
  return normalize_degrees((p + row.rate * t) / 3600.0 + row.value_j2000);
}

double rounded_ayanamsa(double v) {
  const double value = round_to_decimals(v, 6);
  // Rounding may lift a value just below 360 to 360 itself: that is 0.
  return value >= 360.0 ? 0.0 : value;
}

}  // namespace

const Ayanamsa& find_ayanamsa(std::string_view key) {
  const std::string folded = unicode_lower(trim_unicode_space(key));
  for (const Ayanamsa& row : ayanamsas) {
    if (row.key == folded) return row;
  }
  return ayanamsas[default_row];
}

AyanamsaValue ayanamsa_at(double jd_ut, std::string_view key) {
  const Ayanamsa& row = find_ayanamsa(key);
  const double v = ayanamsa_unrounded(jd_ut, row);
  return {degrees_minutes_seconds(v), row.key, row.name, rounded_ayanamsa(v),
          round_to_decimals(precession_per_year, 4)};
}

double ayanamsa_degrees(double jd_ut, const Ayanamsa& row) {
  return rounded_ayanamsa(ayanamsa_unrounded(jd_ut, row));
}

}  // namespace pv
