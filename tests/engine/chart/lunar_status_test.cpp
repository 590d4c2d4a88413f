/*
 * Checks the Moon's status record and the lunar mansion table. compute_lunar_status receives
 * points built by chart_planet_of against equal 30-degree cusps. It takes the first Sun and the
 * first Moon by exact name and derives phase, illumination, age, sign, dignity, speed class, house
 * and mansion from them; without a Moon it returns nothing. Expected values are already rounded
 * and compared exactly, so the tests also fix each field's decimals and how a value that would
 * round to 360 wraps. lunar_mansion_of is also tested on its own, including longitudes within an
 * ulp of a boundary and non-finite or huge input.
 */
#include "engine/chart/lunar_status.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/chart/chart_points.hpp"
#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

// Cusp k + 1 sits at 30k, so a longitude's house is its 30-degree step plus one: 123.45678 falls
// in house 5.
constexpr std::array<double, 12> equal_cusps{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every test point goes through chart_planet_of with the same cusps, so any moon_house checked
// below comes from equal_cusps.
ChartPlanet point(std::string name, double longitude, double speed = 0.0) {
  return chart_planet_of(SkyPoint{std::move(name), longitude, speed, false}, equal_cusps);
}

// The default Moon speed of 13 lies inside the average band (12.5 to 13.5), so phase cases never
// depend on speed.
std::optional<LunarStatus> status_of(double sun, double moon, double speed = 13.0) {
  const std::vector<ChartPlanet> points{point("Sun", sun, 1.0), point("Moon", moon, speed)};
  return compute_lunar_status(points);
}

// Expected phase numbers: the formulas of the record table evaluated
// independently in Python 3 (math.cos, round() on the exact binary value).
struct PhaseCase {
  const char* what;
  double sun;
  double moon;
  std::string_view key;
  // Runs 1 to 4, and each quarter covers two of the eight phase names.
  unsigned quarter;
  // Moon minus Sun, wrapped into [0, 360) and rounded to 2 decimals.
  double elongation;
  // These values fit 50 * (1 - cos elongation) at one decimal: 70 gives 32.899, shown as 32.9, and
  // 200 gives 96.98, shown as 97.0.
  double illumination;
  // Grows in proportion to elongation, rounded to one decimal: 90 gives 7.4 and 180 gives 14.8.
  double age;
  // True below 180, including exactly 0; an elongation of 180 counts as waning.
  bool waxing;
};

TEST(LunarStatus, PhaseFromElongation) {
  const PhaseCase cases[] = {
      {"first quarter", 0, 90, "first_quarter", 2, 90.0, 50.0, 7.4, true},
      {"full", 0, 200, "full_moon", 3, 200.0, 97.0, 16.4, false},
      {"exact opposition is no longer waxing", 0, 180, "full_moon", 3, 180.0, 100.0, 14.8, false},
      {"22.5 opens the crescent", 0, 22.5, "waxing_crescent", 1, 22.5, 3.8, 1.8, true},
      {"337.5 closes the circle", 0, 337.5, "new_moon", 1, 337.5, 3.8, 27.7, false},
      {"behind the Sun wraps", 10, 5, "new_moon", 1, 355.0, 0.2, 29.1, false},
      {"across 0 Aries", 300, 10, "first_quarter", 2, 70.0, 32.9, 5.7, true},
      {"conjunction", 100, 100, "new_moon", 1, 0.0, 0.0, 0.0, true},
      // -1e-14 + 360 rounds to exactly 360: conjunction, not 360.
      {"tiny negative remainder", 1e-14, 0, "new_moon", 1, 0.0, 0.0, 0.0, true},
      // 359.996 shows as 360.00 at 2 decimals: reported as 0 in [0, 360).
      {"elongation rounding to 360", 0, 359.996, "new_moon", 1, 0.0, 0.0, 29.5, false},
      {"NaN Moon counts as conjunction", 0, kNaN, "new_moon", 1, 0.0, 0.0, 0.0, true},
  };
  for (const PhaseCase& c : cases) {
    const auto s = status_of(c.sun, c.moon);
    ASSERT_TRUE(s.has_value()) << c.what;
    EXPECT_EQ(s->phase_key, c.key) << c.what;
    EXPECT_EQ(s->phase_quarter, c.quarter) << c.what;
    // At 359.996 only the reported elongation wraps to 0.0, while age 29.5 and waxing false still
    // follow the unrounded angle.
    EXPECT_EQ(s->elongation, c.elongation) << c.what;
    EXPECT_EQ(s->illumination_percentage, c.illumination) << c.what;
    EXPECT_EQ(s->moon_age_days, c.age) << c.what;
    EXPECT_EQ(s->is_waxing, c.waxing) << c.what;
  }
}

// Phase bands are 45 degrees wide with edges at 22.5 + 45k. Rows from 67.5 on sit exactly on a
// lower edge, which shows an edge belongs to the phase above it. The 337.4999 row stays just short
// of the edge where New Moon begins again.
TEST(LunarStatus, EveryPhaseRowHasItsNameGlyphAndQuarter) {
  struct Row {
    double g;
    std::string_view key, name, glyph;
    unsigned quarter;
  };
  const Row rows[] = {
      {0, "new_moon", "New Moon", "\U0001F311", 1},
      {45, "waxing_crescent", "Waxing Crescent", "\U0001F312", 1},
      {67.5, "first_quarter", "First Quarter", "\U0001F313", 2},
      {112.5, "waxing_gibbous", "Waxing Gibbous", "\U0001F314", 2},
      {157.5, "full_moon", "Full Moon", "\U0001F315", 3},
      {202.5, "waning_gibbous", "Waning Gibbous", "\U0001F316", 3},
      {247.5, "third_quarter", "Third Quarter", "\U0001F317", 4},
      {292.5, "waning_crescent", "Waning Crescent", "\U0001F318", 4},
      {337.4999, "waning_crescent", "Waning Crescent", "\U0001F318", 4},
  };
  for (const Row& r : rows) {
    const auto s = status_of(0, r.g);
    EXPECT_EQ(s->phase_key, r.key) << r.g;
    EXPECT_EQ(s->phase_name, r.name) << r.g;
    EXPECT_EQ(s->glyph, r.glyph) << r.g;
    EXPECT_EQ(s->phase_quarter, r.quarter) << r.g;
  }
}

TEST(LunarStatus, MoonSignDignityAndSpeed) {
  struct Case {
    double moon;
    double speed;
    std::string_view sign;
    std::int64_t degree, minute;
    std::string_view dignity;
    std::string_view speed_status;
    double rounded_speed;
  };
  // Speed classes traced: 12.4 is slow, 12.5 and 13.5 are average, and 13.5001 is swift, so both
  // ends of the average band are inclusive. A NaN speed is classed as average and reported as NaN.
  // Speeds are rounded to 2 decimals, so 14.876 becomes 14.88. 33.25 reads as Taurus 3 degrees 15
  // minutes.
  const Case cases[] = {
      {90.0, 13.5, "Cancer", 0, 0, "Domicile", "average", 13.5},
      {33.25, 12.4, "Taurus", 3, 15, "Exaltation", "slow", 12.4},
      {275.0, 12.5, "Capricorn", 5, 0, "Detriment", "average", 12.5},
      {215.5, 13.5001, "Scorpio", 5, 30, "Fall", "swift", 13.5},
      {200.0, 14.876, "Libra", 20, 0, "Peregrine", "swift", 14.88},
      {10.0, kNaN, "Aries", 10, 0, "Peregrine", "average", kNaN},
  };
  for (const Case& c : cases) {
    const auto s = status_of(0, c.moon, c.speed);
    EXPECT_EQ(s->moon_sign, c.sign) << c.moon;
    EXPECT_EQ(s->moon_degree, c.degree) << c.moon;
    EXPECT_EQ(s->moon_minute, c.minute) << c.moon;
    EXPECT_EQ(s->essential_dignity, c.dignity) << c.moon;
    EXPECT_EQ(s->speed_status, c.speed_status) << c.moon;
    if (std::isnan(c.rounded_speed)) {
      EXPECT_TRUE(std::isnan(s->moon_speed));
    } else {
      EXPECT_EQ(s->moon_speed, c.rounded_speed) << c.moon;
    }
  }
}

TEST(LunarStatus, HouseAndLongitudeComeFromTheMoonPoint) {
  const auto s = status_of(0, 123.45678);
  EXPECT_EQ(s->moon_house, 5);
  // The longitude is rounded to 3 decimals.
  EXPECT_EQ(s->moon_longitude, 123.457);
  // 359.9996 would show as 360.000: it is reported as 0 like its sign, Aries 0.
  EXPECT_EQ(status_of(0, 359.9996)->moon_longitude, 0.0);
}

// Later duplicates are ignored: the elongation 90 - 10 = 80 uses the first Sun, and Cancer comes
// from the Moon at 90, not the one at 300.
TEST(LunarStatus, FirstMoonAndFirstSunServe) {
  const std::vector<ChartPlanet> points{point("Moon", 90), point("Sun", 10), point("Sun", 80),
                                        point("Moon", 300)};
  const auto s = compute_lunar_status(points);
  EXPECT_EQ(s->elongation, 80.0);
  EXPECT_EQ(s->moon_sign, "Cancer");
}

TEST(LunarStatus, NoSunMeasuresFromAries) {
  const std::vector<ChartPlanet> points{point("Moon", 45.0)};
  // With no Sun, the elongation is the Moon's own longitude, 45, which lies in the waxing crescent
  // band (22.5 to 67.5).
  const auto s = compute_lunar_status(points);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->elongation, 45.0);
  EXPECT_EQ(s->phase_key, "waxing_crescent");
}

