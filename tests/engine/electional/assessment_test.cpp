/*
 * Tests the electional assessment against hand-worked expectations. Each test builds a synthetic
 * chart with equal houses counted from the Ascendant and places its bodies with chart_planet_of.
 * It pairs the chart with a fixed planetary-hours record and criteria parsed from JSON, then runs
 * election_findings or assess_election. The resulting factors, score, verdict and exclusion
 * reasons are compared with expected values. Factors are compared in the compact text form that
 * brief builds, so their order and every filled field count. A parameterised suite checks single
 * rules near their bounds, and the last test checks the JSON layout of a factor and of a whole
 * assessment.
 */
#include "engine/electional/assessment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/json.hpp"

namespace pv {
namespace {

// One body to place: a name, an ecliptic longitude in degrees and a speed whose sign alone sets
// the retrograde flag passed to SkyPoint.
struct Body {
  const char* name;
  double longitude;
  double speed;
};

// Equal houses from the Ascendant; the chart points in the order given,
// then the Ascendant and the Midheaven (ten houses on).
struct TestChart {
  // Cusp i lies at ascendant + 30 * i, so cusps[9], the tenth cusp, is the point used as the
  // Midheaven.
  std::array<double, 12> cusps;
  std::vector<ChartPlanet> points;
};

// fmod wraps each cusp into the circle for a non-negative Ascendant; with Ascendant 285 the fourth
// cusp is 285 + 90 = 375, which wraps to 15. With Ascendant 17.5 the Midheaven lands at 287.5.
// Ascendant and Midheaven are appended after the listed bodies, so they are always the last two
// points.
TestChart chart(double ascendant, std::initializer_list<Body> bodies) {
  TestChart c;
  for (int i = 0; i < 12; ++i) c.cusps[i] = std::fmod(ascendant + 30.0 * i, 360.0);
  for (const Body& b : bodies)
    c.points.push_back(chart_planet_of(SkyPoint{b.name, b.longitude, b.speed, b.speed < 0.0},
                                       c.cusps));
  c.points.push_back(chart_planet_of(SkyPoint{"Ascendant", ascendant, 0.0, false}, c.cusps));
  c.points.push_back(chart_planet_of(SkyPoint{"Midheaven", c.cusps[9], 0.0, false}, c.cusps));
  return c;
}

// Only the hour ruler and the day flag vary between tests; the other fields are fixed and the
// label follows is_day.
PlanetaryHours hours(std::string ruler, bool is_day = true) {
  return PlanetaryHours{is_day, "Sun", std::move(ruler), 3, is_day ? "Day" : "Night",
                        "2024-03-10T06:00:00+00:00", "2024-03-10T18:00:00+00:00"};
}

// With the default "{}" this yields the resolved default criteria. VoidMoonGeneral uses these
// defaults as its general purpose. Each stage records a test failure if it returns nothing.
ResolvedCriteria criteria(std::string_view json_text = "{}") {
  auto c = election_criteria_from_json(*read_json(json_text));
  EXPECT_TRUE(c);
  auto r = resolve_election_criteria(*c);
  EXPECT_TRUE(r);
  return *r;
}

// The count is 1710072000 seconds times one million, so a Moment counts microseconds since the
// Unix epoch. Every test assesses this one instant, which is why the local-hours test can reason
// from noon UTC.
const Moment kNoon = 1710072000000000;  // 2024-03-10T12:00:00Z

// On failure this records the error and returns empty findings, so the caller's comparisons fail
// plainly instead of dereferencing an empty result.
ElectionFindings findings(const TestChart& c, const PlanetaryHours& h,
                          const ResolvedCriteria& r) {
  auto f = election_findings(ElectionContext{c.points, c.cusps, h, kNoon}, r);
  EXPECT_TRUE(f);
  return f ? std::move(*f) : ElectionFindings{};
}

// Serialises a single factor, so a test can compare its exact JSON text, including the order of
// keys and any null fields.
std::string factor_text(const ElectionFactor& f) {
  std::string out;
  JsonWriter w(out);
  election_factor_to_json(w, f);
  return out;
}

// "CODE weight planet>target aspect h<house> sign", absent parts left out.
std::string brief(const ElectionFactor& f) {
  // For example, a factor with code ASC_RULER_DIGNIFIED, weight 6, planet Saturn, house 1 and sign
  // Capricorn becomes "ASC_RULER_DIGNIFIED 6 Saturn h1 Capricorn". The weight is cast to int, so a
  // fractional part is dropped.
  std::string out(f.code);
  out += ' ';
  out += std::to_string(static_cast<int>(f.weight));
  if (f.planet) out += " " + std::string(*f.planet);
  if (f.target) out += ">" + std::string(*f.target);
  if (f.aspect) out += " " + std::string(*f.aspect);
  if (f.house) out += " h" + std::to_string(*f.house);
  if (f.sign) out += " " + std::string(*f.sign);
  return out;
}

// The factor order is kept, so a comparison of briefs checks the order of the factors as well as
// their content.
std::vector<std::string> briefs(const ElectionFindings& f) {
  std::vector<std::string> out;
  for (const ElectionFactor& x : f.factors) out.push_back(brief(x));
  return out;
}

// Copies excluded_by into owned strings, so it compares directly with a std::vector<std::string>.
std::vector<std::string> reasons(const ElectionFindings& f) {
  return {f.excluded_by.begin(), f.excluded_by.end()};
}

// Expected factors worked by hand from the factor rules, the Moon's course
// and Lilly's degree table, for charts built so that each rule is decided
// far from its bounds.

TEST(ElectionAssessment, VoidMoonGeneral) {
  // Asc Aries 17.5 (a light degree); Moon Cancer 20.5 in house 4, void (every
  // aspect point ahead lies beyond the sign); Jupiter in the 1st.
  const TestChart c = chart(17.5, {{"Sun", 200, 1}, {"Moon", 110.5, 13}, {"Venus", 140, 1.1},
                                   {"Jupiter", 20, 0.1}});
  const ElectionFindings f = findings(c, hours("Jupiter"), criteria());
  EXPECT_EQ(briefs(f), (std::vector<std::string>{
                           "MOON_VOC -20 Moon", "MOON_DIGNIFIED 6 Moon Cancer",
                           "MOON_ANGULAR 3 Moon h4", "ASC_LIGHT_DEGREE 2 Aries",
                           "BENEFIC_IN_1ST 8 Jupiter h1", "HOUR_RULER_FAVOURS_PURPOSE 5 Jupiter"}));
  // The expected scores in these tests all equal 50 plus the summed weights. Here -20 + 6 + 3 + 2
  // + 8 + 5 = 4, giving 54.
  EXPECT_EQ(f.score, 54.0);
  EXPECT_EQ(f.verdict, "mixed");
  // The void Moon both adds its -20 factor and appears as an exclusion reason; the exclusion does
  // not stop the score from being computed.
  EXPECT_EQ(reasons(f), std::vector<std::string>{"void_moon"});
}

TEST(ElectionAssessment, FinanceWithCapricornRising) {
  // Moon Taurus 20 applying by trine to Jupiter (Virgo 25, the significator,
  // in detriment); Saturn rules both the Ascendant and the 2nd cusp
  // (Aquarius) and gets only the Ascendant-ruler factors.
  const TestChart c = chart(285, {{"Sun", 100, 1}, {"Moon", 50, 14}, {"Jupiter", 175, 0.1},
                                  {"Saturn", 290, 0.05}});
  const ElectionFindings f = findings(c, hours("Saturn"), criteria(R"({"purpose":"finance"})"));
  EXPECT_EQ(briefs(f), (std::vector<std::string>{
                           "MOON_DIGNIFIED 6 Moon Taurus", "MOON_SWIFT 2 Moon",
                           "MOON_APPLYING_BENEFIC 10 Moon>Jupiter Trine",
                           "MOON_APPLYING_SIGNIFICATOR 5 Moon>Jupiter Trine",
                           "ASC_LIGHT_DEGREE 2 Capricorn",
                           "ASC_RULER_DIGNIFIED 6 Saturn h1 Capricorn",
                           "ASC_RULER_ANGULAR 4 Saturn h1 Capricorn",
                           "MALEFIC_IN_1ST -10 Saturn h1",
                           "SIGNIFICATOR_DEBILITATED -4 Jupiter h9 Virgo",
                           "HOUR_RULER_MALEFIC -3 Saturn"}));
  // The weights sum to 6 + 2 + 10 + 5 + 2 + 6 + 4 - 10 - 4 - 3 = 18, and 50 + 18 = 68.
  EXPECT_EQ(f.score, 68.0);
  EXPECT_EQ(f.verdict, "favourable");
  EXPECT_TRUE(f.excluded_by.empty());
}

TEST(ElectionAssessment, ContractWithMercuryRetrogradeRising) {
  // Gemini rising: Mercury, retrograde in the 12th, is the Ascendant ruler
  // and so gets no significator factors; the Moon is void in via combusta
  // on a degree of fortune.
  const TestChart c = chart(75, {{"Sun", 60, 1}, {"Moon", 200, 12}, {"Mercury", 70, -0.5}});
  const std::vector<std::string> expected{
      "MOON_VOC -20 Moon",
      "MOON_WAXING 5 Moon",
      "MOON_VIA_COMBUSTA -8 Moon",
      "MOON_FORTUNE_DEGREE 3 Moon Libra",
      "MOON_SLOW -2 Moon",
      "ASC_DARK_DEGREE -2 Gemini",
      "ASC_RULER_DIGNIFIED 6 Mercury h12 Gemini",
      "ASC_RULER_IN_DARK_HOUSE -5 Mercury h12 Gemini",
      "ASC_RULER_RETROGRADE -6 Mercury h12 Gemini",
      "MERCURY_RETROGRADE -10 Mercury",
      "HOUR_RULER_FAVOURS_PURPOSE 5 Mercury"};
  const ElectionFindings f = findings(c, hours("Mercury"), criteria(R"({"purpose":"contract"})"));
  EXPECT_EQ(briefs(f), expected);
  // The weights sum to -34, so the score is 50 - 34 = 16.
  EXPECT_EQ(f.score, 16.0);
  EXPECT_EQ(f.verdict, "unfavourable");
  // Exclusion reasons come out in a fixed order, with void_moon before mercury_retrograde.
  EXPECT_EQ(reasons(f), (std::vector<std::string>{"void_moon", "mercury_retrograde"}));

  // Mercury is the significator: still -10 without the avoidance, but no
  // exclusion.
  const ElectionFindings g = findings(
      c, hours("Mercury"),
      criteria(R"({"purpose":"contract","avoid_mercury_retrograde":false})"));
  // The factor list is identical with the avoidance turned off; only the exclusion reasons change.
  EXPECT_EQ(briefs(g), expected);
  EXPECT_EQ(reasons(g), std::vector<std::string>{"void_moon"});
}

TEST(ElectionAssessment, NatalFactors) {
  // The first chart, with a natal Ascendant in the elected Ascendant's sign,
  // a natal Sun and the natal Mars (ruler of the natal Aries rising).
  const TestChart c = chart(17.5, {{"Sun", 200, 1}, {"Moon", 110.5, 13}, {"Venus", 140, 1.1},
                                   {"Jupiter", 20, 0.1}});
  const ResolvedCriteria r = criteria(
      R"({"natal":[["Ascendant",20],["Sun",140],["Mars",110],["Venus",290]]})");
  const ElectionFindings f = findings(c, hours("Jupiter"), r);
  const std::vector<std::string> all = briefs(f);
  // The first six factors are the chart factors already checked in VoidMoonGeneral, and the natal
  // factors follow them.
  const std::vector<std::string> natal(all.begin() + 6, all.end());
  EXPECT_EQ(natal, (std::vector<std::string>{
                       "NATAL_ASC_WELL_PLACED 5 h1",
                       "NATAL_BENEFIC_CONTACT 4 Venus>Sun Conjunction",
                       "NATAL_BENEFIC_CONTACT 4 Venus>Ascendant Trine",
                       "NATAL_BENEFIC_CONTACT 4 Jupiter>Sun Trine",
                       "NATAL_BENEFIC_CONTACT 4 Jupiter>Ascendant Conjunction",
                       "NATAL_MOON_TO_MALEFIC -4 Moon>Mars Conjunction"}));
  // The six natal weights add 5 + 4 + 4 + 4 + 4 - 4 = 17 to the earlier 54.
  EXPECT_EQ(f.score, 71.0);

  // Three signs ahead of the natal Ascendant: no placement factor.
  const ElectionFindings g = findings(c, hours("Jupiter"), criteria(R"({"natal":[["Ascendant",290]]})"));
  for (const std::string& b : briefs(g)) EXPECT_EQ(b.find("NATAL_ASC"), std::string::npos) << b;
  // An empty natal list gives no natal factors.
  EXPECT_EQ(briefs(findings(c, hours("Jupiter"), criteria(R"({"natal":[]})"))).size(), 6u);
}

// One single-rule check. factor must appear among the briefs, and absent names a code that must
// not appear, with an empty string meaning no such check.
struct RuleCase {
  const char* what;
  double ascendant;
  std::vector<Body> bodies;
  const char* purpose;
  const char* factor;  // a factor that must be present (brief form)
  const char* absent;  // a code that must not appear, or ""
};

// Each case places only the listed bodies, and the test then appends the Ascendant. The bodies sit
// well inside or just on the bound being tested.
const RuleCase rule_cases[] = {
    {"exact conjunction is waxing", 17.5, {{"Sun", 100, 1}, {"Moon", 100, 13}}, "general",
     "MOON_WAXING 5 Moon", "MOON_COMBUST"},
    {"Moon behind the Sun by 0.3", 17.5, {{"Sun", 100.3, 1}, {"Moon", 100, 13}}, "general",
     "MOON_COMBUST -12 Moon", "MOON_WAXING"},
    {"via combusta from 195", 17.5, {{"Moon", 195.0, 13}}, "general", "MOON_VIA_COMBUSTA -8 Moon",
     ""},
    {"via combusta ends before 225", 17.5, {{"Moon", 225.0, 13}}, "general", "MOON_VOC -20 Moon",
     "MOON_VIA_COMBUSTA"},
    {"speed 13.5 is not swift", 17.5, {{"Moon", 100, 13.5}}, "general", "MOON_VOC -20 Moon",
     "MOON_SWIFT"},
    {"speed 12.5 is not slow", 17.5, {{"Moon", 100, 12.5}}, "general", "MOON_VOC -20 Moon",
     "MOON_SLOW"},
    {"Ascendant at 3 is not early", 3.0, {{"Moon", 100, 13}}, "general", "MOON_VOC -20 Moon",
     "ASC_EARLY"},
    {"Ascendant at 27 is late", 27.0, {{"Moon", 100, 13}}, "general", "ASC_LATE -5 Aries", ""},
    {"Ascendant at 0 is early", 0.0, {{"Moon", 100, 13}}, "general", "ASC_EARLY -5 Aries", ""},
    {"Venus retrograde under general", 17.5, {{"Moon", 100, 13}, {"Venus", 150, -0.3}},
     "general", "VENUS_RETROGRADE -2 Venus", ""},
    {"Venus retrograde under partnership", 17.5, {{"Moon", 100, 13}, {"Venus", 150, -0.3}},
     "partnership", "VENUS_RETROGRADE -10 Venus", "SIGNIFICATOR_RETROGRADE"},
    {"travel keeps no significator retrograde", 17.5, {{"Moon", 100, 13}, {"Mercury", 150, -1}},
     "travel", "MERCURY_RETROGRADE -10 Mercury", "SIGNIFICATOR_RETROGRADE"},
    {"combust ruler", 17.5, {{"Sun", 150, 1}, {"Moon", 100, 13}, {"Mars", 155, 0.5}}, "general",
     "ASC_RULER_COMBUST -6 Mars h5 Virgo", ""},
    {"malefic angular", 17.5, {{"Moon", 100, 13}, {"Saturn", 200, 0.1}}, "general",
     "MALEFIC_ANGULAR -5 Saturn h7", ""},
    {"Moon in a dark house", 17.5, {{"Moon", 350, 13}}, "general", "MOON_IN_DARK_HOUSE -5 Moon h12",
     ""},
    {"Moon applying by square to Mars", 17.5, {{"Moon", 100, 13}, {"Mars", 195, 0.5}}, "general",
     "MOON_APPLYING_MALEFIC -10 Moon>Mars Square", ""},
    {"Moon applying by sextile to Saturn", 17.5, {{"Moon", 100, 13}, {"Saturn", 165, 0.1}},
     "general", "MOON_APPLYING_MALEFIC -3 Moon>Saturn Sextile", ""},
    {"Moon applying by square to Venus", 17.5, {{"Moon", 100, 13}, {"Venus", 195, 1}}, "general",
     "MOON_APPLYING_BENEFIC 4 Moon>Venus Square", ""},
    {"Moon applying by square to the significator", 17.5, {{"Moon", 100, 13}, {"Sun", 195, 1}},
     "health", "MOON_APPLYING_SIGNIFICATOR -3 Moon>Sun Square", ""},
    {"house ruler in the 10th", 17.5, {{"Moon", 100, 13}, {"Venus", 290, 1}}, "contract",
     "HOUSE_RULER_ANGULAR 3 Venus h10 Capricorn", ""},
};

class ElectionRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ElectionRuleTest, Factor) {
  const RuleCase& rc = GetParam();
  TestChart c = chart(rc.ascendant, {});
  c = chart(rc.ascendant, {});
  // Clearing drops the points that chart() appended but keeps its cusps. The listed bodies and the
  // Ascendant are then added back, so these charts carry no Midheaven point.
  c.points.clear();
  for (const Body& b : rc.bodies)
    c.points.push_back(chart_planet_of(SkyPoint{b.name, b.longitude, b.speed, b.speed < 0.0},
                                       c.cusps));
  c.points.push_back(chart_planet_of(SkyPoint{"Ascendant", rc.ascendant, 0.0, false}, c.cusps));
  // Every case uses Sun as the hour ruler, and the purpose is spliced into the criteria JSON.
  const ElectionFindings f =
      findings(c, hours("Sun"), criteria(std::string(R"({"purpose":")") + rc.purpose + "\"}"));
  const std::vector<std::string> all = briefs(f);
  EXPECT_NE(std::find(all.begin(), all.end(), rc.factor), all.end())
      << ::testing::PrintToString(all);
  // A non-empty absent string turns on the check that no factor carries that code.
  if (*rc.absent) {
    for (const ElectionFactor& x : f.factors) EXPECT_NE(x.code, rc.absent);
  }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_';
// "speed 13.5 is not swift" becomes "speed_13_5_is_not_swift".
INSTANTIATE_TEST_SUITE_P(Cases, ElectionRuleTest, ::testing::ValuesIn(rule_cases),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// With weights summing to -62, 50 - 62 = -12, which the expected result shows is clamped to 0.
TEST(ElectionAssessment, ScoreIsClamped) {
  // Combust, in via combusta, slow, in the 6th, applying to Mars, two
  // malefics rising, Mercury retrograde in its fall and a malefic hour
  // ruler: the factors sum to -62.
  const TestChart c = chart(17.5, {{"Sun", 201, 1}, {"Moon", 196, 11}, {"Mercury", 330, -1},
                                   {"Mars", 20, 0.5}, {"Saturn", 25, 0.1}});
  const ElectionFindings f = findings(c, hours("Mars"), criteria(R"({"purpose":"contract"})"));
  EXPECT_EQ(f.score, 0.0) << ::testing::PrintToString(briefs(f));
  EXPECT_EQ(f.verdict, "unfavourable");
}

TEST(ElectionAssessment, NoMoonFails) {
  const TestChart c = chart(17.5, {{"Sun", 200, 1}});
  const PlanetaryHours h = hours("Sun");
  // A chart without a Moon makes assess_election return an InvalidInput error instead of an
  // assessment.
  auto f = assess_election(ElectionContext{c.points, c.cusps, h, kNoon}, criteria());
  ASSERT_FALSE(f);
  EXPECT_EQ(std::get<InvalidInput>(f.error()).message, "chart has no Moon");
}

TEST(ElectionAssessment, ExclusionsInOrderAndScoreKept) {
  // Outside 9 to 17 (noon UTC is 23:00 at +11), a night hour, void,
  // Mercury and Venus retrograde.
  const TestChart c =
      chart(17.5, {{"Moon", 100, 13}, {"Mercury", 150, -1}, {"Venus", 160, -0.5}});
  const ResolvedCriteria r = criteria(
      R"({"purpose":"contract","daytime_only":true,"avoid_venus_retrograde":true,)"
      R"("local_hours":[9,17],"utc_offsets":[["2024-01-01T00:00:00",660]]})");
  const ElectionFindings with = findings(c, hours("Sun", false), r);
  // Reasons appear in this fixed order, whatever the order in which the criteria name them.
  EXPECT_EQ(reasons(with), (std::vector<std::string>{"outside_hours", "night", "void_moon",
                                                     "mercury_retrograde", "venus_retrograde"}));
  const ElectionFindings without = findings(c, hours("Sun", false),
               criteria(R"({"purpose":"contract","avoid_venus_retrograde":true})"));
  // The second run omits the hour window, the offsets and daytime_only, yet gives the same score
  // and verdict. Exclusions therefore change only the reason list.
  EXPECT_EQ(with.score, without.score);
  EXPECT_EQ(with.verdict, without.verdict);
}

TEST(ElectionAssessment, Json) {
  const TestChart c = chart(285, {{"Sun", 100, 1}, {"Moon", 50, 14}, {"Jupiter", 175, 0.1},
                                  {"Saturn", 290, 0.05}});
  const PlanetaryHours h = hours("Saturn");
  auto a = assess_election(ElectionContext{c.points, c.cusps, h, kNoon},
                           criteria(R"({"purpose":"finance"})"));
  ASSERT_TRUE(a);
  // factors[2] is the third factor of the finance chart, MOON_APPLYING_BENEFIC. The weight is
  // written with a decimal point, and the absent house and sign are written as null rather than
  // left out.
  EXPECT_EQ(factor_text(a->factors[2]),
            R"({"code":"MOON_APPLYING_BENEFIC","weight":10.0,"planet":"Moon","target":"Jupiter",)"
            R"("aspect":"Trine","house":null,"sign":null})");
  std::string out;
  JsonWriter w(out);
  election_assessment_to_json(w, *a);
  // rfind with a start of 0 can match only at position 0, so this asserts a prefix: score,
  // verdict, purpose and then the factors array.
  EXPECT_EQ(out.rfind(R"({"score":68.0,"verdict":"favourable","purpose":"finance","factors":[)", 0),
            0u);
  EXPECT_NE(out.find(R"(],"excluded_by":[],"planetary_hours":{"is_day":true,)"), std::string::npos);
  // Searching for these fragments checks that the planetary hours and the Moon's status are
  // serialised after the exclusions, without fixing every field.
  EXPECT_NE(out.find(R"(,"moon_status":{"void_of_course":false,)"), std::string::npos);
}

}  // namespace
}  // namespace pv
