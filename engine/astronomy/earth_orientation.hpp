// The orientation of the Earth at an instant: IAU 2000A/B nutation, the
// IAU 2006 precession, the IAU 2000 frame bias and Greenwich sidereal time,
// as the matrices that turn GCRS vectors to the equator and ecliptic of date.
#pragma once

#include <array>

#include "engine/astronomy/timescales.hpp"

namespace pv {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;  // row by row

// One tenth of a microarcsecond in radians: the unit of nutation_iau2000.
inline constexpr double kTenthMicroarcsecond = 4.848136811095359e-13;

// The fixed planetary offsets that IAU 2000B adds in place of the planetary
// series, in 0.1 microarcseconds (-0.135 mas and +0.388 mas).
inline constexpr double kIau2000bDpsiOffset = -1350.0;
inline constexpr double kIau2000bDepsOffset = 3880.0;

// Nutation in longitude and obliquity.
struct Nutation {
  double dpsi;
  double deps;
};

// Angles in radians, matrices 3 x 3 row by row.
struct EarthOrientation {
  double dpsi;            // nutation in longitude, as passed in
  double deps;            // nutation in obliquity, as passed in
  double mean_obliquity;  // IAU 2006 mean obliquity of date
  Matrix3 precession;        // J2000 mean equator -> mean equator and equinox of date
  Matrix3 nutation;          // mean -> true equator and equinox of date
  Matrix3 equator_of_date;   // GCRS -> true equator and equinox of date (N P B)
  Matrix3 ecliptic_of_date;  // GCRS -> true ecliptic and equinox of date
  double gmst_hours;         // Greenwich mean sidereal time, [0, 24)
  double gast_hours;         // Greenwich apparent sidereal time, [0, 24)
};

// Nutation (dpsi, deps) in 0.1 microarcseconds at a TT Julian day, from the
// first `lunisolar_terms` lunisolar rows (at most 678). With `full` set the
// fundamental arguments keep their T^2..T^4 terms and the 687 planetary
// terms are added (IAU 2000A, lunisolar_terms = 678); with it clear they are
// linear in T and no planetary term enters (IAU 2000B, lunisolar_terms = 77;
// the caller adds the fixed offsets). No offset is applied here.
Nutation nutation_iau2000(double tt_jd, int lunisolar_terms, bool full);

// The complementary terms of the equation of the equinoxes, radians, at a
// TT Julian day.
double equinox_complementary_terms(double tt_jd);

// Every matrix and angle of the instant, given its nutation in radians.
EarthOrientation earth_orientation(const TimeScales& ts, double dpsi, double deps);

// m times v.
Vector3 rotate(const Matrix3& m, const Vector3& v);

}  // namespace pv