TEST(LunarStatus, NoMoonIsAbsentAndWritesEmptyObject) {
  // The lower-case "moon" does not match, so a Sun alone gives no status.
  const std::vector<ChartPlanet> points{point("Sun", 45.0), point("moon", 10.0)};
  const auto s = compute_lunar_status(points);
  EXPECT_FALSE(s.has_value());
  EXPECT_FALSE(compute_lunar_status({}).has_value());
  std::string out;
  JsonWriter w(out);
  lunar_status_to_json(w, s);
  // An empty optional is written as an empty object, not as null.
  EXPECT_EQ(out, "{}");
}

struct MansionCase {
  double longitude;
  unsigned number;
};

TEST(LunarMansion, IndexUsesTheUnroundedWidth) {
  // The number is the floor of longitude / (360/28), taken modulo 28, plus one. Negative values
  // wrap, so -1 gives 28, and any non-finite value gives mansion 1.
  const MansionCase cases[] = {
      {0.0, 1},
      {12.858, 2},  // above the exact start 12.857142..., below the stored 12.86
      {12.857, 1},
      {90.0, 8},    // 90 / (360/28) is exactly 7 in binary
      {180.0, 15},
      {359.999, 28},
      {360.0, 1},   // 28 taken modulo 28
      {-1.0, 28},   // a caller's negative longitude stays in the table
      {-360.0, 1},
      {735.0, 2},  // 735 - 720 = 15
      {kNaN, 1},
      {std::numeric_limits<double>::infinity(), 1},
      {-std::numeric_limits<double>::infinity(), 1},
  };
  for (const MansionCase& c : cases) {
    EXPECT_EQ(lunar_mansion_of(c.longitude).number, c.number) << c.longitude;
  }
  // Huge finite longitudes stay in the table rather than overflow an integer.
  for (const double x : {1e300, -1e300, 1e20}) {
    const unsigned n = lunar_mansion_of(x).number;
    // Only the range is checked here, since the exact remainder of these values is not worked out.
    EXPECT_TRUE(n >= 1 && n <= 28) << x;
  }
}

