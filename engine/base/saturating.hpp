// Signed 64-bit arithmetic that stops at the ends of the range instead of
// wrapping, for instants and durations built from caller values.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace pv {

inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

constexpr std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? kInt64Max : kInt64Min;
  return out;
}

constexpr std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? kInt64Max : kInt64Min;
  return out;
}

constexpr std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
  return out;
}

// A float truncated toward zero as a 64-bit integer, held at the range's
// ends; NaN gives 0.
inline std::int64_t saturating_integer(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return kInt64Max;
  if (x < -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(x);
}

}  // namespace pv
