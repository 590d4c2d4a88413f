/*
 * Checks the fixed-star catalogue and the search that places stars at a given date and finds their
 * conjunctions with chart points. `star_longitude_of_date` moves a J2000.0 catalogue longitude to
 * the date. `fixed_star_contacts` does this for every star and, when its sidereal flag is set,
 * subtracts the ayanamsa. It returns only the stars within orb of some point, in catalogue order,
 * each with sign, degree, minute and house from the given cusps. Alongside them it returns one
 * conjunction per star and point pair. Expected doubles are compared exactly, since they were
 * worked with the same float steps.
 */
#include "engine/chart/fixed_stars.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// Julian day of the J2000.0 epoch; at this date a star's longitude of date equals its catalogue
// value.
constexpr double kJ2000 = 2451545.0;
// Equal houses with house 1 starting at 0 Aries, so the house of a longitude is its sign number
// plus one, e.g. 149.829 falls in house 5 and 150.18 in house 6.
constexpr std::array<double, 12> equal_cusps{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};

// Looks up a catalogue row by exact name. On a miss it records a test failure but still returns
// the first row, so callers always get a valid reference.
const StarEntry& star(std::string_view name) {
  for (const StarEntry& s : fixed_star_catalogue()) {
    if (s.name == name) return s;
  }
  ADD_FAILURE() << "no star " << name;
  return fixed_star_catalogue()[0];
}

// Each row's name must sort strictly after the one before, so a duplicate or misplaced row fails
// too.
TEST(FixedStarCatalogue, SixtyOneRowsInAlphabeticalOrder) {
  const auto cat = fixed_star_catalogue();
  ASSERT_EQ(cat.size(), 61u);
  for (std::size_t i = 1; i < cat.size(); ++i) EXPECT_LT(cat[i - 1].name, cat[i].name);
  EXPECT_EQ(cat.front().name, "Acrux");
  EXPECT_EQ(cat.back().name, "Zosma");
  const StarEntry& regulus = star("Regulus");
  EXPECT_EQ(regulus.longitude, 149.829);
  EXPECT_EQ(regulus.latitude, 0.4648);
  EXPECT_EQ(regulus.magnitude, 1.4);
  EXPECT_EQ(star("Sirius").magnitude, -1.46);
  EXPECT_EQ(star("Deneb Adige").latitude, 59.9102);
  EXPECT_EQ(star("El Nath").longitude, 82.5766);
  // Column sums of the published catalogue (Python math.fsum) guard every row.
  double lon = 0, lat = 0, mag = 0;
  for (const StarEntry& s : cat) {
    lon += s.longitude;
    lat += s.latitude;
    mag += s.magnitude;
    // Every catalogue longitude must lie in [0, 360).
    EXPECT_GE(s.longitude, 0.0) << s.name;
    EXPECT_LT(s.longitude, 360.0) << s.name;
  }
  EXPECT_NEAR(lon, 9509.7967, 1e-9);
  EXPECT_NEAR(lat, 256.3899, 1e-9);
  EXPECT_NEAR(mag, 128.45, 1e-9);
}

// Expected longitudes of date: the precession formula evaluated independently
// in Python 3 (float arithmetic, math.fmod), digits as printed by repr().
struct DateCase {
  const char* what;
  double jd;
  double longitude;
};

TEST(FixedStars, LongitudeOfDate) {
  const DateCase cases[] = {
      {"J2000.0 gives the catalogue value", kJ2000, 149.829},
      {"2025-01-01", 2460676.5, 150.17825238119173},
  };
  for (const DateCase& c : cases) {
    // At J2000.0 no time has passed, so the value comes back unchanged; for 2025-01-01 Regulus has
    // moved about 0.349 degrees.
    EXPECT_EQ(star_longitude_of_date(149.829, c.jd), c.longitude) << c.what;
  }
  // The same rate carries a star across 0 Aries and back into [0, 360).
  EXPECT_EQ(star_longitude_of_date(359.99, kJ2000 + 36525.0), std::fmod(359.99 + 50.290966 * 100 / 3600, 360.0));
  // A tiny negative sum rounds up to 360 when brought into range: 0.
  EXPECT_EQ(star_longitude_of_date(-1e-14, kJ2000), 0.0);
}

TEST(FixedStars, EveryStarAtItsCatalogueLongitudeAtJ2000) {
  std::vector<PointLongitude> points;
  for (const StarEntry& s : fixed_star_catalogue()) points.push_back({std::string(s.name), s.longitude});
  // Each point sits exactly on one star, so an orb of 0 still catches all 61 stars, one per point.
  const auto found = fixed_star_contacts(kJ2000, equal_cusps, points, 0.0, false, 0.0);
  ASSERT_EQ(found.stars.size(), 61u);
  for (std::size_t i = 0; i < 61; ++i) {
    EXPECT_EQ(found.stars[i].ecliptic_longitude, fixed_star_catalogue()[i].longitude);
  }
  // Regulus at 149.829: Leo 29 deg 50 min, the 30th degree, house 5.
  const FixedStar& regulus = found.stars[49];
  ASSERT_EQ(regulus.name, "Regulus");
  EXPECT_EQ(regulus.sign, "Leo");
  EXPECT_EQ(regulus.degree, 29);
  EXPECT_EQ(regulus.minute, 50);
  // The symbolic degree counts the degree being passed through: degree 29 plus one.
  EXPECT_EQ(regulus.symbolic_degree, 30);
  EXPECT_EQ(regulus.house, 5);
  EXPECT_EQ(regulus.ecliptic_latitude, 0.4648);
  EXPECT_EQ(regulus.magnitude, 1.4);
}

