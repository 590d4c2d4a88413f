/*
 * Tests compute_temperament, which turns chart points and aspects into an ordered list of named
 * factors and sums them. Each factor adds hot, cold, wet and dry weights, and the sums give
 * quality totals, four temperament scores and their percentages. Test points are built with
 * chart_planet_of against a cusp array, so each point's sign and house follow from its longitude.
 * Test aspects carry only names and a type. expect_breakdown compares the factor list row by row
 * with exact equality, so the tests pin down both which factors fire and the order in which they
 * are added.
 */
#include "engine/chart/temperament.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// House 1 from 120 (Leo) to 150.
constexpr std::array<double, 12> leo_cusps{120, 150, 180, 210, 240, 270, 300, 330, 0, 30, 60, 90};

// The last two SkyPoint fields are fixed at 0.0 and false. chart_planet_of derives the sign and
// house from the longitude and cusps, and the default cusps put house 1 from 120 to 150.
ChartPlanet point(std::string name, double longitude,
                  std::span<const double> cusps = leo_cusps) {
  return chart_planet_of(SkyPoint{std::move(name), longitude, 0.0, false}, cusps);
}

// Only the two names and the type vary. The orb fields stay zero, since the expected factors here
// depend on names and type alone.
Aspect aspect(std::string a, std::string b, std::string_view type) {
  return Aspect{std::move(a), std::move(b), type, "", 0.0, 0.0, 0.0, true, true};
}

// Values are compared with exact ==, so each one must be the exact rounded value the record holds,
// such as 0.3.
struct FactorRow {
  std::string_view factor;
  std::string_view details;
  double hot, cold, wet, dry;
};

// The size assertion stops the test before the loop could index past either list. Each field check
// is tagged with its row index.
void expect_breakdown(const Temperament& t, std::span<const FactorRow> rows) {
  ASSERT_EQ(t.breakdown.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TemperamentFactor& f = t.breakdown[i];
    EXPECT_EQ(f.factor, rows[i].factor) << i;
    EXPECT_EQ(f.details, rows[i].details) << i;
    EXPECT_EQ(f.hot, rows[i].hot) << i;
    EXPECT_EQ(f.cold, rows[i].cold) << i;
    EXPECT_EQ(f.wet, rows[i].wet) << i;
    EXPECT_EQ(f.dry, rows[i].dry) << i;
  }
}

