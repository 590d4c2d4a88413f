/*
 * Checks the per-point pieces of a chart. house_of_longitude places a longitude among twelve
 * cusps, and point_glyph gives a body's symbol. chart_planet_of and house_cusp_records turn sky
 * points and cusps into records. Their write_json output is compared as exact text, which fixes
 * the key order and the number formats.
 */
#include "engine/chart/chart_points.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// Cusps 350, 20, 50, ... every 30 degrees: house 1 straddles 0 deg.
constexpr std::array<double, 12> wrapping_cusps{350, 20, 50, 80, 110, 140, 170, 200, 230, 260, 290, 320};

struct HouseCase {
  double longitude;
  std::uint8_t house;
};

// A house runs from its cusp up to, but not including, the next cusp, wrapping past 360: house 1
// holds 350 through 19.999, and 20.0 already opens house 2.
TEST(HouseOfLongitude, FindsTheHouse) {
  const HouseCase cases[] = {
      {355.0, 1}, {5.0, 1}, {350.0, 1}, {20.0, 2}, {19.999, 1},
      {345.0, 12}, {320.0, 12}, {100.0, 4}, {200.0, 8},
      // Longitudes are compared unchanged: 365 is not in house 1.
      {365.0, 1},
  };
  for (const HouseCase& c : cases) {
    EXPECT_EQ(house_of_longitude(c.longitude, wrapping_cusps), c.house) << c.longitude;
  }
}

// With eleven cusps, or none, no longitude is placed and the result is house 1.
TEST(HouseOfLongitude, OnlyTwelveCuspsPlace) {
  const std::span<const double> eleven(wrapping_cusps.data(), 11);
  EXPECT_EQ(house_of_longitude(100.0, eleven), 1);
  EXPECT_EQ(house_of_longitude(200.0, eleven), 1);
  EXPECT_EQ(house_of_longitude(200.0, {}), 1);
}

