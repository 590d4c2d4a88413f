// The numeric core of the Chinese calendar: apparent geocentric longitudes of
// the Sun and the Moon on the loaded kernels, the instants at which the Sun
// reaches a longitude (solar terms) and of new moons, found by the secant
// method, and the equation of time. Times are UT Julian days; longitudes are
// degrees on the true ecliptic and equinox of date.
#pragma once

#include <cstdint>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/base/error.hpp"

namespace pv {

inline constexpr std::int32_t kSunCode = 10;
inline constexpr std::int32_t kMoonCode = 301;

// Apparent longitude in [0, 360) of the Sun (10) or the Moon (301), with
// IAU 2000B nutation, from the first kernel whose span holds jd.
Result<double> apparent_longitude(const KernelSet& kernels, std::int32_t body, double jd);

// The day near t0 at which the Sun's apparent longitude is `target`.
Result<double> solve_solar_longitude(const KernelSet& kernels, double target, double t0);

// The latest such day not after t.
Result<double> solar_longitude_before(const KernelSet& kernels, double target, double t);

// The new moon (the Moon's and the Sun's apparent longitudes equal) near t0.
Result<double> solve_new_moon(const KernelSet& kernels, double t0);

// The latest new moon not after t.
Result<double> new_moon_before(const KernelSet& kernels, double t);

// Apparent minus mean solar time at Greenwich, minutes, in [-720, 720).
Result<double> equation_of_time_minutes(const KernelSet& kernels, double jd);

}  // namespace pv
