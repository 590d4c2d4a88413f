/*
 * Checks that saturating add, subtract and multiply clamp to kInt64Max or kInt64Min instead of
 * wrapping. Also checks that saturating_integer clamps doubles the same way and maps NaN to 0, and
 * that in-range values stay exact.
 */
#include "engine/base/saturating.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pv {
namespace {

TEST(Saturating, HoldsAtTheEndsOfTheRange) {
  EXPECT_EQ(saturating_add(kInt64Max, 1), kInt64Max);
  EXPECT_EQ(saturating_add(kInt64Min, -1), kInt64Min);
  EXPECT_EQ(saturating_add(-5, 3), -2);
  EXPECT_EQ(saturating_sub(kInt64Min, 1), kInt64Min);
  // 0 minus kInt64Min would be 2^63, one past kInt64Max, so the result stops at the top.
  EXPECT_EQ(saturating_sub(0, kInt64Min), kInt64Max);
  EXPECT_EQ(saturating_sub(7, 9), -2);
  EXPECT_EQ(saturating_mul(kInt64Max / 2, 3), kInt64Max);
  EXPECT_EQ(saturating_mul(kInt64Max / 2, -3), kInt64Min);
  EXPECT_EQ(saturating_mul(-4, 5), -20);
  EXPECT_EQ(saturating_integer(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(saturating_integer(1e19), kInt64Max);
  EXPECT_EQ(saturating_integer(-9223372036854775808.0), kInt64Min);
  EXPECT_EQ(saturating_integer(-1e300), kInt64Min);
  EXPECT_EQ(saturating_integer(-12345.0), -12345);
}

}  // namespace
}  // namespace pv