TEST(FixedStars, RegulusIn2025) {
  const std::vector<PointLongitude> points{{"Sun", 150.0}};
  // Only Regulus lies within 1.5 of the Sun at 150 on this date.
  const auto found = fixed_star_contacts(2460676.5, equal_cusps, points, 1.5, false, 0.0);
  ASSERT_EQ(found.stars.size(), 1u);
  EXPECT_EQ(found.stars[0].name, "Regulus");
  EXPECT_EQ(found.stars[0].ecliptic_longitude, 150.17825238119173);
  // 10.7 minutes round to 11.
  EXPECT_EQ(found.stars[0].sign, "Virgo");
  EXPECT_EQ(found.stars[0].degree, 0);
  EXPECT_EQ(found.stars[0].minute, 11);
  EXPECT_EQ(found.stars[0].house, 6);
  ASSERT_EQ(found.contacts.size(), 1u);
  // 150.17825 - 150 rounded to two decimals.
  EXPECT_EQ(found.contacts[0].orb, 0.18);
}

struct OrbCase {
  const char* what;
  double point;
  double orb;
  std::size_t contacts;
  double reported_orb;
};

// Acrux at 221.861 (J2000.0); 223.361 - 221.861 is exactly 1.5 in binary.
TEST(FixedStars, OrbLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A separation equal to the orb counts, so the limit is inclusive; a negative or NaN orb fails
  // that comparison for every star.
  const OrbCase cases[] = {
      {"separation equal to the orb counts", 223.361, 1.5, 1, 1.5},
      {"1.5001 is outside", 223.3611, 1.5, 0, 0},
      {"the other side", 220.361, 1.5, 1, 1.5},
      {"orb 0 finds an exact coincidence", 221.861, 0.0, 1, 0.0},
      {"orb 0 misses anything else", 221.8611, 0.0, 0, 0},
      {"a negative orb finds nothing", 221.861, -1.0, 0, 0},
      {"a NaN orb finds nothing", 221.861, nan, 0, 0},
  };
  for (const OrbCase& c : cases) {
    const std::vector<PointLongitude> points{{"Mars", c.point}};
    const auto found = fixed_star_contacts(kJ2000, equal_cusps, points, c.orb, false, 0.0);
    std::size_t acrux = 0;
    for (const Aspect& a : found.contacts) {
      if (a.body1 != "Acrux") continue;
      ++acrux;
      EXPECT_EQ(a.orb, c.reported_orb) << c.what;
    }
    EXPECT_EQ(acrux, c.contacts) << c.what;
  }
}

TEST(FixedStars, SeparationsWrapAtAries) {
  // Scheat at 359.369 and a point at 0.5: 1.131 apart (Python: 360 - 358.869).
  const std::vector<PointLongitude> points{{"Moon", 0.5}};
  // The separation is taken the short way round: 0.5 + 360 - 359.369 = 1.131, reported as 1.13.
  const auto found = fixed_star_contacts(kJ2000, equal_cusps, points, 1.5, false, 0.0);
  ASSERT_EQ(found.contacts.size(), 1u);
  EXPECT_EQ(found.contacts[0].body1, "Scheat");
  EXPECT_EQ(found.contacts[0].orb, 1.13);
}

TEST(FixedStars, SiderealShift) {
  // Python: fmod(fmod(e - 24.2, 360) + 360, 360) with e of date; the second
  // reduction through e + 360 moves the last bits (…172 becomes …174).
  const DateCase cases[] = {
      {"J2000.0", kJ2000, 125.62900000000002},
      {"2025-01-01", 2460676.5, 125.97825238119174},
  };
  for (const DateCase& c : cases) {
    const std::vector<PointLongitude> points{{"Sun", 126.0}};
    // 149.829 - 24.2 gives 125.629 at J2000.0, and only Regulus then lies within 1.0 of the Sun at
    // 126.
    const auto found = fixed_star_contacts(c.jd, equal_cusps, points, 1.0, true, 24.2);
    ASSERT_EQ(found.stars.size(), 1u) << c.what;
    EXPECT_EQ(found.stars[0].name, "Regulus") << c.what;
    EXPECT_EQ(found.stars[0].ecliptic_longitude, c.longitude) << c.what;
  }
  // An ayanamsa that leaves a tiny negative remainder gives 0, never 360.
  const std::vector<PointLongitude> at_zero{{"Sun", 0.0}};
  // Regulus minus this ayanamsa is -1e-14, which the range reduction turns into 0 so an orb of 0
  // still meets the Sun at 0.
  const double ayanamsa = star_longitude_of_date(149.829, kJ2000) + 1e-14;
  const auto found = fixed_star_contacts(kJ2000, equal_cusps, at_zero, 0.0, true, ayanamsa);
  ASSERT_EQ(found.stars.size(), 1u);
  EXPECT_EQ(found.stars[0].ecliptic_longitude, 0.0);
}