// The doubles nearest a boundary k * 360/28 lie within an ulp of it; the
// floating quotient longitude / (360/28) rounds some of those just below the
// boundary up onto it. Expected mansions: floor(28x / 360) with x read exactly,
// Python 3 fractions.Fraction (and x and its neighbours from math.nextafter).
TEST(LunarMansion, LongitudesWithinAnUlpOfABoundary) {
  const MansionCase cases[] = {
      {115.71428571428571, 9},   // just below 9 * 360/28
      {115.71428571428572, 10},
      {167.14285714285714, 13},  // just below 13 * 360/28
      {167.14285714285717, 14},
      {231.42857142857142, 18},  // just below 18 * 360/28
      {231.42857142857144, 19},
      {244.28571428571428, 19},  // just below 19 * 360/28
      {244.2857142857143, 20},
      {334.2857142857143, 26},   // just below 26 * 360/28
      {334.28571428571433, 27},
      {12.857142857142858, 2},   // just above 360/28
      {12.857142857142856, 1},
      {89.99999999999999, 7},
      {-5e-324, 28},             // the smallest step below 0 Aries
  };
  for (const MansionCase& c : cases) {
    EXPECT_EQ(lunar_mansion_of(c.longitude).number, c.number) << c.longitude;
  }
}

TEST(LunarMansion, TableFollowsTheWidth) {
  for (unsigned k = 0; k < 28; ++k) {
    // Each mansion's midpoint is far from any rounding edge, so it must map to number k + 1.
    const LunarMansion& m = lunar_mansion_of((k + 0.5) * 360.0 / 28.0);
    EXPECT_EQ(m.number, k + 1);
    // Stored start and end are k * 360/28 and (k + 1) * 360/28 at 2 decimals.
    EXPECT_EQ(m.degree_start, round_to_decimals(k * 90.0 / 7.0, 2)) << k;
    EXPECT_EQ(m.degree_end, round_to_decimals((k + 1) * 90.0 / 7.0, 2)) << k;
  }
  EXPECT_EQ(lunar_mansion_of(0).arabic_name, "Al-Sharatain");
  EXPECT_EQ(lunar_mansion_of(90).arabic_name, "Al-Nathrah");
  EXPECT_EQ(lunar_mansion_of(350).name, "The Belly of the Fish");
  EXPECT_EQ(lunar_mansion_of(350).sign, "Pisces - Aries");
}