TEST(HouseOfLongitude, EmptyHouseIsSkipped) {
  // Houses 2 and 3 share a cusp: house 2 is empty.
  const std::array<double, 12> cusps{0, 30, 30, 90, 120, 150, 180, 210, 240, 270, 300, 330};
  // The empty house 2 is passed over, so a longitude on the shared cusp goes to house 3, and 29.0
  // stays in house 1.
  EXPECT_EQ(house_of_longitude(30.0, cusps), 3);
  EXPECT_EQ(house_of_longitude(29.0, cusps), 1);
  // Every cusp equal: no house holds anything, so house 1.
  const std::array<double, 12> flat{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  EXPECT_EQ(house_of_longitude(10.0, flat), 1);
  EXPECT_EQ(house_of_longitude(200.0, flat), 1);
}

// Every body and angle that has a glyph; the angles get letters rather than a symbol.
TEST(PointGlyph, EveryName) {
  struct Row {
    const char* name;
    const char* glyph;
  };
  // UTF-8 of U+2609, 263D, 263F, 2640, 2642 ... 2647, 260A, 260B, 26B7, 26B8.
  const Row rows[] = {
      {"Sun", "\xE2\x98\x89"},        {"Moon", "\xE2\x98\xBD"},
      {"Mercury", "\xE2\x98\xBF"},    {"Venus", "\xE2\x99\x80"},
      {"Mars", "\xE2\x99\x82"},       {"Jupiter", "\xE2\x99\x83"},
      {"Saturn", "\xE2\x99\x84"},     {"Uranus", "\xE2\x99\x85"},
      {"Neptune", "\xE2\x99\x86"},    {"Pluto", "\xE2\x99\x87"},
      {"North Node", "\xE2\x98\x8A"}, {"South Node", "\xE2\x98\x8B"},
      {"Chiron", "\xE2\x9A\xB7"},     {"Lilith", "\xE2\x9A\xB8"},
      {"Ascendant", "ASC"},            {"Midheaven", "MC"},
  };
  for (const Row& r : rows) EXPECT_EQ(point_glyph(r.name), r.glyph) << r.name;
}

TEST(PointGlyph, ExactNames) {
  EXPECT_EQ(point_glyph("Ascendant"), "ASC");
  EXPECT_EQ(point_glyph("Midheaven"), "MC");
  EXPECT_EQ(point_glyph("Pluto"), "\xE2\x99\x87");  // U+2647
  EXPECT_EQ(point_glyph("Sun"), "\xE2\x98\x89");    // U+2609
  EXPECT_EQ(point_glyph("Lilith"), "\xE2\x9A\xB8");  // U+26B8
  EXPECT_EQ(point_glyph("North Node"), "\xE2\x98\x8A");
  // Lookup is exact: a different case or a trailing space gives the empty string, as an empty name
  // does.
  EXPECT_EQ(point_glyph("pluto"), "");
  EXPECT_EQ(point_glyph("Pluto "), "");
  EXPECT_EQ(point_glyph(""), "");
}

// Writes one planet record as JSON text so tests can compare its exact key order.
std::string json_of(const ChartPlanet& p) {
  std::string out;
  JsonWriter w(out);
  write_json(w, p);
  return out;
}

// The Ascendant at 45.01 lies 15.01 degrees into Taurus. The 0.01 degree is 0.6 minute and is
// written as minute 1, and symbolic_degree is the next whole degree, 16. House 2 holds 20 to 50.
// With no condition set, the condition key is left out, and speed is written as 0.0.
TEST(ChartPlanet, AngleRecordAndKeyOrder) {
  const SkyPoint asc{"Ascendant", 45.01, 0.0, false};
  const ChartPlanet p = chart_planet_of(asc, wrapping_cusps);
  EXPECT_EQ(p.symbol, "ASC");
  EXPECT_EQ(p.house, 2);
  EXPECT_FALSE(p.condition.has_value());
  EXPECT_EQ(json_of(p),
            "{\"name\":\"Ascendant\",\"symbol\":\"ASC\",\"sign\":\"Taurus\","
            "\"sign_symbol\":\"\xE2\x99\x89\",\"degree\":15,\"minute\":1,"
            "\"ecliptic_longitude\":45.01,\"house\":2,\"speed\":0.0,"
            "\"is_retrograde\":false,\"symbolic_degree\":16}");
}

TEST(ChartPlanet, RetrogradeBodyAndUnknownName) {
  // A lower-case pluto gets no glyph but is still placed and recorded. Pluto at 355.25 is 25
  // degrees 15 minutes into Pisces and in house 1, which wraps past 0.
  const std::array<SkyPoint, 2> points{{{"Pluto", 355.25, -0.0125, true}, {"pluto", 5.0, 0.02, false}}};
  const std::vector<ChartPlanet> planets = chart_planet_of(points, wrapping_cusps);
  ASSERT_EQ(planets.size(), 2u);
  EXPECT_EQ(planets[0].name, "Pluto");
  EXPECT_EQ(planets[0].symbol, "\xE2\x99\x87");
  EXPECT_EQ(planets[0].sign, "Pisces");
  EXPECT_EQ(planets[0].degree, 25);
  EXPECT_EQ(planets[0].minute, 15);
  EXPECT_EQ(planets[0].house, 1);
  EXPECT_EQ(planets[0].speed, -0.0125);
  EXPECT_TRUE(planets[0].is_retrograde);
  EXPECT_EQ(planets[1].symbol, "");
  EXPECT_EQ(planets[1].house, 1);
}

TEST(ChartPlanet, NanLongitudeIsWrittenAsNull) {
  // A NaN longitude yields the start of Aries in the record fields, while the longitude itself is
  // written as JSON null.
  const SkyPoint p{"Moon", std::numeric_limits<double>::quiet_NaN(), 13.0, false};
  const ChartPlanet planet = chart_planet_of(p, wrapping_cusps);
  EXPECT_EQ(planet.sign, "Aries");
  EXPECT_EQ(planet.degree, 0);
  EXPECT_EQ(planet.minute, 0);
  EXPECT_EQ(planet.symbolic_degree, 1);
  EXPECT_NE(json_of(planet).find("\"ecliptic_longitude\":null,"), std::string::npos);
}

// The condition key comes after symbolic_degree and closes the object; Mars at exactly 10.0 has
// symbolic_degree 10, not 11.
TEST(ChartPlanet, ConditionIsWrittenLast) {
  ChartPlanet p = chart_planet_of({"Mars", 10.0, 0.6, false}, wrapping_cusps);
  p.condition = PlanetCondition{};
  const std::string text = json_of(p);
  EXPECT_NE(text.find("\"symbolic_degree\":10,\"condition\":{\"essential\":"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
}

TEST(HouseCusp, RecordsAndKeyOrder) {
  // Cusp 1 at 350 is in Pisces and cusp 12 at 320 is in Aquarius. Cusp 2 at 20 writes its
  // longitude with a decimal point, as 20.0, and has no house or speed keys.
  const std::vector<HouseCusp> cusps = house_cusp_records(wrapping_cusps);
  ASSERT_EQ(cusps.size(), 12u);
  EXPECT_EQ(cusps[0].house_number, 1);
  EXPECT_EQ(cusps[0].sign, "Pisces");
  EXPECT_EQ(cusps[11].house_number, 12);
  EXPECT_EQ(cusps[11].sign, "Aquarius");
  std::string out;
  JsonWriter w(out);
  write_json(w, cusps[1]);
  EXPECT_EQ(out,
            "{\"house_number\":2,\"sign\":\"Aries\",\"sign_symbol\":\"\xE2\x99\x88\","
            "\"degree\":20,\"minute\":0,\"ecliptic_longitude\":20.0,\"symbolic_degree\":20}");
}

}  // namespace
}  // namespace pv
