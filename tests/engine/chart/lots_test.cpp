/*
 * Checks the lots that compute_arabic_parts derives from named longitudes and a list of house
 * cusps. The Sun's house picks day or night, and that choice sets the order of each formula's last
 * two terms. Each test builds a point list (most use chart_points) and a cusp list, then compares
 * the returned vector by index, so the order of the eleven lots is under test as well. Further
 * cases cover name lookup order, short or empty inputs, the wrap into [0, 360), non-finite
 * longitudes and the JSON key order.
 */
#include "engine/chart/lots.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// Cusp 7 at 0 deg: a Sun at 10 deg stands in house 7 (day).
constexpr std::array<double, 12> day_cusps{180, 210, 240, 270, 300, 330, 0, 30, 60, 90, 120, 150};
// Cusp 1 at 0 deg: the same Sun stands in house 1 (night).
constexpr std::array<double, 12> night_cusps{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};

// The day and night tables below were worked from these nine points, so changing any longitude
// breaks them. Tests that erase by position also rely on this order: index 3 is Venus.
std::vector<PointLongitude> chart_points() {
  return {{"Sun", 10},     {"Moon", 100},   {"Mercury", 20},   {"Venus", 50},
          {"Mars", 300},   {"Jupiter", 150}, {"Saturn", 250},  {"Ascendant", 200},
          {"Midheaven", 110}};
}

struct LotExpectation {
  std::string_view name;
  double longitude;
  std::uint8_t house;
  std::string_view formula;
};

// Longitudes are compared exactly, with no tolerance; this works only because every expected sum
// is exact in binary. All lots from one call share the same diurnal flag.
void expect_lots(const std::vector<ArabicPart>& lots, std::span<const LotExpectation> expected,
                 bool diurnal) {
  // A failed ASSERT here returns from this helper only, not from the calling test.
  ASSERT_EQ(lots.size(), expected.size());
  for (std::size_t i = 0; i < lots.size(); ++i) {
    EXPECT_EQ(lots[i].name, expected[i].name);
    EXPECT_EQ(lots[i].ecliptic_longitude, expected[i].longitude) << expected[i].name;
    EXPECT_EQ(lots[i].house, expected[i].house) << expected[i].name;
    EXPECT_EQ(lots[i].formula_used, expected[i].formula) << expected[i].name;
    EXPECT_EQ(lots[i].is_diurnal, diurnal) << expected[i].name;
  }
}

// Longitudes worked by hand from the lot table (Ascendant 200, Sun 10,
// Moon 100, Mercury 20, Venus 50, Mars 300, Jupiter 150, Saturn 250,
// cusp 8 at 30 by day, 210 by night); every sum is exact in binary.
TEST(ArabicParts, DayFormulas) {
  // Fortune traced: 200 + 100 - 10 = 290, which lies between cusp 4 (270) and cusp 5 (300) of
  // day_cusps, so house 4.
  const LotExpectation expected[] = {
      {"Fortune", 290, 4, "ASC + Moon - Sun (Day)"},
      {"Spirit", 110, 10, "ASC + Sun - Moon (Day)"},
      {"Eros", 140, 11, "ASC + Venus - Spirit (Day)"},  // uses Spirit made above
      {"Necessity", 110, 10, "ASC + Fortune - Mercury (Day)"},
      {"Courage", 190, 1, "ASC + Fortune - Mars (Day)"},
      {"Victory", 60, 9, "ASC + Jupiter - Fortune (Day)"},
      {"Nemesis", 240, 3, "ASC + Fortune - Saturn (Day)"},
      {"Marriage", 0, 7, "ASC + Venus - Saturn (Day)"},
      {"Commerce", 210, 2, "ASC + Mercury - Sun (Day)"},
      {"Sickness", 250, 3, "ASC + Mars - Saturn (Day)"},
      {"Death", 130, 11, "ASC + House 8 - Moon (Day)"},  // cusp 8 = 30
  };
  const auto lots = compute_arabic_parts(chart_points(), day_cusps);
  expect_lots(lots, expected, true);
  // Checked again in the test body because the ASSERT inside expect_lots cannot stop this test
  // before lots[7] is read.
  ASSERT_EQ(lots.size(), 11u);
  // 400 - 360 lands on an exact zero, written as +0.
  EXPECT_FALSE(std::signbit(lots[7].ecliptic_longitude));
}

