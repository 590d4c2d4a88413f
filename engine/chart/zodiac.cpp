#include "engine/chart/zodiac.hpp"

#include <cmath>

#include "engine/base/angles.hpp"

namespace pv {

namespace {

// A truncating conversion that gives 0 for NaN instead of undefined behaviour.
std::int64_t truncate_or_zero(double x) {
  return std::isnan(x) ? 0 : static_cast<std::int64_t>(x);
}

}  // namespace

ZodiacPosition zodiac_position(double longitude) {
  const double r = normalize_degrees(longitude);
  // r - fmod(r, 30) is a whole multiple of 30, so the quotient is whole.
  const double s_float = std::nearbyint((r - std::fmod(r, 30.0)) / 30.0);
  // The modulo keeps the index in the table whatever the input.
  unsigned s = std::isnan(s_float) ? 0u : static_cast<unsigned>(s_float) % 12u;
  const double p = r - 30.0 * s;
  std::int64_t degree = truncate_or_zero(p);
  // nearbyint rounds in the default nearest-even mode: 30.5 -> 30, 31.5 -> 32.
  std::int64_t minute = truncate_or_zero(std::nearbyint((p - static_cast<double>(degree)) * 60.0));
  if (minute == 60) {
    minute = 0;
    ++degree;
    if (degree == 30) {
      degree = 0;
      s = (s + 1) % 12;
    }
  }
  std::int64_t symbolic = 1;
  if (degree != 0 || minute != 0) {
    symbolic = minute > 0 ? degree + 1 : degree;
    if (symbolic < 1) symbolic = 1;
    if (symbolic > 30) symbolic = 30;
  }
  return {s, degree, minute, symbolic, &zodiac_signs[s]};
}

unsigned sign_index_of_longitude(double longitude) {
  const double k = std::floor(normalize_degrees(longitude) / 30.0);
  if (!std::isfinite(k)) return 0;
  return static_cast<unsigned>(k) % 12u;
}

}  // namespace pv
