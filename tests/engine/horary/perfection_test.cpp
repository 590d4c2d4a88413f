#include "engine/horary/perfection.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace pv {
namespace {

// Expected values worked by hand: t = ((angle - (la - lb)) * sign(d) mod 360) / |d|,
// kept when 1e-9 < t < the earlier sign exit.
struct PerfectionCase {
  const char* what;
  HoraryBody a;
  HoraryBody b;
  std::optional<std::string_view> aspect;
  double days;
  double degrees;
};

TEST(NextPerfection, ClosedFormCases) {
  const PerfectionCase cases[] = {
      {"faster body reaches a still one", {"A", 10, 1}, {"B", 20, 0}, "Conjunction", 10, 10},
      {"a still body never leaves its sign", {"A", 25, 0}, {"B", 5, 2}, "Conjunction", 10, 20},
      {"retrograde body meets a still one", {"A", 20, -1}, {"B", 10, 0}, "Conjunction", 10, 10},
      {"sextile behind", {"A", 8, 1}, {"B", 70, 0}, "Sextile", 2, 2},
      {"sextile ahead", {"A", 8, 1}, {"B", 310, 0}, "Sextile", 2, 2},
      {"one opposition point", {"A", 10, 1}, {"B", 195, 0}, "Opposition", 5, 5},
      {"both moving", {"A", 10, 0.7}, {"B", 15, 0.2}, "Conjunction", 10, 5},
      {"exact now is not a perfection", {"A", 10, 1}, {"B", 10, 0}, std::nullopt, 0, 0},
      {"exact at the sign exit is not a perfection", {"A", 10, 1}, {"B", 30, 0}, std::nullopt, 0,
       0},
      {"separating bodies", {"A", 12, 1}, {"B", 10, 0.5}, std::nullopt, 0, 0},
      {"speeds within 1e-9", {"A", 10, 1.0}, {"B", 20, 1.0 - 5e-10}, std::nullopt, 0, 0},
  };
  for (const PerfectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = next_perfection(c.a, c.b);
    ASSERT_EQ(found.has_value(), c.aspect.has_value());
    if (!found) continue;
    EXPECT_EQ(found->aspect, *c.aspect);
    EXPECT_NEAR(found->days, c.days, 1e-12);
    EXPECT_NEAR(found->degrees, c.degrees, 1e-12);
  }
}

TEST(NextPerfection, SlowApproachIsFoundJustBeforeTheExit) {
  // 1e-9 degrees a day apart is still a relative motion: 0.5 degree takes
  // 5e8 days, and a still body never leaves its sign.
  const auto found = next_perfection({"A", 10.0, 1e-9}, {"B", 10.5, 0.0});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->aspect, "Conjunction");
  EXPECT_NEAR(found->days, 5e8, 1.0);
}

}  // namespace
}  // namespace pv
