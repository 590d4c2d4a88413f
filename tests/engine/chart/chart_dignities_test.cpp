// Chart dignities of a chart given as JSON. Expected conditions come from the
// traditional tables (W. Lilly, Christian Astrology, 1647, p. 104) worked out
// by hand, as the worked values given with the rules state them.
#include "engine/chart/chart_dignities.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/json_fixtures.hpp"

namespace pv {
namespace {

using testing::json;
using testing::message_of;

// Malformed charts are refused with one of two messages. Anything without a list of planets says
// the chart has no planets. A Sun whose longitude is text counts as no Sun and gets the
// Sun-and-Ascendant message, as does a chart with no Ascendant.
TEST(ChartDignities, Refusals) {
  const struct {
    const char* what;
    const char* chart;
    const char* message;
  } cases[] = {
      {"not an object", "[1]", "chart_dignities: the chart has no planets"},
      {"no planets", R"({"aspects":[]})", "chart_dignities: the chart has no planets"},
      {"planets as an object", R"({"planets":{"Sun":1}})",
       "chart_dignities: the chart has no planets"},
      {"a Sun whose longitude is text",
       R"({"planets":[{"name":"Sun","ecliptic_longitude":"10"},)"
       R"({"name":"Ascendant","ecliptic_longitude":0}]})",
       "chart_dignities: the chart needs the Sun and the Ascendant"},
      {"no Ascendant", R"({"planets":[{"name":"Sun","ecliptic_longitude":10}]})",
       "chart_dignities: the chart needs the Sun and the Ascendant"},
  };
  for (const auto& c : cases) {
    // The scheme name is the same in every case, so only the chart decides the refusal.
    const auto result = compute_chart_dignities(json(c.chart), "lilly");
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(message_of(result.error()), c.message) << c.what;
  }
}

TEST(ChartDignities, WorkedConditions) {
  // Diurnal: the Sun at 190 stands 190 degrees past an Ascendant at 0.
  const auto day = compute_chart_dignities(
      json(R"({"planets":[{"name":"Sun","ecliptic_longitude":190,"speed":1.0},)"
           R"({"name":"Uranus","ecliptic_longitude":3},{"name":"Mars","ecliptic_longitude":10.0},)"
           R"({"name":"Ascendant","ecliptic_longitude":0},{"name":"Midheaven","ecliptic_longitude":270},)"
           R"({"name":"Mars","ecliptic_longitude":10,"speed":0.6},7,{"name":"Moon"}]})"),
      "lilly");
  ASSERT_TRUE(day.has_value());
  EXPECT_EQ(day->sect, "diurnal");
  EXPECT_EQ(day->dignity_scheme, "lilly");
  // Uranus, the two angles, the bare 7 and the Moon without a longitude get no condition, while
  // the Mars given twice appears twice, in input order.
  ASSERT_EQ(day->conditions.size(), 3u);  // Sun, Mars, Mars again
  EXPECT_EQ(day->conditions[0].name, "Sun");
  EXPECT_EQ(day->conditions[0].condition.motion, "fast");
  EXPECT_EQ(day->conditions[1].name, "Mars");
  EXPECT_EQ(day->conditions[1].condition.essential.score, 5);  // domicile only
  EXPECT_EQ(day->conditions[1].condition.motion, "stationary");  // no speed reads as 0
  EXPECT_EQ(day->conditions[2].condition.motion, "fast");

  // Nocturnal: Venus at 15 Aries is peregrine and in detriment.
  const auto night = compute_chart_dignities(
      json(R"({"planets":[{"name":"Ascendant","ecliptic_longitude":0},)"
           R"({"name":"Venus","ecliptic_longitude":15},{"name":"Sun","ecliptic_longitude":90}]})"),
      " Egyptian");
  // Here the Sun at 90 is only 90 degrees past the Ascendant at 0, which gives nocturnal.
  ASSERT_TRUE(night.has_value());
  EXPECT_EQ(night->sect, "nocturnal");
  // The scheme name is trimmed and case-folded, and Egyptian is read as dorothean.
  EXPECT_EQ(night->dignity_scheme, "dorothean");
  ASSERT_EQ(night->conditions.size(), 2u);
  EXPECT_EQ(night->conditions[0].name, "Venus");
  EXPECT_TRUE(night->conditions[0].condition.essential.peregrine);
  EXPECT_TRUE(night->conditions[0].condition.essential.detriment);
  EXPECT_EQ(night->conditions[0].condition.essential.score, -10);
  // Speed 0 reads as slow for the Sun here but as stationary for Mars in the day chart, so motion
  // is judged per body.
  EXPECT_EQ(night->conditions[1].condition.motion, "slow");  // the Sun at speed 0
}

// Saturn at 5 Aries stands in Mars's domicile and face, and the reception is not mutual. A one-way
// reception is listed only when an aspect named exactly Semi-Sextile joins the pair. A lower-case
// name, or aspects that are not a list, count as no aspect.
TEST(ChartDignities, ReceptionsReadTheAspects) {
  const std::string planets =
      R"("planets":[{"name":"Sun","ecliptic_longitude":100},{"name":"Ascendant","ecliptic_longitude":0},)"
      R"({"name":"Saturn","ecliptic_longitude":5},{"name":"Mars","ecliptic_longitude":15}])";
  const struct {
    const char* what;
    std::string aspects;
    std::size_t receptions;
  } cases[] = {
      {"no aspects key", "", 0},
      {"an aspect between them", R"(,"aspects":[{"body1":"Mars","body2":"Saturn","aspect_type":"Semi-Sextile"}])", 1},
      {"a lower-case aspect name", R"(,"aspects":[{"body1":"Mars","body2":"Saturn","aspect_type":"semi-sextile"}])", 0},
      {"aspects not a list", R"(,"aspects":{"body1":"Mars"})", 0},
  };
  for (const auto& c : cases) {
    // The aspects text, either empty or starting with a comma, is spliced in after the planets
    // inside one object.
    const auto result = compute_chart_dignities(json("{" + planets + c.aspects + "}"), "lilly");
    ASSERT_TRUE(result.has_value()) << c.what;
    ASSERT_EQ(result->receptions.size(), c.receptions) << c.what;
    if (c.receptions == 0) continue;
    // planet is the body received, standing in the dignities of receiver.
    const Reception& r = result->receptions[0];
    EXPECT_EQ(r.planet, "Saturn");
    EXPECT_EQ(r.receiver, "Mars");
    EXPECT_EQ(std::vector<std::string_view>(r.dignities.begin(), r.dignities.end()),
              (std::vector<std::string_view>{"domicile", "face"}));
    EXPECT_FALSE(r.mutual);
    EXPECT_EQ(r.aspect, "Semi-Sextile");
  }

  // Mars in Libra and Venus in Aries receive each other without an aspect.
  const auto mutual = compute_chart_dignities(
      json(R"({"planets":[{"name":"Sun","ecliptic_longitude":100},{"name":"Ascendant","ecliptic_longitude":0},)"
           R"({"name":"Venus","ecliptic_longitude":10},{"name":"Mars","ecliptic_longitude":200}]})"),
      "lilly");
  ASSERT_TRUE(mutual.has_value());
  // A mutual reception is listed without any aspect, as two entries, the first marked mutual and
  // carrying no aspect.
  ASSERT_EQ(mutual->receptions.size(), 2u);
  EXPECT_TRUE(mutual->receptions[0].mutual);
  EXPECT_FALSE(mutual->receptions[0].aspect.has_value());
}

}  // namespace
}  // namespace pv
