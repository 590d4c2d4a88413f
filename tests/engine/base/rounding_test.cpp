#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

// The rounding by its definition: the fixed text with n decimals (rounded
// from the exact binary value, ties to even) read back as the nearest float.
double by_text(double x, unsigned decimals) {
  const std::string text = format_fixed(x, static_cast<int>(decimals));
  double y = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), y);
  return y;
}

void expect_same(double x, unsigned decimals) {
  const double got = round_to_decimals(x, decimals);
  const double want = by_text(x, decimals);
  ASSERT_EQ(got, want) << x << " to " << decimals;
  ASSERT_EQ(std::signbit(got), std::signbit(want)) << x << " to " << decimals;
}

// The arithmetic shortcut must agree with the text round trip everywhere,
// ties and near-ties above all.
TEST(RoundToDecimals, AgreesWithTheTextDefinition) {
  std::mt19937_64 rng(20240101);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 18);
  for (unsigned n = 0; n <= 9; ++n) {
    const double p = std::pow(10.0, n);
    for (int i = 0; i < 5000; ++i) {
      // Any magnitude, either sign.
      double x = unit(rng) * std::pow(10.0, exponent(rng));
      if (i & 1) x = -x;
      expect_same(x, n);
      // Halfway decimals and their float neighbours.
      const double k = std::floor(unit(rng) * 1e6);
      const double tie = (k + 0.5) / p;
      expect_same(tie, n);
      expect_same(std::nextafter(tie, 0.0), n);
      expect_same(std::nextafter(tie, 1e300), n);
      expect_same(-tie, n);
      // Exact binary ties: odd multiples of 2^-(n+1) lie halfway between two
      // decimals of n digits.
      const double m = 2.0 * std::floor(unit(rng) * 1e6) + 1.0;
      expect_same(std::ldexp(m, -static_cast<int>(n) - 1), n);
    }
  }
  for (double x : {0.0, -0.0, 0.125, 0.375, 2.675, 1.005, -0.0004, 0.5, 1.5, 2.5, 1e15, 1e16,
                   1e300, 5e-324, 0.004999999999999999, 7.4375, 10.125})
    for (unsigned n = 0; n <= 9; ++n) expect_same(x, n);
}

}  // namespace
}  // namespace pv