// A full chart worked by hand from the factor rules: Ascendant in Leo, its
// lord the Sun in Aries, the Moon in Cancer 90 deg ahead, Mars and Jupiter in
// Leo in house 1, and the aspects that do and do not count.
TEST(Temperament, FullChartFactorsInOrder) {
  // The North Node at 145 and the Part of Fortune at 121 both lie in house 1 from 120 to 150, yet
  // neither adds a row. The Moon at 100 lies outside house 1.
  const std::vector<ChartPlanet> points{
      point("Sun", 10),       point("Moon", 100),        point("Mars", 130),
      point("Jupiter", 140),  point("Ascendant", 125),   point("Midheaven", 30),
      point("North Node", 145), point("Part of Fortune", 121),
  };
  // Venus has no point in the list but still adds a row, because aspect factors read names only.
  // The aspect rows follow the order of this list, Mars before Venus, and the Ascendant paired
  // with itself adds nothing.
  const std::vector<Aspect> aspects{
      aspect("Sun", "Moon", "Square"),             // not to the Ascendant
      aspect("Mars", "Ascendant", "Trine"),
      aspect("Ascendant", "Midheaven", "Square"),  // the Midheaven has no nature
      aspect("Ascendant", "Venus", "Square"),      // body1 may be the Ascendant
      aspect("Regulus", "Ascendant", "Conjunction"),  // a star has no nature
      aspect("Ascendant", "Ascendant", "Conjunction"),
  };
  const Temperament t = compute_temperament(points, aspects);
  // These rows show the weights: 4 for a sign element, 3 for each lord factor, 2 for season and
  // lunar phase, and 1 for an aspecting planet's nature. A house 1 planet adds its nature plus its
  // sign's element: Jupiter (1,0,1,0) plus Leo fire (1,0,0,1) gives 2, 0, 1, 1.
  const FactorRow rows[] = {
      {"Ascendant Sign", "Leo (Fire)", 4, 0, 0, 4},
      {"Lord of Ascendant Nature", "Sun", 3, 0, 0, 3},
      {"Lord of Ascendant Sign", "Sun in Aries (Fire)", 3, 0, 0, 3},
      {"Sun Sign", "Aries (Fire)", 4, 0, 0, 4},
      {"Solar Season", "Spring (Hot & Wet)", 2, 0, 2, 0},
      {"Moon Sign", "Cancer (Water)", 0, 4, 4, 0},
      {"Lunar Phase", "2nd Quarter Gibbous (Hot & Dry)", 2, 0, 0, 2},
      {"Planet in House 1", "Mars in Leo", 2, 0, 0, 2},
      {"Planet in House 1", "Jupiter in Leo", 2, 0, 1, 1},
      {"Aspect to Ascendant", "Mars Trine ASC", 1, 0, 0, 1},
      {"Aspect to Ascendant", "Venus Square ASC", 0, 1, 1, 0},
  };
  expect_breakdown(t, rows);
  // Totals hot 23, cold 5, wet 8, dry 20; percentages from Python round().
  EXPECT_EQ(t.primary_temperament, "Choleric");
  // Choleric 43 is highest, and Sanguine 31 beats Melancholic 25 for second place.
  EXPECT_EQ(t.secondary_temperament, "Sanguine");
  // Each score pairs two qualities: choleric is hot plus dry, 23 + 20 = 43, sanguine is hot plus
  // wet, 31, phlegmatic is cold plus wet, 13, and melancholic is cold plus dry, 25.
  EXPECT_EQ(t.scores.choleric, 43.0);
  EXPECT_EQ(t.scores.sanguine, 31.0);
  EXPECT_EQ(t.scores.phlegmatic, 13.0);
  EXPECT_EQ(t.scores.melancholic, 25.0);
  // These are percentages of the score sum 112, rounded to one decimal: 43 / 112 = 38.39, which
  // gives 38.4.
  EXPECT_EQ(t.percentages.choleric, 38.4);
  EXPECT_EQ(t.percentages.sanguine, 27.7);
  EXPECT_EQ(t.percentages.phlegmatic, 11.6);
  EXPECT_EQ(t.percentages.melancholic, 22.3);
  EXPECT_EQ(t.qualities.hot, 23.0);
  EXPECT_EQ(t.qualities.cold, 5.0);
  EXPECT_EQ(t.qualities.wet, 8.0);
  EXPECT_EQ(t.qualities.dry, 20.0);
  // These are percentages of the quality sum 56: 23 / 56 = 41.07, which gives 41.1.
  EXPECT_EQ(t.quality_percentages.hot, 41.1);
  EXPECT_EQ(t.quality_percentages.cold, 8.9);
  EXPECT_EQ(t.quality_percentages.wet, 14.3);
  EXPECT_EQ(t.quality_percentages.dry, 35.7);
}

// A missing lord is skipped quietly rather than failing. The Moon still scores its sign alone, and
// at 100 it lies outside house 1.
TEST(Temperament, LordWithoutItsPointAddsNothing) {
  // Ascendant in Leo without a Sun: no lord factors, no Sun or phase factors.
  const std::vector<ChartPlanet> points{point("Ascendant", 125), point("Moon", 100)};
  const Temperament t = compute_temperament(points, {});
  const FactorRow rows[] = {
      {"Ascendant Sign", "Leo (Fire)", 4, 0, 0, 4},
      {"Moon Sign", "Cancer (Water)", 0, 4, 4, 0},
  };
  expect_breakdown(t, rows);
}

// Each boundary belongs to the later season, so 90 is Summer while 89.9 is Spring. With only a
// Sun, the breakdown is Sun Sign then Solar Season, which is why index 1 is checked.
TEST(Temperament, SolarSeasons) {
  struct Case {
    double sun;
    std::string_view season;
  };
  const Case cases[] = {
      {0, "Spring (Hot & Wet)"},    {89.9, "Spring (Hot & Wet)"}, {90, "Summer (Hot & Dry)"},
      {179, "Summer (Hot & Dry)"},  {180, "Autumn (Cold & Dry)"}, {269, "Autumn (Cold & Dry)"},
      {270, "Winter (Cold & Wet)"}, {359, "Winter (Cold & Wet)"},
  };
  for (const Case& c : cases) {
    const std::vector<ChartPlanet> points{point("Sun", c.sun)};
    const Temperament t = compute_temperament(points, {});
    ASSERT_EQ(t.breakdown.size(), 2u);
    EXPECT_EQ(t.breakdown[1].factor, "Solar Season");
    EXPECT_EQ(t.breakdown[1].details, c.season) << c.sun;
  }
}