TEST(ArabicParts, NightSwapsTheTwoPoints) {
  // Fortune by night: 200 + 10 - 100 = 110, which lies in house 4 of night_cusps (90 to 120).
  // Death: 200 + 100 - 210 = 90 falls exactly on cusp 4, and a value on a cusp counts as that
  // cusp's house.
  const LotExpectation expected[] = {
      {"Fortune", 110, 4, "ASC + Sun - Moon (Night)"},
      {"Spirit", 290, 10, "ASC + Moon - Sun (Night)"},
      {"Eros", 80, 3, "ASC + Spirit - Venus (Night)"},
      {"Necessity", 110, 4, "ASC + Mercury - Fortune (Night)"},
      {"Courage", 30, 2, "ASC + Mars - Fortune (Night)"},
      {"Victory", 160, 6, "ASC + Fortune - Jupiter (Night)"},
      {"Nemesis", 340, 12, "ASC + Saturn - Fortune (Night)"},
      {"Marriage", 40, 2, "ASC + Saturn - Venus (Night)"},
      {"Commerce", 190, 7, "ASC + Sun - Mercury (Night)"},
      {"Sickness", 150, 6, "ASC + Saturn - Mars (Night)"},
      {"Death", 90, 4, "ASC + Moon - House 8 (Night)"},  // cusp 8 = 210
  };
  // night_cusps places the Sun at 10 in house 1, which selects the night formulas.
  const auto lots = compute_arabic_parts(chart_points(), night_cusps);
  expect_lots(lots, expected, false);
}

TEST(ArabicParts, GlyphsSignsAndDegrees) {
  const auto lots = compute_arabic_parts(chart_points(), day_cusps);
  const std::string_view glyphs[] = {"\u2297",     "\U0001F715", "\U0001F3F9", "\u26D3",
                                     "\U0001F6E1", "\U0001F3C6", "\u2696",     "\U0001F48D",
                                     "\u2624",     "\u2695",     "\u2620"};
  // The glyph list is compared by index, so it must follow the lot order of the result.
  for (std::size_t i = 0; i < lots.size(); ++i) EXPECT_EQ(lots[i].symbol, glyphs[i]) << i;
  // Fortune at 290: Capricorn 20 deg 0 min, the 20th degree.
  EXPECT_EQ(lots[0].sign, "Capricorn");
  EXPECT_EQ(lots[0].sign_symbol, "\u2651");
  // 290 - 270 = 20 whole degrees into Capricorn, with no minutes left over.
  EXPECT_EQ(lots[0].degree, 20);
  EXPECT_EQ(lots[0].minute, 0);
  EXPECT_EQ(lots[0].symbolic_degree, 20);
}

// count is the number of lots expected from the call; zero means the call returned nothing.
struct SetCase {
  const char* what;
  std::vector<PointLongitude> points;
  std::size_t count;
};

TEST(ArabicParts, NeedsSunAndAscendant) {
  // Only the exact names "Sun" and "Ascendant" decide whether any lots are made. The last case
  // shows every other point may be absent and all eleven lots still come out.
  const SetCase cases[] = {
      {"no Sun", {{"Moon", 100}, {"Ascendant", 200}}, 0},
      {"no Ascendant", {{"Sun", 10}, {"Moon", 100}}, 0},
      {"names are exact", {{"sun", 10}, {"Ascendant", 200}}, 0},
      {"empty list", {}, 0},
      {"Sun and Ascendant alone", {{"Sun", 10}, {"Ascendant", 200}}, 11},
  };
  for (const SetCase& c : cases) {
    EXPECT_EQ(compute_arabic_parts(c.points, day_cusps).size(), c.count) << c.what;
  }
}

TEST(ArabicParts, MissingNamesCountAsZero) {
  // No Venus: Eros = 200 + 0 - 110, Marriage = 200 + 0 - 250 = -50 -> 310.
  std::vector<PointLongitude> points = chart_points();
  // Index 3 of chart_points is Venus.
  points.erase(points.begin() + 3);
  const auto lots = compute_arabic_parts(points, day_cusps);
  EXPECT_EQ(lots[2].ecliptic_longitude, 90.0);
  EXPECT_EQ(lots[7].ecliptic_longitude, 310.0);
  // The formula text still names Venus, even though Venus was taken as zero.
  EXPECT_EQ(lots[7].formula_used, "ASC + Venus - Saturn (Day)");
}

TEST(ArabicParts, LookupOrderLotsThenPointsThenCusp) {
  std::vector<PointLongitude> points = chart_points();
  points.push_back({"Fortune", 5});   // shadowed by the lot made in this call
  points.push_back({"Moon", 7});      // the first Moon serves
  points.push_back({"House 8", 45});  // a point of that name beats cusp 8
  const auto lots = compute_arabic_parts(points, day_cusps);
  EXPECT_EQ(lots[0].ecliptic_longitude, 290.0);
  // 200 + 290 - 20 = 470, which wraps to 110. That result comes from the lot Fortune at 290, not
  // from the point named Fortune at 5.
  EXPECT_EQ(lots[3].ecliptic_longitude, 110.0);   // Necessity uses the lot Fortune
  EXPECT_EQ(lots[10].ecliptic_longitude, 145.0);  // 200 + 45 - 100
}

