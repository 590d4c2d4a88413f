// Angles in degrees: the one longitude normalisation, its signed form and the
// separation of two longitudes that every chart module shares.
#pragma once

#include <cmath>

namespace pv {

// Reduces a longitude into [0, 360) by the floating remainder: a zero result
// (also -0) becomes +0 and a negative one gets 360 added. A tiny negative
// remainder whose sum with 360 rounds to exactly 360 gives 0, so the result
// never leaves the interval. NaN and infinities give NaN.
inline double normalize_degrees(double x) {
  // The common ranges skip the library remainder; each branch gives exactly
  // what fmod gives (x - 360 is exact for x in [360, 720)).
  double r;
  if (x >= 0.0 && x < 360.0) {
    r = x;
  } else if (x >= 360.0 && x < 720.0) {
    r = x - 360.0;
  } else if (x > -360.0 && x < 0.0) {
    r = x;
  } else {
    r = std::fmod(x, 360.0);
  }
  if (r == 0.0) return 0.0;
  if (r < 0.0) {
    r += 360.0;
    if (r >= 360.0) return 0.0;
  }
  return r;
}

// Reduces an angle into [-180, 180): normalize_degrees of x + 180, less 180.
// Applied to a difference of longitudes it gives the signed shorter arc.
inline double normalize_signed_degrees(double x) { return normalize_degrees(x + 180.0) - 180.0; }

// The separation of two longitudes, in [0, 180]: |a - b| reduced modulo 360,
// replaced by 360 minus itself when above 180.
inline double separation_degrees(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace pv
