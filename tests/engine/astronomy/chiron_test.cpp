#include "engine/astronomy/chiron.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pv {
namespace {

struct ChironCase {
  double jd;
  double offset;
  double longitude;
  double speed;
  bool retrograde;
};

// From tests/data/oracles/chiron_values.py: the table's samples (chiron.csv
// beside chiron.bin) through a Catmull-Rom segment written from the
// interpolation formulas.
const ChironCase cases[] = {
    {2396396.5, 0.0, 233.33735651019657, 0.1036, false},  // first available date
    {2451544.5, 0.0, 251.56039352193443, 0.1146, false},  // sample 13,788
    {2451545.0, 0.0, 251.61761026768113, 0.1143, false},
    {2460676.5, 0.0, 19.002769121658275, 0.002, false},
    {2460676.5, 24.206343, 354.7964261216582, 0.002, false},
    {2415020.31, 0.0, 258.8746678646652, 0.112, false},
    {2506664.4, 0.0, 256.06409874135807, 0.1204, false},  // last segment
    {2506660.5, 0.0, 255.59564481127654, 0.1197, false},  // sample 27,567
    {2433282.5, 300.0, 315.7771940647988, 0.1137, false},
    {2451700.5, 0.0, 254.09011396737856, -0.0706, true},
};

TEST(ChironPosition, Interpolates) {
  for (const ChironCase& c : cases) {
    const ChironPosition p = chiron_position(c.jd, c.offset);
    ASSERT_NE(p.state, ChironState::Unavailable) << c.jd;
    EXPECT_NEAR(p.longitude, c.longitude, 1e-9) << c.jd;
    EXPECT_EQ(p.speed, c.speed) << c.jd;
    EXPECT_EQ(p.state, c.retrograde ? ChironState::Retrograde : ChironState::Direct) << c.jd;
  }
}

TEST(ChironPosition, SampleDatesGiveTheSamples) {
  // Sample 13,788 (2000-01-01) holds exactly 23.24011305610913 rad.
  const ChironPosition p = chiron_position(2451544.5, 0.0);
  EXPECT_EQ(p.longitude, std::fmod(23.24011305610913 * 57.29577951308232, 360.0));
  // Sample 1 (1849-01-04), 4.072505139002756 rad, less an offset of 240.
  const ChironPosition q = chiron_position(2396396.5, 240.0);
  EXPECT_EQ(q.longitude, 4.072505139002756 * 57.29577951308232 - 240.0 + 360.0);
}

TEST(ChironPosition, AvailabilityLimits) {
  struct Case {
    double jd;
    bool available;
  };
  const Case limits[] = {
      {2396392.5, false},  // sample 0: no sample before it
      {2396396.4, false},
      {2396396.5, true},
      {2506664.4999, true},
      {2506664.5, false},  // segment 27,568 has no sample after its end
      {2506668.5, false},  // the last sample
      {1e300, false},
      {-1e300, false},
      {std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : limits) {
    EXPECT_EQ(chiron_position(c.jd, 0.0).state != ChironState::Unavailable, c.available) << c.jd;
  }
}

TEST(ChironPosition, TinyBackwardSpeedIsRetrogradeNegativeZero) {
  // Just past the station of 2000-03-27 the speed is -3.0e-5 deg/day.
  const ChironPosition p = chiron_position(2451631.4539, 0.0);
  EXPECT_EQ(p.state, ChironState::Retrograde);
  EXPECT_EQ(p.speed, 0.0);
  EXPECT_TRUE(std::signbit(p.speed));
  EXPECT_NEAR(p.longitude, 257.23826550502486, 1e-9);
}

}  // namespace
}  // namespace pv
