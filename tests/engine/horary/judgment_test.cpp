#include "engine/horary/judgment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/chart/chart_points.hpp"

namespace pv {
namespace {

// Small constructed charts; the expected arcs and days are worked by hand
// from the linear motion model (remaining arc / relative speed).

constexpr std::array<double, 12> equal_cusps{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
constexpr double kJd = 2460390.0;

ChartPlanet point(std::string name, double longitude, double speed) {
  return chart_planet_of(SkyPoint{std::move(name), longitude, speed, speed < 0.0}, equal_cusps);
}

// Cusp signs for a chart whose first house begins in `first` (equal signs).
std::vector<std::string_view> signs_from(unsigned first) {
  static constexpr std::array<std::string_view, 12> names{
      "Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
      "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  std::vector<std::string_view> signs;
  for (unsigned i = 0; i < 12; ++i) signs.push_back(names[(first + i) % 12]);
  return signs;
}

// Speeds for the station search: +1 until a body's turn (days after kJd),
// -1 after it; bodies without a turn keep moving forward.
struct TurningSky {
  std::map<std::string, double, std::less<>> turns;
  mutable int queries = 0;

  static bool sample(const void* context, double jd, std::span<const std::string_view> names,
                     std::span<std::optional<double>> speeds) {
    const auto& sky = *static_cast<const TurningSky*>(context);
    ++sky.queries;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto found = sky.turns.find(names[i]);
      speeds[i] = found != sky.turns.end() && jd - kJd > found->second ? -1.0 : 1.0;
    }
    return true;
  }
  SpeedSampler sampler() const { return {this, sample}; }
};

// A judgment borrows the chart's texts, so the charts judged here are kept
// for the whole run.
HoraryJudgment judge(std::vector<ChartPlanet> chart, std::string_view ascendant_sign,
                     std::optional<std::uint8_t> house, const TurningSky& sky = {},
                     const std::vector<Reception>& receptions = {}) {
  static std::deque<std::vector<ChartPlanet>> kept;
  const std::vector<ChartPlanet>& points = kept.emplace_back(std::move(chart));
  unsigned first = 0;
  while (signs_from(first)[0] != ascendant_sign) ++first;
  const auto cusps = signs_from(first);
  return horary_judgment(sky.sampler(), kJd, points, cusps, ascendant_sign, house, receptions);
}

std::string json_of(const HoraryJudgment& j) {
  std::string out;
  JsonWriter w(out);
  horary_judgment_to_json(w, j);
  return out;
}

// Aries rising: the querent is Mars; the 7th cusp in Libra gives Venus.
// Mars (10 Aries, 0.7/day) closes on Venus (15 Aries, 0.2/day): 5 degrees
// at 0.5 a day, exact in 10 days, before either leaves Aries. The Moon at
// 20 Libra perfects with neither before it leaves its sign.
std::vector<ChartPlanet> perfecting_chart() {
  return {point("Moon", 200.0, 13.0), point("Mars", 10.0, 0.7), point("Venus", 15.0, 0.2)};
}

TEST(HoraryJudgment, PerfectionWithRefranationAndItsJson) {
  TurningSky sky{{{"Mars", 4.3}, {"Venus", 3.3}}};
  const HoraryJudgment j = judge(perfecting_chart(), "Aries", 7, sky);
  // Span 10 days at quarter-day steps: Venus is seen turned at 3.5, Mars at
  // 4.5; the earlier turn refranates.
  EXPECT_EQ(json_of(j),
            R"({"quesited_house":7,"querent":"Mars","co_significator":"Moon","quesited":"Venus",)"
            R"("same_significator":false,"perfection":{"applying":"Mars","to":"Venus",)"
            R"("aspect":"Conjunction","degrees":5.0,"days":10.0},"moon_perfection":null,)"
            R"("prohibition":null,"refranation":{"planet":"Venus","aspect":"Conjunction",)"
            R"("days":3.5},"translation":[],"collection":[],"receptions":[]})");
  EXPECT_EQ(sky.queries, 18);  // together to 3.5, then Mars alone to 4.5
}

TEST(HoraryJudgment, RefranationTieKeepsTheQuerent) {
  TurningSky sky{{{"Mars", 4.3}, {"Venus", 4.3}}};
  const HoraryJudgment j = judge(perfecting_chart(), "Aries", 7, sky);
  ASSERT_TRUE(j.refranation.has_value());
  EXPECT_EQ(j.refranation->planet, "Mars");
  EXPECT_EQ(j.refranation->days, 4.5);
}

TEST(HoraryJudgment, ProhibitionBySaturn) {
  // Saturn at 14 Aries (0.03/day) meets Mars first: 4 degrees at 0.67 a
  // day, 5.97 days, before the 10-day perfection.
  auto points = perfecting_chart();
  points.push_back(point("Saturn", 14.0, 0.03));
  const HoraryJudgment j = judge(points, "Aries", 7);
  ASSERT_TRUE(j.prohibition.has_value());
  EXPECT_EQ(j.prohibition->by, "Saturn");
  EXPECT_EQ(j.prohibition->significator, "Mars");
  EXPECT_EQ(j.prohibition->aspect, "Conjunction");
  EXPECT_EQ(j.prohibition->days, 5.97);
  EXPECT_FALSE(j.refranation.has_value());
  EXPECT_TRUE(j.translation.empty());
  EXPECT_TRUE(j.collection.empty());
}

TEST(HoraryJudgment, ImminentPerfectionSeeksNoProhibitionNorStation) {
  // 0.001 degree at 0.5 a day: 0.002 days, shown as 0.0.
  TurningSky sky{{{"Mars", 0.0001}}};
  const HoraryJudgment j = judge({point("Moon", 200.0, 13.0), point("Mars", 10.0, 0.7),
                                  point("Venus", 10.001, 0.2), point("Saturn", 10.0005, 0.03)},
                                 "Aries", 7, sky);
  ASSERT_TRUE(j.perfection.has_value());
  EXPECT_EQ(j.perfection->days, 0.0);
  EXPECT_FALSE(j.prohibition.has_value());
  EXPECT_FALSE(j.refranation.has_value());
  EXPECT_EQ(sky.queries, 0);
}

TEST(HoraryJudgment, TranslationAndCollectionWithoutPerfection) {
  // Venus (14 Aries, 1.0) runs ahead of Mars (10 Aries, 0.5): no
  // perfection. The Moon at 12 Aries has just left Mars' conjunction and
  // reaches Venus' in 2/12 day: it translates the light from Mars to Venus.
  // Saturn at 20 Aries, slower than both, receives both conjunctions.
  TurningSky sky{{{"Mars", 1.0}}};
  const HoraryJudgment j = judge({point("Moon", 12.0, 13.0), point("Mars", 10.0, 0.5),
                                  point("Venus", 14.0, 1.0), point("Saturn", 20.0, 0.03)},
                                 "Aries", 7, sky);
  EXPECT_FALSE(j.perfection.has_value());
  ASSERT_EQ(j.translation.size(), 1u);
  EXPECT_EQ(j.translation[0].by, "Moon");
  EXPECT_EQ(j.translation[0].from, "Mars");
  EXPECT_EQ(j.translation[0].from_aspect, "Conjunction");
  EXPECT_EQ(j.translation[0].to, "Venus");
  EXPECT_EQ(j.translation[0].to_aspect, "Conjunction");
  ASSERT_EQ(j.collection.size(), 1u);
  EXPECT_EQ(j.collection[0].by, "Saturn");
  EXPECT_EQ(j.collection[0].querent_aspect, "Conjunction");
  EXPECT_EQ(j.collection[0].quesited_aspect, "Conjunction");
  EXPECT_FALSE(j.prohibition.has_value());
  EXPECT_FALSE(j.refranation.has_value());
  EXPECT_EQ(sky.queries, 0);
}

TEST(HoraryJudgment, EqualAbsoluteSpeedsLetTheQuerentApply) {
  // Mars forward and Venus retrograde at 0.5: 2 degrees at 1.0 a day.
  const HoraryJudgment j = judge({point("Moon", 200.0, 13.0), point("Mars", 10.0, 0.5),
                                  point("Venus", 12.0, -0.5)},
                                 "Aries", 7);
  ASSERT_TRUE(j.perfection.has_value());
  EXPECT_EQ(j.perfection->applying, "Mars");
  EXPECT_EQ(j.perfection->to, "Venus");
  EXPECT_EQ(j.perfection->days, 2.0);
  EXPECT_EQ(j.perfection->degrees, 2.0);
}

TEST(HoraryJudgment, FasterQuesitedApplies) {
  // Venus (8 Aries, 1.2) overtakes Mars (10 Aries, 0.5): 2 / 0.7 days.
  const HoraryJudgment j = judge({point("Moon", 200.0, 13.0), point("Mars", 10.0, 0.5),
                                  point("Venus", 8.0, 1.2)},
                                 "Aries", 7);
  ASSERT_TRUE(j.perfection.has_value());
  EXPECT_EQ(j.perfection->applying, "Venus");
  EXPECT_EQ(j.perfection->to, "Mars");
  EXPECT_EQ(j.perfection->days, 2.86);
}

TEST(HoraryJudgment, ReceptionsBetweenTheSignificatorsOnly) {
  const std::vector<Reception> receptions = {
      {"Venus", "Mars", {}, false, std::nullopt},
      {"Mars", "Saturn", {}, false, std::nullopt},
      {"Mars", "Venus", {}, true, "Conjunction"},
  };
  const HoraryJudgment j = judge(perfecting_chart(), "Aries", 7, {}, receptions);
  ASSERT_EQ(j.receptions.size(), 2u);
  EXPECT_EQ(j.receptions[0].planet, "Venus");
  EXPECT_EQ(j.receptions[1].planet, "Mars");
  EXPECT_EQ(j.receptions[1].receiver, "Venus");
}

TEST(HoraryJudgment, WithoutAQuesitedOnlyTheNamesAreFilled) {
  for (const std::optional<std::uint8_t> house :
       {std::optional<std::uint8_t>{}, std::optional<std::uint8_t>{0},
        std::optional<std::uint8_t>{13}, std::optional<std::uint8_t>{255}}) {
    const HoraryJudgment j = judge(perfecting_chart(), "Aries", house);
    EXPECT_EQ(j.quesited_house, house);
    EXPECT_EQ(j.querent, "Mars");
    EXPECT_FALSE(j.quesited.has_value());
    EXPECT_FALSE(j.same_significator);
    EXPECT_FALSE(j.perfection.has_value());
    EXPECT_FALSE(j.moon_perfection.has_value());
  }
  EXPECT_EQ(json_of(judge(perfecting_chart(), "Aries", std::nullopt)),
            R"({"quesited_house":null,"querent":"Mars","co_significator":"Moon","quesited":null,)"
            R"("same_significator":false,"perfection":null,"moon_perfection":null,)"
            R"("prohibition":null,"refranation":null,"translation":[],"collection":[],)"
            R"("receptions":[]})");
  // A cusp list shorter than the house number gives no quesited either.
  const std::vector<std::string_view> few = {"Aries", "Taurus"};
  const auto points = perfecting_chart();
  const HoraryJudgment short_list =
      horary_judgment(TurningSky{}.sampler(), kJd, points, few, "Aries", 7, {});
  EXPECT_FALSE(short_list.quesited.has_value());
}

TEST(HoraryJudgment, SameSignificator) {
  // Cancer rising, Cancer on the 1st: the Moon signifies both; nothing more.
  const std::vector<ChartPlanet> cancer = {point("Sun", 100.0, 1.0), point("Moon", 95.0, 13.0)};
  const HoraryJudgment moon = judge(cancer, "Cancer", 1);
  EXPECT_EQ(moon.querent, "Moon");
  EXPECT_EQ(moon.quesited, "Moon");
  EXPECT_TRUE(moon.same_significator);
  EXPECT_FALSE(moon.moon_perfection.has_value());
  EXPECT_FALSE(moon.perfection.has_value());

  // Leo rising, Leo on the 1st: the Sun for both, and the Moon (5 Leo,
  // 13/day) still reaches the Sun (10 Leo, 1/day): 5 / 12 days.
  const std::vector<ChartPlanet> leo = {point("Sun", 130.0, 1.0), point("Moon", 125.0, 13.0),
                                        point("Saturn", 131.0, 0.03)};
  const HoraryJudgment sun = judge(leo, "Leo", 1);
  EXPECT_TRUE(sun.same_significator);
  ASSERT_TRUE(sun.moon_perfection.has_value());
  EXPECT_EQ(sun.moon_perfection->applying, "Moon");
  EXPECT_EQ(sun.moon_perfection->to, "Sun");
  EXPECT_EQ(sun.moon_perfection->days, 0.42);
  EXPECT_FALSE(sun.perfection.has_value());
  EXPECT_FALSE(sun.prohibition.has_value());
  EXPECT_TRUE(sun.collection.empty());
  EXPECT_TRUE(sun.receptions.empty());
}

TEST(HoraryJudgment, MissingSignificatorPointLeavesOnlyTheNames) {
  const HoraryJudgment j = judge({point("Moon", 200.0, 13.0), point("Venus", 15.0, 0.2)},
                                 "Aries", 7);
  EXPECT_EQ(j.querent, "Mars");
  EXPECT_EQ(j.quesited, "Venus");
  EXPECT_FALSE(j.moon_perfection.has_value());
  EXPECT_FALSE(j.perfection.has_value());
  const HoraryJudgment empty = judge({}, "Aries", 7);
  EXPECT_EQ(empty.quesited, "Venus");
  EXPECT_FALSE(empty.perfection.has_value());
}

TEST(HoraryJudgment, MoonPerfectionWithTheQuesited) {
  // The Moon at 10 Libra (13/day) reaches Venus' opposition (15 Aries,
  // 0.2/day): 5 degrees at 12.8 a day.
  const HoraryJudgment j = judge({point("Moon", 190.0, 13.0), point("Mars", 10.0, 0.7),
                                  point("Venus", 15.0, 0.2)},
                                 "Aries", 7);
  ASSERT_TRUE(j.moon_perfection.has_value());
  EXPECT_EQ(j.moon_perfection->applying, "Moon");
  EXPECT_EQ(j.moon_perfection->to, "Venus");
  EXPECT_EQ(j.moon_perfection->aspect, "Opposition");
  EXPECT_EQ(j.moon_perfection->degrees, 5.0);
  EXPECT_EQ(j.moon_perfection->days, 0.39);

  // At equal absolute speeds the Moon applies: she at 10 Aries retrograde
  // (-0.5/day) and Venus at 8 Aries (0.5/day) close 2 degrees at 1.0 a day.
  const HoraryJudgment tie = judge({point("Moon", 10.0, -0.5), point("Mars", 100.0, 0.7),
                                    point("Venus", 8.0, 0.5)},
                                   "Aries", 7);
  ASSERT_TRUE(tie.moon_perfection.has_value());
  EXPECT_EQ(tie.moon_perfection->applying, "Moon");
  EXPECT_EQ(tie.moon_perfection->to, "Venus");
  EXPECT_EQ(tie.moon_perfection->aspect, "Conjunction");
  EXPECT_EQ(tie.moon_perfection->days, 2.0);
}

}  // namespace
}  // namespace pv