TEST(LunarStatus, JsonKeyOrder) {
  // With the Sun at 0 and the Moon at 90 the result is first quarter, house 4 and mansion 8, which
  // starts at 90.0.
  const auto s = status_of(0, 90, 13.5);
  std::string out;
  JsonWriter w(out);
  lunar_status_to_json(w, s);
  // The key order is fixed, the mansion is nested as an object in the last key, and whole doubles
  // are written with a trailing .0.
  EXPECT_EQ(out,
            "{\"phase_key\":\"first_quarter\",\"phase_name\":\"First Quarter\",\"phase_quarter\":2,"
            "\"glyph\":\"\U0001F313\",\"elongation\":90.0,\"illumination_percentage\":50.0,"
            "\"moon_age_days\":7.4,\"is_waxing\":true,\"moon_sign\":\"Cancer\",\"moon_degree\":0,"
            "\"moon_minute\":0,\"moon_longitude\":90.0,\"moon_house\":4,\"moon_speed\":13.5,"
            "\"speed_status\":\"average\",\"essential_dignity\":\"Domicile\","
            "\"lunar_mansion\":{\"number\":8,\"arabic_name\":\"Al-Nathrah\","
            "\"name\":\"The Manger (Praesepe)\",\"sign\":\"Cancer\",\"degree_start\":90.0,"
            "\"degree_end\":102.86}}");
}

}  // namespace
}  // namespace pv
