#include "engine/horary/moon_course.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/chart/chart_points.hpp"

namespace pv {
namespace {

// Expected values in this file are worked by hand from the rules of the
// Moon's course (arcs, the 13.18 degree fallback rate, 2- and 1-decimal
// rounding).

constexpr std::array<double, 12> equal_cusps{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};

ChartPlanet point(std::string name, double longitude, double speed) {
  return chart_planet_of(SkyPoint{std::move(name), longitude, speed, speed < 0.0}, equal_cusps);
}

// A status borrows the chart's names, so the charts used here are kept for
// the whole run.
MoonStatus course_of(double moon, double speed, std::vector<ChartPlanet> others) {
  static std::deque<std::vector<ChartPlanet>> kept;
  others.insert(others.begin(), point("Moon", moon, speed));
  const std::vector<ChartPlanet>& points = kept.emplace_back(std::move(others));
  return moon_course(points[0], points);
}

std::string json_of(const MoonStatus& s) {
  std::string out;
  JsonWriter w(out);
  moon_status_to_json(w, s);
  return out;
}

TEST(MoonCourse, WholeStatusAndItsJson) {
  // Moon 10 Aries. Saturn (retrograde) and the Sun lie ahead by conjunction;
  // Mars' sextile point (4) and Jupiter's lower trine point (8) lie behind,
  // and Jupiter, faster than the Moon, applies to nothing. Uranus and the
  // Ascendant are passed over.
  const MoonStatus s = course_of(10.0, 13.0,
                                 {point("Sun", 25.0, 1.0), point("Uranus", 12.0, 0.01),
                                  point("Mars", 304.0, 0.5), point("Jupiter", 128.0, 14.0),
                                  point("Saturn", 16.0, -0.05), point("Ascendant", 11.0, 0.0)});
  EXPECT_EQ(json_of(s),
            R"({"void_of_course":false,"degrees_to_next_sign":20.0,"hours_to_next_sign":36.9,)"
            R"("next_sign":"Taurus","speed_status":"average","applying_aspects":[)"
            R"({"planet":"Saturn","aspect":"Conjunction","degrees_to_exact":6.0,"target_sign":"Aries"},)"
            R"({"planet":"Sun","aspect":"Conjunction","degrees_to_exact":15.0,"target_sign":"Aries"}],)"
            R"("next_applying_aspect":{"planet":"Saturn","aspect":"Conjunction","degrees_to_exact":6.0,)"
            R"("target_sign":"Aries"},"last_aspect":{"planet":"Jupiter","aspect":"Trine","degrees_ago":2.0},)"
            R"("separating_aspects":[{"planet":"Jupiter","aspect":"Trine","degrees_ago":2.0},)"
            R"({"planet":"Mars","aspect":"Sextile","degrees_ago":6.0}]})");
}

TEST(MoonCourse, EmptyCourseWritesNulls) {
  const MoonStatus s = course_of(350.0, 12.0, {point("Uranus", 355.0, 0.01)});
  EXPECT_EQ(json_of(s),
            R"({"void_of_course":true,"degrees_to_next_sign":10.0,"hours_to_next_sign":20.0,)"
            R"("next_sign":"Aries","speed_status":"slow","applying_aspects":[],)"
            R"("next_applying_aspect":null,"last_aspect":null,"separating_aspects":[]})");
}

struct Listed {
  std::string_view planet;
  std::string_view aspect;
  double degrees;
};

struct CourseCase {
  const char* what;
  double moon;
  double speed;
  std::vector<ChartPlanet> others;
  std::vector<Listed> applying;
  std::vector<Listed> separating;
};

TEST(MoonCourse, ApplyingAndSeparatingRules) {
  const std::vector<CourseCase> cases = {
      {"at 0 of a sign nothing separates", 30.0, 13.0, {point("Sun", 25.0, 1.0)}, {}, {}},
      {"a planet on the aspect point neither applies nor separates", 10.0, 13.0,
       {point("Sun", 10.0, 1.0), point("Venus", 70.0, 1.0)}, {}, {}},
      {"equal speed does not apply but still separates", 10.0, 13.0,
       {point("Mars", 15.0, 13.0), point("Venus", 5.0, 13.0)}, {}, {{"Venus", "Conjunction", 5.0}}},
      {"a later point of the same name adds no second record", 10.0, 13.0,
       {point("Sun", 15.0, 1.0), point("Sun", 18.0, 1.0)}, {{"Sun", "Conjunction", 5.0}}, {}},
      {"equal distances keep the scan order", 10.0, 13.0,
       {point("Venus", 75.0, 1.0), point("Sun", 15.0, 1.0)},
       {{"Venus", "Sextile", 5.0}, {"Sun", "Conjunction", 5.0}}, {}},
      {"both sextile points are tried", 10.0, 13.0, {point("Mercury", 85.0, 1.0)},
       {{"Mercury", "Sextile", 15.0}}, {}},
      {"the exit point itself still applies", 10.0, 13.0, {point("Mars", 30.0, 0.5)},
       {{"Mars", "Conjunction", 20.0}}, {}},
      {"across 0 Aries", 355.0, 13.0, {point("Sun", 358.0, 1.0), point("Mars", 170.0, 0.5)},
       {{"Sun", "Conjunction", 3.0}}, {{"Mars", "Opposition", 5.0}}},
  };
  for (const CourseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MoonStatus s = course_of(c.moon, c.speed, c.others);
    ASSERT_EQ(s.applying_aspects.size(), c.applying.size());
    for (std::size_t i = 0; i < c.applying.size(); ++i) {
      EXPECT_EQ(s.applying_aspects[i].planet, c.applying[i].planet);
      EXPECT_EQ(s.applying_aspects[i].aspect, c.applying[i].aspect);
      EXPECT_EQ(s.applying_aspects[i].degrees_to_exact, c.applying[i].degrees);
    }
    ASSERT_EQ(s.separating_aspects.size(), c.separating.size());
    for (std::size_t i = 0; i < c.separating.size(); ++i) {
      EXPECT_EQ(s.separating_aspects[i].planet, c.separating[i].planet);
      EXPECT_EQ(s.separating_aspects[i].aspect, c.separating[i].aspect);
      EXPECT_EQ(s.separating_aspects[i].degrees_ago, c.separating[i].degrees);
    }
    EXPECT_EQ(s.void_of_course, c.applying.empty());
    EXPECT_EQ(s.next_applying_aspect.has_value(), !c.applying.empty());
    EXPECT_EQ(s.last_aspect.has_value(), !c.separating.empty());
  }
}

TEST(MoonCourse, FirstPointOfASign) {
  // At 0 Taurus the whole sign lies ahead and nothing lies behind: 30
  // degrees at 13/24 a degree an hour. The Sun's points (25, 85, 325, 115,
  // 295, 145, 265, 205) are all outside Taurus.
  const MoonStatus s = course_of(30.0, 13.0, {point("Sun", 25.0, 1.0)});
  EXPECT_EQ(s.degrees_to_next_sign, 30.0);
  EXPECT_EQ(s.hours_to_next_sign, 55.4);
  EXPECT_EQ(s.next_sign, "Gemini");
  EXPECT_TRUE(s.separating_aspects.empty());
  EXPECT_FALSE(s.last_aspect.has_value());
  EXPECT_TRUE(s.void_of_course);
}

TEST(MoonCourse, LastMinutesOfASign) {
  // 29.999 shows as 0 Taurus on the Moon point (the minute carries), while
  // the course still counts from Aries: the target sign is the point's.
  const MoonStatus s =
      course_of(29.999, 13.0, {point("Sun", 29.9995, 1.0), point("Mars", 40.0, 0.5)});
  ASSERT_EQ(s.applying_aspects.size(), 1u);
  EXPECT_EQ(s.applying_aspects[0].degrees_to_exact, 0.0);
  EXPECT_EQ(s.applying_aspects[0].target_sign, "Taurus");
  EXPECT_EQ(s.next_sign, "Taurus");
  EXPECT_EQ(s.degrees_to_next_sign, 0.0);

  const MoonStatus late = course_of(29.99, 13.0, {point("Mars", 40.0, 0.5)});
  EXPECT_TRUE(late.void_of_course);
  EXPECT_EQ(late.degrees_to_next_sign, 0.01);
}

struct SpeedCase {
  double speed;
  double hours;  // for 20 degrees left
  std::string_view status;
};

TEST(MoonCourse, SpeedAndHoursToNextSign) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SpeedCase cases[] = {
      {13.0, 36.9, "average"}, {13.5, 35.6, "average"}, {12.5, 38.4, "average"},
      {13.6, 35.3, "swift"},   {12.4, 38.7, "slow"},
      // At most 1 degree a day the mean rate of 13.18 degrees a day is taken.
      {0.8, 36.4, "slow"},     {1.0, 36.4, "slow"},
      {-14.0, 34.3, "slow"},   {nan, 36.4, "average"},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.speed);
    const MoonStatus s = course_of(10.0, c.speed, {});
    EXPECT_EQ(s.hours_to_next_sign, c.hours);
    EXPECT_EQ(s.speed_status, c.status);
    EXPECT_TRUE(s.void_of_course);
  }
}

}  // namespace
}  // namespace pv