// The phase comes from the Moon's distance ahead of the Sun, modulo 360, split into 90 degree
// quarters. For example, 129.9 − 40 = 89.9 is still the first quarter, and 10 − 100 = −90 wraps to
// 270. The rows are Sun Sign, Solar Season, Moon Sign and Lunar Phase, so the phase is at index 3.
TEST(Temperament, LunarPhaseQuarters) {
  struct Case {
    double sun, moon;
    std::string_view phase;
  };
  const Case cases[] = {
      {40, 40, "1st Quarter Waxing (Hot & Wet)"},
      {40, 129.9, "1st Quarter Waxing (Hot & Wet)"},
      {0, 90, "2nd Quarter Gibbous (Hot & Dry)"},
      {0, 180, "3rd Quarter Full/Waning (Cold & Dry)"},
      {0, 270, "4th Quarter Crescent (Cold & Wet)"},
      {100, 10, "4th Quarter Crescent (Cold & Wet)"},  // 270 behind wraps
      {1e-14, 0, "1st Quarter Waxing (Hot & Wet)"},   // rounds up to 360: counts as 0
  };
  // With the default Leo cusps, points such as a Moon at 129.9 would fall in house 1 and add a
  // row. The empty first house keeps the breakdown at exactly four rows.
  for (const Case& c : cases) {
    // Cusps 1 and 2 equal: house 1 is empty, so no "Planet in House 1".
    constexpr std::array<double, 12> no_first{0, 0, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
    const std::vector<ChartPlanet> points{point("Sun", c.sun, no_first),
                                          point("Moon", c.moon, no_first)};
    const Temperament t = compute_temperament(points, {});
    ASSERT_EQ(t.breakdown.size(), 4u);
    EXPECT_EQ(t.breakdown[3].factor, "Lunar Phase");
    EXPECT_EQ(t.breakdown[3].details, c.phase) << c.sun << " " << c.moon;
  }
}

// The Ascendant, Midheaven and South Node lie in house 1 but add no row, and Venus at 200 lies
// outside it. Rows follow point order. Saturn gives its cold and dry nature plus Cancer's water
// element, 0, 2, 1, 1.
TEST(Temperament, PlanetsInHouseOne) {
  // House 1 from 90 (Cancer) to 120.
  constexpr std::array<double, 12> cancer_cusps{90, 120, 150, 180, 210, 240, 270, 300, 330, 0, 30, 60};
  const std::vector<ChartPlanet> points{
      point("Chiron", 100, cancer_cusps),     point("Ascendant", 95, cancer_cusps),
      point("Midheaven", 100, cancer_cusps),  point("South Node", 100, cancer_cusps),
      point("Saturn", 110, cancer_cusps),     point("Venus", 200, cancer_cusps),
  };
  const Temperament t = compute_temperament(points, {});
  // Ascendant in Cancer: lord the Moon, absent, so no lord factors.
  const FactorRow rows[] = {
      {"Ascendant Sign", "Cancer (Water)", 0, 4, 4, 0},
      {"Planet in House 1", "Chiron in Cancer", 0, 1, 1, 0},  // element only
      {"Planet in House 1", "Saturn in Cancer", 0, 2, 1, 1},
  };
  expect_breakdown(t, rows);
}

// When two points share a name, the later one is used: the Sun at 200 gives Libra and Autumn, and
// the Sun at 10 is ignored.
TEST(Temperament, LastPointOfANameCounts) {
  const std::vector<ChartPlanet> points{point("Sun", 10), point("Sun", 200)};
  const Temperament t = compute_temperament(points, {});
  EXPECT_EQ(t.breakdown[0].details, "Libra (Air)");
  EXPECT_EQ(t.breakdown[1].details, "Autumn (Cold & Dry)");
}

// The element in each row matches the sign of the longitude (Leo, Aries, Cancer), while the label
// shows the stored name. With the unknown name there is no lord, and the season reads Winter
// although a Sun at 10 reads Spring in other tests. The lunar phase still follows the longitudes,
// 90 degrees apart.
TEST(Temperament, SignNamesOutsideTheTwelve) {
  ChartPlanet asc = point("Ascendant", 125);
  ChartPlanet sun = point("Sun", 10);
  ChartPlanet moon = point("Moon", 100);
  asc.sign = sun.sign = moon.sign = "Ophiuchus";
  const std::vector<ChartPlanet> points{asc, sun, moon};
  const Temperament t = compute_temperament(points, {});
  const FactorRow rows[] = {
      {"Ascendant Sign", "Ophiuchus (Fire)", 4, 0, 0, 4},  // no lord either
      {"Sun Sign", "Ophiuchus (Fire)", 4, 0, 0, 4},
      {"Solar Season", "Winter (Cold & Wet)", 0, 2, 2, 0},
      {"Moon Sign", "Ophiuchus (Water)", 0, 4, 4, 0},
      {"Lunar Phase", "2nd Quarter Gibbous (Hot & Dry)", 2, 0, 0, 2},
  };
  expect_breakdown(t, rows);
}

// Each case passes no points, so the aspects' planet natures at weight 1 make up the whole total.
struct RankCase {
  const char* what;
  std::vector<Aspect> aspects;
  std::string_view primary;
  std::string_view secondary;
};

// In the first case, hot 3 and dry 2 tie choleric with sanguine at 5, and the earlier table name
// wins. In the second, sanguine and melancholic tie at 1 for second place, and Sanguine comes
// first in table order. With no score at all, the first name is primary and there is no secondary.
TEST(Temperament, PrimaryAndSecondary) {
  const RankCase cases[] = {
      // hot 3, cold 1, wet 2, dry 2: choleric 5, sanguine 5, phlegmatic 3, melancholic 3.
      {"ties keep the table order",
       {aspect("Jupiter", "Ascendant", "Trine"), aspect("Jupiter", "Ascendant", "Sextile"),
        aspect("Sun", "Ascendant", "Square"), aspect("Saturn", "Ascendant", "Square")},
       "Choleric", "Sanguine"},
      // cold 1, wet 1: phlegmatic 2, sanguine 1, melancholic 1.
      {"a later name passes only when higher",
       {aspect("Moon", "Ascendant", "Trine")}, "Phlegmatic", "Sanguine"},
      {"nothing scores", {}, "Choleric", ""},
  };
  for (const RankCase& c : cases) {
    const Temperament t = compute_temperament({}, c.aspects);
    EXPECT_EQ(t.primary_temperament, c.primary) << c.what;
    EXPECT_EQ(t.secondary_temperament, c.secondary) << c.what;
  }
  // When every total is zero, the percentages come out as 0 rather than as the result of dividing
  // by zero.
  const Temperament none = compute_temperament({}, {});
  EXPECT_EQ(none.percentages.choleric, 0.0);
  EXPECT_EQ(none.quality_percentages.hot, 0.0);
  EXPECT_TRUE(none.breakdown.empty());
}

// Each vector is scaled by the weight. 1 × 0.26 is recorded as 0.3, rounded to one decimal, while
// the totals keep 0.26 unrounded and the two calls sum to 0.52 hot.
TEST(Temperament, AddFactorRoundsOnlyTheRecord) {
  QualityVector totals;
  std::vector<TemperamentFactor> breakdown;
  add_temperament_factor(totals, breakdown, "Test", "x", QualityVector{1, 0, 1, 0}, 0.26);
  add_temperament_factor(totals, breakdown, "Test", "y", QualityVector{1, 0, 0, 0}, 0.26);
  EXPECT_EQ(breakdown[0].hot, 0.3);
  EXPECT_EQ(breakdown[0].cold, 0.0);
  EXPECT_EQ(totals.hot, 0.52);
  EXPECT_EQ(totals.wet, 0.26);
}

// A lone Ascendant in Leo gives hot 4 and dry 4, so choleric 8, sanguine 4, melancholic 4 and
// phlegmatic 0, out of 16: 50, 25, 0 and 25 percent. Sanguine takes second place over Melancholic
// by table order. Numbers are always written with a decimal point.
TEST(Temperament, JsonKeyOrder) {
  const std::vector<ChartPlanet> points{point("Ascendant", 125)};
  const Temperament t = compute_temperament(points, {});
  std::string out;
  JsonWriter w(out);
  write_json(w, t);
  EXPECT_EQ(out,
            "{\"primary_temperament\":\"Choleric\",\"secondary_temperament\":\"Sanguine\","
            "\"scores\":{\"choleric\":8.0,\"sanguine\":4.0,\"phlegmatic\":0.0,\"melancholic\":4.0},"
            "\"percentages\":{\"choleric\":50.0,\"sanguine\":25.0,\"phlegmatic\":0.0,"
            "\"melancholic\":25.0},"
            "\"qualities\":{\"hot\":4.0,\"cold\":0.0,\"wet\":0.0,\"dry\":4.0},"
            "\"quality_percentages\":{\"hot\":50.0,\"cold\":0.0,\"wet\":0.0,\"dry\":50.0},"
            "\"breakdown\":[{\"factor\":\"Ascendant Sign\",\"details\":\"Leo (Fire)\",\"hot\":4.0,"
            "\"cold\":0.0,\"wet\":0.0,\"dry\":4.0}]}");
}

}  // namespace
}  // namespace pv