TEST(FixedStars, OneStarOnTwoPointsAndOrder) {
  // Castor (110.2421) and Pollux (113.2175) are both within 2.5 of both
  // points; contacts come by star, then in the order of the points.
  const std::vector<PointLongitude> points{{"Venus", 112.0}, {"Jupiter", 111.0}, {"Mars", 50.0}};
  // Mars at 50 is near neither star and gives no contact.
  const auto found = fixed_star_contacts(kJ2000, equal_cusps, points, 2.5, false, 0.0);
  ASSERT_EQ(found.stars.size(), 2u);
  EXPECT_EQ(found.stars[0].name, "Castor");
  EXPECT_EQ(found.stars[1].name, "Pollux");
  ASSERT_EQ(found.contacts.size(), 4u);
  const std::string_view pairs[4][2] = {
      {"Castor", "Venus"}, {"Castor", "Jupiter"}, {"Pollux", "Venus"}, {"Pollux", "Jupiter"}};
  // The contacts keep the order of the points as given, Venus before Jupiter, not their order by
  // longitude.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(found.contacts[i].body1, pairs[i][0]);
    EXPECT_EQ(found.contacts[i].body2, pairs[i][1]);
  }
  // The other three orbs are about 0.76, 1.22 and 2.22.
  EXPECT_EQ(found.contacts[0].orb, 1.76);  // 112 - 110.2421
  for (const Aspect& a : found.contacts) {
    EXPECT_EQ(a.aspect_type, "Conjunction");
    EXPECT_EQ(a.symbol, "\u260C");
    EXPECT_EQ(a.angle, 0.0);
    EXPECT_EQ(a.max_orb, 2.5);
    EXPECT_FALSE(a.is_major.has_value());
    EXPECT_TRUE(a.is_applying);
  }
}

TEST(FixedStars, UnusualInputsDoNotFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // No points, NaN and infinite longitudes: no contacts.
  EXPECT_TRUE(fixed_star_contacts(kJ2000, equal_cusps, {}, 1.5, false, 0.0).stars.empty());
  const std::vector<PointLongitude> odd{{"A", nan}, {"B", inf}, {"C", -inf}};
  EXPECT_TRUE(fixed_star_contacts(kJ2000, equal_cusps, odd, 1.5, false, 0.0).contacts.empty());
  // A NaN date or ayanamsa places no star.
  const std::vector<PointLongitude> one{{"Sun", 150.0}};
  EXPECT_TRUE(fixed_star_contacts(nan, equal_cusps, one, 1.5, false, 0.0).stars.empty());
  EXPECT_TRUE(fixed_star_contacts(kJ2000, equal_cusps, one, 1.5, true, nan).stars.empty());
  // An infinite orb takes every star; its max_orb passes unrounded (null in JSON).
  const auto all = fixed_star_contacts(kJ2000, {}, one, inf, false, 0.0);
  EXPECT_EQ(all.stars.size(), 61u);
  EXPECT_EQ(all.contacts.size(), 61u);
  EXPECT_TRUE(std::isinf(all.contacts[0].max_orb));
  // Without twelve cusps every star is in house 1.
  EXPECT_EQ(all.stars[49].house, 1);
}

TEST(FixedStars, JsonKeyOrder) {
  const std::vector<PointLongitude> points{{"Sun", 150.0}};
  const auto found = fixed_star_contacts(kJ2000, equal_cusps, points, 1.5, false, 0.0);
  std::string out;
  JsonWriter w(out);
  write_json(w, found.stars[0]);
  EXPECT_EQ(out,
            "{\"name\":\"Regulus\",\"symbol\":\"\u2605\",\"sign\":\"Leo\",\"sign_symbol\":\"\u264C\","
            "\"degree\":29,\"minute\":50,\"ecliptic_longitude\":149.829,\"ecliptic_latitude\":0.4648,"
            "\"house\":5,\"magnitude\":1.4,\"symbolic_degree\":30}");
  out.clear();
  // A fresh writer over the cleared string, so this output holds only the contact record.
  JsonWriter a(out);
  write_json(a, found.contacts[0]);
  // A star contact leaves `is_major` out.
  EXPECT_EQ(out,
            "{\"body1\":\"Regulus\",\"body2\":\"Sun\",\"aspect_type\":\"Conjunction\","
            "\"symbol\":\"\u260C\",\"angle\":0.0,\"orb\":0.17,\"max_orb\":1.5,\"is_applying\":true}");
}

}  // namespace
}  // namespace pv
