#include "engine/horary/station.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/time.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace pv {
namespace {

constexpr double kJd = 2460390.0;  // 2024-03-20T12:00:00Z

// A constructed sky: each body moves at +1 degree a day until its turn
// (days after kJd), at -1 after it; a body without a turn never turns, and
// a name not in the table cannot be placed. Every query is recorded.
struct FakeSky {
  std::map<std::string, std::optional<double>, std::less<>> turns;
  double fails_after = INFINITY;  // days after kJd from which no moment can be computed
  double zero_at = NAN;           // a sample at this time gets a speed of -0
  mutable std::vector<std::pair<double, std::vector<std::string>>> queries;

  static bool sample(const void* context, double jd, std::span<const std::string_view> names,
                     std::span<std::optional<double>> speeds) {
    const auto& sky = *static_cast<const FakeSky*>(context);
    std::vector<std::string> asked(names.begin(), names.end());
    sky.queries.emplace_back(jd, asked);
    if (jd - kJd >= sky.fails_after) return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto found = sky.turns.find(names[i]);
      if (found == sky.turns.end()) continue;
      if (jd - kJd == sky.zero_at) {
        speeds[i] = -0.0;
      } else {
        speeds[i] = found->second && jd - kJd > *found->second ? -1.0 : 1.0;
      }
    }
    return true;
  }
  SpeedSampler sampler() const { return {this, sample}; }
};

bool source_speeds(const EphemerisSampler& source, double jd,
                   std::span<const std::string_view> names, std::optional<double>& speed) {
  const SpeedSampler sampler = speed_sampler(source);
  return sampler.sample(sampler.context, jd, names, std::span(&speed, 1));
}

const HoraryBody kMars{"Mars", 10.0, 1.0};
const HoraryBody kVenus{"Venus", 20.0, 1.0};

TEST(StationSearch, QueryBudgetBySpan) {
  struct Case {
    double span;
    std::size_t fewest;
    std::size_t most;
  };
  // 400 days and beyond at 5-day steps; 15 to 300 days in 60 steps (one
  // more sample at the end when the sum of the steps falls short); shorter
  // spans at quarter days.
  const Case cases[] = {{1000, 80, 80}, {400, 80, 80}, {300, 60, 61}, {100, 60, 61},
                        {15, 60, 60},   {10, 40, 40},  {0.1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    FakeSky sky{{{"Mars", std::nullopt}}};
    EXPECT_FALSE(find_station(sky.sampler(), kJd, kMars, c.span).has_value());
    EXPECT_GE(sky.queries.size(), c.fewest);
    EXPECT_LE(sky.queries.size(), c.most);
    EXPECT_EQ(sky.queries.back().first, kJd + std::min(c.span, 400.0));
  }
}

TEST(StationSearch, FirstSampleAfterTheTurn) {
  FakeSky sky{{{"Mars", 7.3}}};
  // Span 20: steps of 1/3 day; the first sample past 7.3 is the 22nd.
  const auto h = find_station(sky.sampler(), kJd, kMars, 20.0);
  ASSERT_TRUE(h.has_value());
  EXPECT_NEAR(*h, 22.0 / 3.0, 1e-12);
  EXPECT_EQ(sky.queries.size(), 22u);
}

TEST(StationSearch, NegativeZeroCountsAsATurn) {
  FakeSky sky{{{"Mars", std::nullopt}}, INFINITY, 0.25};
  EXPECT_EQ(find_station(sky.sampler(), kJd, kMars, 10.0), 0.25);
  // A chart speed of +0 against a later +1 is no turn.
  FakeSky still{{{"Mars", std::nullopt}}};
  EXPECT_FALSE(find_station(still.sampler(), kJd, {"Mars", 10.0, 0.0}, 10.0).has_value());
}

TEST(StationSearch, NothingIsAskedForTheLightsOrAnEmptySpan) {
  FakeSky sky{{{"Sun", 1.0}, {"Moon", 1.0}, {"Mars", 1.0}}};
  EXPECT_FALSE(find_station(sky.sampler(), kJd, {"Sun", 0, 1}, 10).has_value());
  EXPECT_FALSE(find_station(sky.sampler(), kJd, {"Moon", 0, 13}, 10).has_value());
  EXPECT_FALSE(find_station(sky.sampler(), kJd, kMars, 0.0).has_value());
  EXPECT_FALSE(find_station(sky.sampler(), kJd, kMars, -3.0).has_value());
  EXPECT_FALSE(find_station(sky.sampler(), kJd, kMars, NAN).has_value());
  EXPECT_TRUE(sky.queries.empty());
}

TEST(StationSearch, FailuresEndTheSearchWithoutAStation) {
  FakeSky beyond{{{"Mars", 8.0}}, 5.0};
  EXPECT_FALSE(find_station(beyond.sampler(), kJd, kMars, 10.0).has_value());
  EXPECT_EQ(beyond.queries.size(), 20u);  // 0.25 .. 5.0
  FakeSky unknown{{}};
  EXPECT_FALSE(find_station(unknown.sampler(), kJd, kMars, 10.0).has_value());
  EXPECT_EQ(unknown.queries.size(), 1u);
}

TEST(StationSearch, TwoBodiesShareSamplesAndGetTheirOwnResults) {
  FakeSky sky{{{"Mars", 2.1}, {"Venus", 4.6}}};
  const auto both = find_stations(sky.sampler(), kJd, kMars, kVenus, 10.0);
  EXPECT_EQ(both[0], 2.25);
  EXPECT_EQ(both[1], 4.75);
  // Both asked together until Mars turns, then Venus alone.
  ASSERT_EQ(sky.queries.size(), 19u);
  EXPECT_EQ(sky.queries[8].second, (std::vector<std::string>{"Mars", "Venus"}));
  EXPECT_EQ(sky.queries[9].second, (std::vector<std::string>{"Venus"}));

  FakeSky alone{{{"Mars", 2.1}, {"Venus", 4.6}}};
  EXPECT_EQ(find_station(alone.sampler(), kJd, kMars, 10.0), both[0]);
  EXPECT_EQ(find_station(alone.sampler(), kJd, kVenus, 10.0), both[1]);

  // One body that cannot be placed leaves the other searching.
  FakeSky partly{{{"Venus", 4.6}}};
  const auto one = find_stations(partly.sampler(), kJd, kMars, kVenus, 10.0);
  EXPECT_FALSE(one[0].has_value());
  EXPECT_EQ(one[1], 4.75);
}

TEST(StationSearch, MercuryTurnsRetrogradeOnTheEphemeris) {
  // Mercury's station of 2024-04-01 near 22:14 UT (published almanac
  // times), 12.43 days after kJd: with 1/3-day steps over 20 days the first
  // sample past it is the 38th.
  const EphemerisSampler source{&testing::excerpt_kernel_set(), 0.0};
  const auto h = find_station(speed_sampler(source), kJd, {"Mercury", 14.0, 1.0}, 20.0);
  ASSERT_TRUE(h.has_value());
  EXPECT_NEAR(*h, 38.0 / 3.0, 1e-9);
  // Running past the end of the loaded kernels finds nothing, and nothing fails.
  const double start = kernel_coverage(testing::excerpt_kernel_set())->second - 2.0;
  std::optional<double> speed;
  const std::string_view mercury[] = {"Mercury"};
  ASSERT_TRUE(source_speeds(source, start, mercury, speed));
  ASSERT_TRUE(speed.has_value());
  const auto late = find_station(speed_sampler(source), start, {"Mercury", 0.0, *speed}, 20.0);
  EXPECT_FALSE(late.has_value());
}

}  // namespace
}  // namespace pv