TEST(ArabicParts, CuspListsOtherThanTwelve) {
  // Eleven cusps: every house is 1, so night, but cusp 8 still serves Death.
  const std::span<const double> eleven(day_cusps.data(), 11);
  // With eleven cusps the Sun is placed in house 1, which selects the night formulas, so Death
  // becomes ASC + Moon - House 8.
  auto lots = compute_arabic_parts(chart_points(), eleven);
  EXPECT_FALSE(lots[0].is_diurnal);
  EXPECT_EQ(lots[0].house, 1);
  EXPECT_EQ(lots[10].ecliptic_longitude, 270.0);  // 200 + 100 - 30 (cusp 8)
  // Seven cusps: no cusp 8, so "House 8" counts as 0.
  lots = compute_arabic_parts(chart_points(), std::span<const double>(day_cusps.data(), 7));
  EXPECT_EQ(lots[10].ecliptic_longitude, 300.0);  // 200 + 100 - 0
  // No cusps at all: night, house 1.
  lots = compute_arabic_parts(chart_points(), {});
  // An empty cusp list still yields all eleven lots, so only a missing Sun or Ascendant empties
  // the result.
  EXPECT_EQ(lots.size(), 11u);
  EXPECT_FALSE(lots[0].is_diurnal);
  EXPECT_EQ(lots[10].ecliptic_longitude, 300.0);
}

TEST(ArabicParts, NormalisationNeverReaches360) {
  // 0 + 0 - 1e-14 leaves a remainder whose sum with 360 rounds to 360: 0.
  const std::vector<PointLongitude> points{{"Sun", 1e-14}, {"Moon", 0}, {"Ascendant", 0}};
  // The Sun at 1e-14 lies in house 7 of day_cusps, so this is a day chart and Fortune is 0 + 0 -
  // 1e-14.
  const auto lots = compute_arabic_parts(points, day_cusps);
  EXPECT_EQ(lots[0].ecliptic_longitude, 0.0);
  // The sign is read from the wrapped value, so the result lands in Aries.
  EXPECT_EQ(lots[0].sign, "Aries");
  for (const ArabicPart& p : lots) {
    EXPECT_GE(p.ecliptic_longitude, 0.0) << p.name;
    EXPECT_LT(p.ecliptic_longitude, 360.0) << p.name;
  }
}

TEST(ArabicParts, NonFiniteLongitudesDoNotFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<PointLongitude> points{
      {"Sun", 10}, {"Moon", nan}, {"Ascendant", 200}, {"Venus", std::numeric_limits<double>::infinity()}};
  const auto lots = compute_arabic_parts(points, day_cusps);
  ASSERT_EQ(lots.size(), 11u);
  // The NaN Moon carries through Fortune, yet the call still returns all eleven lots. The sign
  // falls back to Aries.
  EXPECT_TRUE(std::isnan(lots[0].ecliptic_longitude));
  EXPECT_EQ(lots[0].sign, "Aries");
  EXPECT_TRUE(std::isnan(lots[2].ecliptic_longitude));  // Venus infinite
  EXPECT_EQ(lots[8].ecliptic_longitude, 190.0);         // Commerce: 200 + 0 - 10
  std::string out;
  JsonWriter w(out);
  write_json(w, lots[0]);
  // JSON has no NaN, so the writer puts null in place of the longitude.
  EXPECT_NE(out.find("\"ecliptic_longitude\":null"), std::string::npos);
}

TEST(ArabicParts, JsonKeyOrder) {
  const auto lots = compute_arabic_parts(chart_points(), day_cusps);
  std::string out;
  JsonWriter w(out);
  write_json(w, lots[0]);
  // The exact string fixes the key order and the number format as well: 290 is written as 290.0,
  // and symbols appear as raw UTF-8 rather than escapes.
  EXPECT_EQ(out,
            "{\"name\":\"Fortune\",\"symbol\":\"\u2297\",\"sign\":\"Capricorn\","
            "\"sign_symbol\":\"\u2651\",\"degree\":20,\"minute\":0,\"ecliptic_longitude\":290.0,"
            "\"house\":4,\"formula_used\":\"ASC + Moon - Sun (Day)\",\"is_diurnal\":true,"
            "\"symbolic_degree\":20}");
}

}  // namespace
}  // namespace pv
