#include "engine/astronomy/almanac.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"
#include "engine/astronomy/ephemeris/spk.hpp"
#include "engine/base/time.hpp"
#include "engine/astronomy/timescales.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/still_sky_kernel.hpp"

namespace pv {
namespace {

constexpr double kMillisecond = 1.0 / 86'400'000.0;  // in days

// The UT1 Julian day of a TT Julian day, split into whole day and fraction.
double ut_of_tt(double tt) {
  const double whole = std::floor(tt);
  const TimeScales ts = time_from_tt(whole, tt - whole);
  return ts.jd_whole + ts.ut1_fraction;
}

double ut_jd(const char* text) { return moment_to_julian_day(*parse_iso8601(text)); }

const KernelSet& excerpt() {
  static const KernelSet set = [] {
    KernelSet s;
    auto spk = open_spk_path(PV_TEST_DATA_DIR "/de405_2000_2030.bsp");
    if (spk) {
      auto kernel = kernel_from_spk("de405_2000_2030.bsp", std::move(*spk));
      if (kernel) push_kernel(s, std::move(*kernel));
    }
    return s;
  }();
  return set;
}

// ---------------------------------------------------------------------------
// The place on the ellipsoid.

// Expected positions: Skyfield 1.55 wgs84.latlon(lat, lon).itrs_xyz.au.
struct PlaceCase {
  const char* name;
  double latitude;
  double longitude;
  std::array<double, 3> position;
};

constexpr PlaceCase kPlaceCases[] = {
    {"london", 51.5074, -0.1278,
     {2.6591249295201405e-05, -5.9312698504809355e-08, 3.321487741781752e-05}},
    {"sydney", -33.8688, 151.2093,
     {-3.105693450264285e-05, 1.7067130235693165e-05, -2.362582014954787e-05}},
    {"north_pole", 90.0, 0.0, {2.6194362971066486e-21, 0.0, 4.249226465925346e-05}},
    {"null_island", 0.0, 0.0, {4.26352124542639e-5, 0.0, 0.0}},
};

TEST(ObserverPlace, PositionOnTheEllipsoidAndHorizonRows) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    const ObserverPlace p = observer_place(c.latitude, c.longitude);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.itrs_position[i], c.position[i], 1e-20);
    // The rotation: v = omega (-y, x, 0), omega = 6.30038736 rad/day.
    EXPECT_DOUBLE_EQ(p.itrs_velocity[0], -6.30038736 * p.itrs_position[1]);
    EXPECT_DOUBLE_EQ(p.itrs_velocity[1], 6.30038736 * p.itrs_position[0]);
    EXPECT_EQ(p.itrs_velocity[2], 0.0);
    // north, east, up are orthonormal; up is the geodetic normal.
    const double phi = c.latitude * std::numbers::pi / 180.0;
    EXPECT_NEAR(p.up[2], std::sin(phi), 1e-15);
    EXPECT_NEAR(p.north[2], std::cos(phi), 1e-15);
    const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    EXPECT_NEAR(dot(p.north, p.east), 0.0, 1e-15);
    EXPECT_NEAR(dot(p.north, p.up), 0.0, 1e-15);
    EXPECT_NEAR(dot(p.east, p.up), 0.0, 1e-15);
    EXPECT_NEAR(dot(p.up, p.up), 1.0, 1e-15);
  }
}

TEST(ObserverPlace, RoundsAsTheFormulaIsWritten) {
  // C = 1 / sqrt(cos^2 phi + 0.9933056200098587 * sin^2 phi), the square
  // taken before the product, then a C cos phi cos lambda etc. from left to
  // right. Expected: the same formulas in Python floats (math.radians,
  // math.sin, math.cos, math.sqrt); at these places the product taken as
  // (0.99.. sin phi) sin phi rounds differently.
  const PlaceCase cases[] = {
      {"south_indian_ocean", -75.9992, 46.3449,
       {7.143129996584607e-06, 7.486595651191308e-06, -4.122178944980178e-05}},
      {"south_of_australia", -55.0582, 83.0181,
       {2.974977478312527e-06, 2.4292688123599806e-05, -3.4793924800992456e-05}},
      {"newfoundland", 48.5388, -61.234,
       {1.3610504019467552e-05, -2.4792252606218745e-05, 3.179694627228543e-05}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ObserverPlace p = observer_place(c.latitude, c.longitude);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.itrs_position[i], c.position[i]) << i;
  }
}

// ---------------------------------------------------------------------------
// The search itself, over synthetic functions of time.

// A function that is "up" inside given intervals, counting its calls.
struct Intervals {
  std::vector<std::pair<double, double>> up;
  int calls = 0;
  // Evaluations in [fail_from, fail_to) fail.
  double fail_from = INFINITY;
  double fail_to = INFINITY;

  Result<bool> operator()(double t) {
    ++calls;
    if (fail_from <= t && t < fail_to) return kernel_fault(SpkNoCoverage{0, 10, t});
    for (const auto& [a, b] : up) {
      if (a <= t && t < b) return true;
    }
    return false;
  }
};

struct SearchCase {
  const char* name;
  double t0;
  double t1;
  std::vector<std::pair<double, double>> up;
  std::vector<SunEvent> expected;  // the true crossings
  int calls;                       // samples evaluated
};

// Call counts: n + 1 first samples, n = trunc((t1 - t0) / 0.04) + 1 (3 / 0.04
// is exactly 75, so n = 76 for three days), then 10 new samples per bracket
// in each of the seven passes that take 0.04 day (or less) down to 1 ms
// (0.04 / 11^7 < 1 ms < 0.04 / 11^6).
const SearchCase kSearchCases[] = {
    {"three_days_six_changes",
     2460000.0,
     2460003.0,
     {{2460000.25, 2460000.75}, {2460001.25, 2460001.75}, {2460002.25, 2460002.75}},
     {{2460000.25, 1}, {2460000.75, 0}, {2460001.25, 1}, {2460001.75, 0},
      {2460002.25, 1}, {2460002.75, 0}},
     77 + 7 * 10 * 6},
    {"never_up", 2460000.0, 2460003.0, {}, {}, 77},
    {"up_throughout", 2460000.0, 2460003.0, {{2459000.0, 2461000.0}}, {}, 77},
    {"one_set", 2451545.0, 2451545.1, {{2451544.0, 2451545.0123456}}, {{2451545.0123456, 0}},
     4 + 7 * 10},
    // A zero-length span is one interval with both samples at t0.
    {"empty_span", 2451545.0, 2451545.0, {{2451545.0, 2451546.0}}, {}, 2},
};

TEST(FindStateChanges, FindsEveryChangeWithinAMillisecond) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(c.name);
    Intervals f{c.up};
    auto events = find_state_changes(c.t0, c.t1, f);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ((*events)[i].state, c.expected[i].state);
      // Reported at the end of a bracket of at most 1 ms around the change.
      const double lag = (*events)[i].time - c.expected[i].time;
      EXPECT_GE(lag, 0.0);
      EXPECT_LE(lag, kMillisecond);
    }
    EXPECT_EQ(f.calls, c.calls);
  }
}

TEST(FindStateChanges, ReversedSpanIsOneIntervalNotNarrowed) {
  // From t0 back to t1: one interval whose width is negative, so the change
  // is reported at once at t1.
  Intervals f{{{2451545.2, 2451546.0}}};
  auto events = find_state_changes(2451545.5, 2451545.0, f);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ((*events)[0].time, 2451545.0);
  EXPECT_EQ((*events)[0].state, 0);
  EXPECT_EQ(f.calls, 2);
}

TEST(FindStateChanges, FirstErrorEndsTheSearch) {
  // Fails in the first sampling (every 3/76 day): sample 26 is the first at
  // or after 2460001.0, and nothing later is asked.
  Intervals early{{{2460000.25, 2460000.75}}, 0, 2460001.0};
  auto a = find_state_changes(2460000.0, 2460003.0, early);
  ASSERT_FALSE(a);
  EXPECT_TRUE(std::holds_alternative<SpkError>(a.error()));
  EXPECT_EQ(early.calls, 27);

  // Fails while narrowing the first bracket, [0.2368, 0.2763] after the whole
  // day: its 4th new sample (0.2512) falls in the failing window.
  Intervals late{{{2460000.25, 2460000.75}}, 0, 2460000.2485, 2460000.2515};
  auto b = find_state_changes(2460000.0, 2460003.0, late);
  ASSERT_FALSE(b);
  EXPECT_EQ(late.calls, 77 + 4);
}

TEST(FindStateChanges, StopsWhereFloatsCannotNarrowFurther) {
  // At JD 1e9 a float step is 1.2e-7 day, wider than 1 ms: once a pass no
  // longer narrows the brackets the search ends instead of looping, with
  // every event (the rounded samples need not stay in order) at the change.
  Intervals f{{{1.0e9 + 0.5, 1.0e9 + 2.0}}};
  auto events = find_state_changes(1.0e9, 1.0e9 + 1.0, f);
  ASSERT_TRUE(events);
  ASSERT_FALSE(events->empty());
  for (const SunEvent& e : *events) EXPECT_NEAR(e.time, 1.0e9 + 0.5, 5e-7);
  EXPECT_EQ(events->back().state, 1);
  EXPECT_LT(f.calls, 1000);
}

// A smooth quantity a cos(2 pi (t - 2460000 - phase) / period) + offset,
// within the curvature of kSunAltitudeSmoothness (a (2 pi / period)^2 <=
// 4,000), and the same as a plain condition, each counting its calls. The
// day 2460000 is taken off first (exactly) to keep the cosine's argument
// small and the curve smooth to the last bits.
struct Wave {
  double amplitude;
  double period;
  double phase;
  double offset;
  // A step of `step` from `step_at` on, as a step of Delta-T makes.
  double step_at = INFINITY;
  double step = 0.0;
  int calls = 0;

  double value(double t) const {
    return amplitude * std::cos(2.0 * std::numbers::pi * (t - 2460000.0 - phase) / period) +
           offset + (t >= step_at ? step : 0.0);
  }
  Result<double> operator()(double t) {
    ++calls;
    return value(t);
  }
};

struct WaveCondition {
  Wave& wave;
  Result<bool> operator()(double t) {
    ++wave.calls;
    return wave.value(t) >= 0.0;
  }
};

// The altitude step that a 1.006 ms step of Delta-T makes (the Earth turns
// 4.2e-6 degree in that time).
constexpr double kDeltaTStep = 4.2e-6;

// Settling samples from their neighbours finds what evaluating every sample
// finds, to the bit: steep and slow crossings, a grazing curve that is up
// for about a minute around each crest (often missed by the first sampling,
// sometimes one bracket holding both changes), a curve at the curvature
// limit, and brackets wider than the smoothness holds for (ten-day spans sampled at
// 0.04 day are not, a span cut in one interval is).
TEST(FindStateChanges, SmoothQuantityFindsTheSameChangesWithFewerSamples) {
  const struct {
    const char* name;
    Wave wave;
    double t0;
    double t1;
  } cases[] = {
      {"daily_steep", {60.0, 0.9973, 0.3, -0.8}, 2460000.0, 2460010.0},
      {"daily_slow", {3.0, 1.0, 0.1, 2.0}, 2460000.0, 2460010.0},
      {"grazing", {50.0, 0.9973, 0.7, -49.9995}, 2460000.0, 2460030.0},
      {"curvature_limit", {100.0, 0.9935, 0.0, 30.0}, 2460000.0, 2460010.0},
      {"one_interval", {60.0, 0.9973, 0.3, -0.8}, 2460000.0, 2460000.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wave plain = c.wave;
    auto expected = find_state_changes(c.t0, c.t1, WaveCondition{plain});
    Wave smooth = c.wave;
    auto found = find_state_changes(c.t0, c.t1, smooth, kSunAltitudeSmoothness);
    ASSERT_TRUE(expected && found);
    ASSERT_EQ(found->size(), expected->size());
    for (std::size_t i = 0; i < found->size(); ++i) {
      EXPECT_EQ((*found)[i].time, (*expected)[i].time);
      EXPECT_EQ((*found)[i].state, (*expected)[i].state);
    }
    if (!expected->empty() && c.t1 - c.t0 > 1.0) EXPECT_LT(smooth.calls, plain.calls);
  }
}

// Where the test waves below step, for their smoothness's break query.
double wave_step_at = INFINITY;
bool wave_breaks_between(double t0, double t1) { return t0 <= wave_step_at && wave_step_at <= t1; }

// A step of Delta-T's size within a few milliseconds of a crossing, up or
// down, at a steep and at a slow crossing, can add two changes there or
// move the change onto the step; settling, told where the steps are, still
// finds what evaluating every sample finds. The curves' first falling
// crossing lies at 2460000.3 + 0.9973 acos(0.8 / a) / (2 pi).
TEST(FindStateChanges, StepsOfDeltaTSizeNearACrossing) {
  Smoothness smoothness = kSunAltitudeSmoothness;
  smoothness.breaks_between = wave_breaks_between;
  for (double amplitude : {60.0, 10.0}) {
    const double crossing =
        2460000.3 + 0.9973 * std::acos(0.8 / amplitude) / (2.0 * std::numbers::pi);
    for (double step : {kDeltaTStep, -kDeltaTStep}) {
      for (int k = -200; k <= 200; ++k) {
        SCOPED_TRACE(::testing::Message() << amplitude << " " << step << " at " << k);
        wave_step_at = crossing + k * 1e-10;
        Wave plain{amplitude, 0.9973, 0.3, -0.8, wave_step_at, step};
        Wave smooth = plain;
        auto expected = find_state_changes(2460000.0, 2460003.0, WaveCondition{plain});
        auto found = find_state_changes(2460000.0, 2460003.0, smooth, smoothness);
        ASSERT_TRUE(expected && found);
        ASSERT_EQ(found->size(), expected->size());
        for (std::size_t i = 0; i < found->size(); ++i) {
          ASSERT_EQ((*found)[i].time, (*expected)[i].time);
          ASSERT_EQ((*found)[i].state, (*expected)[i].state);
        }
      }
    }
  }
}

// A value that is not a number settles nothing: the search evaluates every
// sample whose neighbours include it, and finds the same changes.
TEST(FindStateChanges, NaNValuesAreEvaluatedNotSettled) {
  Wave wave{60.0, 0.9973, 0.3, -0.8};
  int calls = 0;
  const auto with_gap = [&](double t) -> Result<double> {
    ++calls;
    return (t > 2460000.55 && t < 2460000.60) ? NAN : wave.value(t);
  };
  const auto plain = [&](double t) -> Result<bool> {
    Result<double> v = with_gap(t);
    return *v >= 0.0;
  };
  auto expected = find_state_changes(2460000.0, 2460003.0, plain);
  const int plain_calls = calls;
  calls = 0;
  auto found = find_state_changes(2460000.0, 2460003.0, with_gap, kSunAltitudeSmoothness);
  ASSERT_TRUE(expected && found);
  ASSERT_EQ(found->size(), expected->size());
  for (std::size_t i = 0; i < found->size(); ++i) EXPECT_EQ((*found)[i].time, (*expected)[i].time);
  EXPECT_LT(calls, plain_calls);
}

// The frame search narrows only the brackets it needs, one by one; its frame
// must be that of the whole search, to the bit. Up-intervals drawn by a
// fixed generator: days and nights of 0.003 to 1.2 days, so that some first
// samples hold three changes in one bracket and some changes are missed.
TEST(DayFrameSearch, SameFrameAsTheWholeSearch) {
  std::uint64_t seed = 12345;
  const auto uniform = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int fewer = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const double x = 2451545.0 + 4000.0 * uniform();
    Intervals f;
    double t = x - 2.5 + uniform();
    while (t < x + 2.5) {
      const double scale = uniform() < 0.2 ? 0.02 : 1.2;
      const double length = 0.003 + scale * uniform();
      const double gap = 0.003 + scale * uniform();
      f.up.push_back({t, t + length});
      t += length + gap;
    }
    auto whole = find_state_changes(x - 1.5, x + 1.5, f);
    ASSERT_TRUE(whole);
    const DayFrame expected = select_day_frame(*whole, x);
    const int whole_calls = f.calls;
    f.calls = 0;
    auto frame = day_frame_search(x, x - 1.5, x + 1.5, f);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sunrise, expected.sunrise);
    EXPECT_EQ(frame->sunset, expected.sunset);
    EXPECT_EQ(frame->next_sunrise, expected.next_sunrise);
    EXPECT_LE(f.calls, whole_calls);
    if (f.calls < whole_calls) ++fewer;
  }
  EXPECT_GT(fewer, 250);
}

TEST(DayFrameSearch, SixChangesNeedThreeNarrowed) {
  Intervals f{{{2460000.25, 2460000.75}, {2460001.25, 2460001.75}, {2460002.25, 2460002.75}}};
  auto frame = day_frame_search(2460001.5, 2460000.0, 2460003.0, f);
  ASSERT_TRUE(frame);
  EXPECT_NEAR(frame->sunrise, ut_of_tt(2460001.25), kMillisecond);
  EXPECT_NEAR(frame->sunset, ut_of_tt(2460001.75), kMillisecond);
  EXPECT_NEAR(frame->next_sunrise, ut_of_tt(2460002.25), kMillisecond);
  EXPECT_EQ(f.calls, 77 + 7 * 10 * 3);
}

TEST(DayFrameSearch, ErrorsOfTheFirstPhaseAndOfNarrowing) {
  Intervals early{{{2460000.25, 2460000.75}}, 0, 2460001.0};
  EXPECT_FALSE(day_frame_search(2460001.5, 2460000.0, 2460003.0, early));
  Intervals late{{{2460000.25, 2460000.75}}, 0, 2460000.2485, 2460000.2515};
  EXPECT_FALSE(day_frame_search(2460000.5, 2460000.0, 2460003.0, late));
}

// ---------------------------------------------------------------------------
// Picking the day frame.

TEST(RiseAndSetTimes, SplitEventsByStateInOrder) {
  const std::vector<SunEvent> events = {
      {2460000.3, 0}, {2460000.7, 1}, {2460001.3, 0}, {2460001.7, 1}};
  const std::vector<double> rises = rise_times(events);
  const std::vector<double> sets = set_times(events);
  ASSERT_EQ(rises.size(), 2u);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(rises[0], ut_of_tt(2460000.7));
  EXPECT_EQ(rises[1], ut_of_tt(2460001.7));
  EXPECT_EQ(sets[0], ut_of_tt(2460000.3));
  EXPECT_EQ(sets[1], ut_of_tt(2460001.3));
  // UT lies Delta-T (about 69 s in 2023) before TT.
  EXPECT_NEAR((2460000.7 - rises[0]) * 86400.0, 69.2, 0.2);
}

// Events given by their UT; each is stored as the TT that maps back onto it
// within a microsecond (enough for the rules tested here).
SunEvent at_ut(double ut, std::uint8_t state) {
  double tt = ut + 69.2 / 86400.0;
  for (int i = 0; i < 3; ++i) tt += ut - ut_of_tt(tt);
  return {tt, state};
}

struct FrameCase {
  const char* name;
  std::vector<SunEvent> events;
  double x;
  DayFrame expected;
  double tolerance;
};

constexpr double kX = 2460000.0;

std::vector<FrameCase> frame_cases() {
  return {
    {"noon",
     {at_ut(kX - 1.25, 1), at_ut(kX - 0.75, 0), at_ut(kX - 0.25, 1), at_ut(kX + 0.25, 0),
      at_ut(kX + 0.75, 1), at_ut(kX + 1.25, 0)},
     kX,
     {kX - 0.25, kX + 0.25, kX + 0.75},
     1e-9},
    // A sunrise 30 minutes after the moment opens its day.
    {"half_hour_before_sunrise",
     {at_ut(kX - 0.98, 1), at_ut(kX - 0.5, 0), at_ut(kX + 0.02, 1), at_ut(kX + 0.5, 0),
      at_ut(kX + 1.02, 1)},
     kX,
     {kX + 0.02, kX + 0.5, kX + 1.02},
     1e-9},
    // Two hours before sunrise the day is still the previous one.
    {"two_hours_before_sunrise",
     {at_ut(kX - 0.92, 1), at_ut(kX - 0.5, 0), at_ut(kX + 1.0 / 12.0, 1), at_ut(kX + 0.5, 0),
      at_ut(kX + 1.08, 1)},
     kX,
     {kX - 0.92, kX - 0.5, kX + 1.0 / 12.0},
     1e-9},
    // Just under 72 minutes ahead still counts; just over does not.
    {"sunrise_71.9_minutes_ahead",
     {at_ut(kX + 0.0499, 1), at_ut(kX + 0.5, 0)},
     kX,
     {kX + 0.0499, kX + 0.5, kX + 1.0499},
     1e-9},
    {"sunrise_72.1_minutes_ahead",
     {at_ut(kX - 0.9, 0), at_ut(kX + 0.0501, 1), at_ut(kX + 0.5, 0)},
     kX,
     {kX - 0.5, kX + 0.5, kX + 0.0501},
     1e-9},
    // Polar night or day: no event at all.
    {"no_events", {}, kX, {kX - 0.5, kX, kX + 0.5}, 0.0},
    // Sets only (the first days of the polar night): the day starts x - 0.5
    // and ends at the first set after that.
    {"sets_only", {at_ut(kX - 1.2, 0), at_ut(kX - 0.1, 0)}, kX, {kX - 0.5, kX - 0.1, kX + 0.5},
     1e-9},
    // A short day with no sunrise the next day.
    {"last_sunrise",
     {at_ut(kX - 1.1, 1), at_ut(kX - 1.05, 0), at_ut(kX - 0.1, 1), at_ut(kX - 0.07, 0)},
     kX,
     {kX - 0.1, kX - 0.07, kX + 0.9},
     1e-9},
    // A rise within 0.1 day of the sunrise is not the next one.
    {"next_sunrise_more_than_0.1_later",
     {at_ut(kX + 0.01, 1), at_ut(kX + 0.05, 0), at_ut(kX + 0.08, 1), at_ut(kX + 0.5, 0),
      at_ut(kX + 0.9, 1)},
     kX,
     {kX + 0.01, kX + 0.05, kX + 0.9},
     1e-9},
  };
}

TEST(SelectDayFrame, PicksSunriseSunsetAndNextSunrise) {
  for (const FrameCase& c : frame_cases()) {
    SCOPED_TRACE(c.name);
    const DayFrame f = select_day_frame(c.events, c.x);
    EXPECT_NEAR(f.sunrise, c.expected.sunrise, c.tolerance);
    EXPECT_NEAR(f.sunset, c.expected.sunset, c.tolerance);
    EXPECT_NEAR(f.next_sunrise, c.expected.next_sunrise, c.tolerance);
  }
}

TEST(SelectDayFrame, DefaultsAreExactInThePolarNight) {
  const double x = 2460659.9;
  const DayFrame f = select_day_frame({}, x);
  EXPECT_EQ(f.sunrise, x - 0.5);
  EXPECT_EQ(f.sunset, x - 0.5 + 0.5);
  EXPECT_EQ(f.next_sunrise, x - 0.5 + 1.0);
}

TEST(DayFrameFromEvents, AnswersOnlyInsideTheSearchedSpan) {
  SunEvents events;
  for (int d = -3; d <= 5; ++d) {
    events.events.push_back(at_ut(kX + d - 0.25, 1));
    events.events.push_back(at_ut(kX + d + 0.25, 0));
  }
  events.span_start_tt = at_ut(kX - 3.5, 0).time;
  events.span_end_tt = at_ut(kX + 5.5, 0).time;

  // 1.4 days before the span's end: the window x + 1.5 leaves the span.
  EXPECT_FALSE(day_frame_from_events(events, kX + 5.5 - 1.4));
  EXPECT_FALSE(day_frame_from_events(events, kX - 3.5 + 1.4));

  const auto f = day_frame_from_events(events, kX + 2.0);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->sunrise, kX + 1.75, 1e-9);
  EXPECT_NEAR(f->sunset, kX + 2.25, 1e-9);
  EXPECT_NEAR(f->next_sunrise, kX + 2.75, 1e-9);

  // Only the events within x +- 1.5 days count: at kX + 4 the sunrise of
  // kX + 5.75 lies outside, so the next sunrise falls back to sunrise + 1.
  const auto g = day_frame_from_events(events, kX + 3.9);
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->sunrise, kX + 3.75, 1e-9);
  EXPECT_NEAR(g->next_sunrise, kX + 4.75, 1e-9);
}

// ---------------------------------------------------------------------------
// The Sun on the excerpt kernel.

// Skyfield 1.55 on the same kernel (tests/tools/sun_events_oracle.py):
// almanac.sunrise_sunset with searchlib.find_discrete over TT(x - 1.5) to
// TT(x + 1.5), the day frame picked by the same rule; UT1 Julian days.
struct SunCase {
  const char* name;
  const char* moment;
  double latitude;
  double longitude;
  double sunrise;
  double sunset;
  double next_sunrise;
  std::size_t events;
};

constexpr SunCase kSunCases[] = {
    {"london_midsummer_noon", "2024-06-21T12:00:00+00:00", 51.5074, -0.1278,
     2460482.6550019896, 2460483.3483620062, 2460483.6551793967, 6},
    {"new_york_midwinter", "2023-12-21T17:00:00+00:00", 40.7128, -74.006,
     2460300.0114229918, 2460300.3969896035, 2460301.0117707155, 6},
    {"sydney_equinox", "2010-03-15T02:00:00+00:00", -33.8688, 151.2093,
     2455270.329173249, 2455270.8429683177, 2455271.329718888, 6},
    {"quito_equator", "2005-09-23T17:00:00+00:00", -0.1807, -78.4678,
     2453636.960320461, 2453637.4648193032, 2453637.960074656, 6},
    {"london_before_sunrise_30min", "2024-06-21T03:13:00+00:00", 51.5074, -0.1278,
     2460482.6550019896, 2460483.3483620076, 2460483.6551793967, 6},
    {"london_before_sunrise_2h", "2024-06-21T01:43:00+00:00", 51.5074, -0.1278,
     2460481.654859067, 2460482.3482289156, 2460482.6550019905, 6},
    {"tromso_polar_night", "2024-12-15T12:00:00+00:00", 69.6492, 18.9553,
     2460659.5, 2460660.0, 2460660.5, 0},
    {"tromso_midnight_sun", "2024-06-21T12:00:00+00:00", 69.6492, 18.9553,
     2460482.5, 2460483.0, 2460483.5, 0},
    {"tromso_last_sunrise", "2024-11-26T12:00:00+00:00", 69.6492, 18.9553,
     2460640.920805382, 2460640.9558875356, 2460641.920805382, 4},
};

TEST(SunDayFrame, MatchesSkyfieldOnTheExcerptKernel) {
  ASSERT_EQ(excerpt().kernels.size(), 1u);
  for (const SunCase& c : kSunCases) {
    SCOPED_TRACE(c.name);
    const double x = ut_jd(c.moment);
    auto frame = sun_day_frame(excerpt(), x, c.latitude, c.longitude);
    ASSERT_TRUE(frame) << engine_error_message(frame.error());
    EXPECT_NEAR(frame->sunrise, c.sunrise, kMillisecond);
    EXPECT_NEAR(frame->sunset, c.sunset, kMillisecond);
    EXPECT_NEAR(frame->next_sunrise, c.next_sunrise, kMillisecond);

    const Kernel& kernel = excerpt().kernels[0];
    const ObserverPlace place = observer_place(c.latitude, c.longitude);
    const TimeScales lo = time_from_ut(x - 1.5);
    const TimeScales hi = time_from_ut(x + 1.5);
    auto events = find_discrete(kernel, place, lo.jd_whole + lo.tt_fraction,
                                hi.jd_whole + hi.tt_fraction);
    ASSERT_TRUE(events);
    EXPECT_EQ(events->size(), c.events);
  }
}

// The frame search against select_day_frame of the whole search on the
// kernel, to the bit, over latitudes from the equator into both polar
// circles and a moment every 37 days.
TEST(SunDayFrame, SameFrameAsTheWholeSearchOnTheKernel) {
  const Kernel& kernel = excerpt().kernels[0];
  for (int i = 0; i < 24; ++i) {
    const double latitude = -75.0 + 150.0 * (i / 23.0);
    const double longitude = -170.0 + 14.7 * i;
    const double x = 2458000.3 + 37.0 * i;
    SCOPED_TRACE(latitude);
    const TimeScales lo = time_from_ut(x - 1.5);
    const TimeScales hi = time_from_ut(x + 1.5);
    auto events = find_discrete(kernel, observer_place(latitude, longitude),
                                lo.jd_whole + lo.tt_fraction, hi.jd_whole + hi.tt_fraction);
    ASSERT_TRUE(events);
    const DayFrame expected = select_day_frame(*events, x);
    auto frame = sun_day_frame(excerpt(), x, latitude, longitude);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sunrise, expected.sunrise);
    EXPECT_EQ(frame->sunset, expected.sunset);
    EXPECT_EQ(frame->next_sunrise, expected.next_sunrise);
  }
}

// The Sun's search, settling samples from their neighbours, against the
// search that evaluates sun_above_horizon at every sample, to the bit: three
// and ten-day spans at latitudes from the equator to the poles (grazing
// suns near the polar circles), over the kernel's thirty years.
TEST(SunAboveHorizon, SearchFindsWhatEverySampleFinds) {
  const Kernel& kernel = excerpt().kernels[0];
  int smooth_calls = 0;
  int plain_calls = 0;
  for (int i = 0; i < 40; ++i) {
    const double latitude = i % 4 == 3 ? 66.0 + 0.1 * i : -89.0 + 178.0 * ((i * 7) % 40) / 39.0;
    const double longitude = -179.0 + 9.1 * i;
    const double x = 2451600.3 + 277.7 * i;
    const double days = i % 5 == 0 ? 10.0 : 3.0;
    SCOPED_TRACE(::testing::Message() << latitude << " " << longitude << " " << x);
    const ObserverPlace place = observer_place(latitude, longitude);
    const TimeScales lo = time_from_ut(x - days / 2);
    const TimeScales hi = time_from_ut(x + days / 2);
    const double t0 = lo.jd_whole + lo.tt_fraction;
    const double t1 = hi.jd_whole + hi.tt_fraction;
    auto expected = find_state_changes(t0, t1, [&](double t) {
      ++plain_calls;
      return sun_above_horizon(kernel, place, t);
    });
    auto found = find_state_changes(
        t0, t1,
        [&](double t) {
          ++smooth_calls;
          return sun_altitude_margin(kernel, place, t);
        },
        kSunAltitudeSmoothness);
    ASSERT_TRUE(expected && found);
    ASSERT_EQ(found->size(), expected->size());
    for (std::size_t k = 0; k < found->size(); ++k) {
      EXPECT_EQ((*found)[k].time, (*expected)[k].time);
      EXPECT_EQ((*found)[k].state, (*expected)[k].state);
    }
    auto events = find_discrete(kernel, place, t0, t1);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), expected->size());
    for (std::size_t k = 0; k < events->size(); ++k)
      EXPECT_EQ((*events)[k].time, (*expected)[k].time);
  }
  // The narrowing passes need about two samples of each twelve.
  EXPECT_LT(smooth_calls, plain_calls / 2);
}

TEST(SunDayFrame, PolarDefaultsAreExact) {
  for (const char* moment : {"2024-12-15T12:00:00+00:00", "2024-06-21T12:00:00+00:00"}) {
    SCOPED_TRACE(moment);
    const double x = ut_jd(moment);
    auto frame = sun_day_frame(excerpt(), x, 69.6492, 18.9553);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sunrise, x - 0.5);
    EXPECT_EQ(frame->sunset, x);
    EXPECT_EQ(frame->next_sunrise, x + 0.5);
  }
}

TEST(SunAboveHorizon, EventsLieWithinAMillisecondOfTheCrossing) {
  const Kernel& kernel = excerpt().kernels[0];
  const ObserverPlace place = observer_place(51.5074, -0.1278);
  const double x = ut_jd("2024-06-21T12:00:00+00:00");
  const TimeScales lo = time_from_ut(x - 1.5);
  const TimeScales hi = time_from_ut(x + 1.5);
  auto events =
      find_discrete(kernel, place, lo.jd_whole + lo.tt_fraction, hi.jd_whole + hi.tt_fraction);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 6u);
  for (const SunEvent& e : *events) {
    auto at = sun_above_horizon(kernel, place, e.time);
    auto before = sun_above_horizon(kernel, place, e.time - kMillisecond);
    ASSERT_TRUE(at && before);
    EXPECT_EQ(*at, e.state == 1);
    EXPECT_EQ(*before, e.state != 1);
  }
  // Alternating rises and sets, the first a rise (the span opens at night).
  for (std::size_t i = 0; i < events->size(); ++i) EXPECT_EQ((*events)[i].state, i % 2 == 0);
}

TEST(SunDayFrame, OutOfRangeWithoutACoveringKernel) {
  const KernelSet none;
  auto a = sun_day_frame(none, 2451545.0, 51.5, 0.0);
  ASSERT_FALSE(a);
  EXPECT_EQ(engine_error_message(a.error()),
            "JD 2451545.0 cannot be computed: no ephemeris loaded");

  auto b = sun_day_frame(excerpt(), 2400000.0, 51.5, 0.0);
  ASSERT_FALSE(b);
  ASSERT_TRUE(std::holds_alternative<OutOfRange>(b.error()));
  const OutOfRange& r = std::get<OutOfRange>(b.error());
  EXPECT_EQ(r.jd, 2400000.0);
  ASSERT_TRUE(r.coverage);
  EXPECT_EQ(r.coverage->first, 2451536.5);
  EXPECT_EQ(r.coverage->second, 2462896.5);
}

TEST(SunDayFrame, KernelEndingWithinTheWindowIsAKernelFault) {
  // A kernel of 6-hour records ending at JD 2460010.5: a moment one day
  // before lies inside it, but the search to x + 1.5 runs past its end.
  const KernelSet set = testing::still_sky_kernels(2460000.5, 2460010.5);
  ASSERT_EQ(set.kernels.size(), 1u);
  auto frame = sun_day_frame(set, 2460009.5, 51.5, 0.0);
  ASSERT_FALSE(frame);
  ASSERT_TRUE(std::holds_alternative<SpkError>(frame.error()));
  EXPECT_TRUE(std::holds_alternative<SpkNoCoverage>(std::get<SpkError>(frame.error())));

  // Well inside it the Sun rises and sets once a day.
  auto inside = sun_day_frame(set, 2460005.0, 51.5, 0.0);
  ASSERT_TRUE(inside) << engine_error_message(inside.error());
  EXPECT_LT(inside->sunrise, inside->sunset);
  EXPECT_LT(inside->sunset, inside->next_sunrise);
  EXPECT_NEAR(inside->next_sunrise - inside->sunrise, 0.9973, 0.001);  // a sidereal day
}

// ---------------------------------------------------------------------------
// A later kernel where the first one's records end inside the search.

// The kernels of the cases below, built anew for each set (a Kernel owns its
// file), around a moment one day before the end of a month cut from the
// excerpt: the search to x + 1.5 days runs past the cut's records.
enum class Part {
  Cut, Full, StillSky, StillSkyCut, Sunless, SunInOtherFrame, Uncovering, Unreadable
};

constexpr double kCutFirst = 2460370.5;
constexpr double kCutLast = 2460400.5;

Kernel cut_kernel() {
  return testing::open_test_kernel(
      testing::copy_records(testing::excerpt_kernel_set().kernels[0].spk, kCutFirst, kCutLast),
      "cut");
}

// One day before the cut's end; its frame within the cut is well inside.
double moment_near_the_cut_end() { return cut_kernel().last_jd - 1.0; }

Kernel part(Part p, double x) {
  const SpkFile& excerpt_spk = testing::excerpt_kernel_set().kernels[0].spk;
  if (p == Part::Cut) return cut_kernel();
  // The still sky covers the whole search (and the cut's inside) and gives
  // other frames than the real sky; its cut ends inside the search.
  if (p == Part::StillSky)
    return std::move(testing::still_sky_kernels(x - 20.0, x + 3.0).kernels.at(0));
  if (p == Part::StillSkyCut)
    return std::move(testing::still_sky_kernels(x - 3.0, x + 1.0).kernels.at(0));
  if (p == Part::Sunless)
    return testing::open_test_kernel(
        testing::copy_records(excerpt_spk, x - 20.0, x + 20.0, {10}), "sunless");
  // The whole search's records, but the Sun's in a frame the reader refuses.
  if (p == Part::SunInOtherFrame) {
    testing::TestKernel kernel = testing::copy_records(excerpt_spk, x - 20.0, x + 20.0);
    for (testing::TestSegment& s : kernel.segments)
      if (s.target == 10) s.frame = 17;
    return testing::open_test_kernel(kernel, "sun_in_frame_17");
  }
  // The whole search's records, but a segment of a body the search does not
  // need ends 5 days before the moment, so the kernel does not cover it.
  if (p == Part::Uncovering) {
    testing::TestKernel kernel = testing::copy_records(excerpt_spk, x - 20.0, x + 20.0);
    kernel.segments.push_back(
        testing::straight_segment(2000433, 10, x - 20.0, x - 5.0, {3.0e8, 0.0, 0.0}));
    return testing::open_test_kernel(kernel, "uncovering");
  }
  // Covers the search, but its file is cut short once opened.
  if (p == Part::Unreadable) {
    const std::string path = testing::temp_kernel_path("unreadable");
    KernelSet cut = testing::cut_after_open(
        testing::copy_records(excerpt_spk, x - 20.0, x + 20.0), path, 4096);
    std::remove(path.c_str());
    return std::move(cut.kernels.at(0));
  }
  return testing::excerpt_kernel();  // Part::Full
}

KernelSet set_of(std::initializer_list<Part> parts, double x) {
  KernelSet set;
  for (Part p : parts) push_kernel(set, part(p, x));
  return set;
}

struct LaterKernelCase {
  const char* name;
  double days_before;  // the moment, this far before moment_near_the_cut_end
  std::initializer_list<Part> kernels;
  // The set of one kernel whose frame (or failure) the search must give.
  Part same_as;
};

const LaterKernelCase kLaterKernelCases[] = {
    // Where the first kernel's search succeeds, no later kernel is looked at.
    {"first_kernel_serves", 10.0, {Part::Cut, Part::StillSky}, Part::Cut},
    {"next_kernel_serves", 0.0, {Part::Cut, Part::Full}, Part::Full},
    {"first_later_kernel_that_serves", 0.0, {Part::Cut, Part::StillSky, Part::Full},
     Part::StillSky},
    {"later_kernel_ending_too_soon_passed_over", 0.0,
     {Part::Cut, Part::StillSkyCut, Part::Full}, Part::Full},
    {"later_kernel_without_the_sun_passed_over", 0.0, {Part::Cut, Part::Sunless, Part::Full},
     Part::Full},
    // Its records would serve, but it does not cover the moment.
    {"later_kernel_not_covering_the_moment_passed_over", 0.0, {Part::Cut, Part::Uncovering},
     Part::Cut},
    // Only a first kernel short of records hands the search on: any other
    // failure of it stands, however well a later kernel would serve.
    {"first_kernel_without_the_sun_stands", 0.0, {Part::Sunless, Part::Full}, Part::Sunless},
    {"first_kernels_sun_in_another_frame_stands", 0.0, {Part::SunInOtherFrame, Part::Full},
     Part::SunInOtherFrame},
    // No kernel serves: the first kernel's failure, not the later one's.
    {"none_serves", 0.0, {Part::Cut, Part::StillSkyCut}, Part::Cut},
};

TEST(SunDayFrame, ALaterKernelServesWhereTheFirstRunsOutOfRecords) {
  const double near_end = moment_near_the_cut_end();
  for (const LaterKernelCase& c : kLaterKernelCases) {
    SCOPED_TRACE(c.name);
    const double x = near_end - c.days_before;
    auto frame = sun_day_frame(set_of(c.kernels, x), x, 51.5074, -0.1278);
    auto alone = sun_day_frame(set_of({c.same_as}, x), x, 51.5074, -0.1278);
    EXPECT_EQ(frame.has_value(), alone.has_value());
    if (frame.has_value() != alone.has_value()) continue;  // the next case still runs
    if (!alone) {
      EXPECT_EQ(engine_error_message(frame.error()), engine_error_message(alone.error()));
      continue;
    }
    EXPECT_EQ(frame->sunrise, alone->sunrise);
    EXPECT_EQ(frame->sunset, alone->sunset);
    EXPECT_EQ(frame->next_sunrise, alone->next_sunrise);
  }
}

TEST(SunDayFrame, FixturesOfTheLaterKernelCasesDiffer) {
  // The cases tell their kernels apart: the cut fails where the full
  // excerpt and the still sky succeed with frames of their own, and the
  // still sky's cut fails otherwise than the cut.
  const double x = moment_near_the_cut_end();
  const auto frame = [&](Part p) { return sun_day_frame(set_of({p}, x), x, 51.5074, -0.1278); };
  const auto cut = frame(Part::Cut);
  ASSERT_FALSE(cut);
  ASSERT_TRUE(std::holds_alternative<SpkError>(cut.error()));
  EXPECT_TRUE(std::holds_alternative<SpkNoCoverage>(std::get<SpkError>(cut.error())));
  const auto still_cut = frame(Part::StillSkyCut);
  ASSERT_FALSE(still_cut);
  EXPECT_NE(engine_error_message(still_cut.error()), engine_error_message(cut.error()));
  const auto full = frame(Part::Full);
  const auto still = frame(Part::StillSky);
  ASSERT_TRUE(full && still);
  EXPECT_GT(std::fabs(full->sunrise - still->sunrise), 1e-3);
  const auto sunless = frame(Part::Sunless);
  ASSERT_FALSE(sunless);
  EXPECT_TRUE(std::holds_alternative<SpkNoSegment>(std::get<SpkError>(sunless.error())));
  const auto framed = frame(Part::SunInOtherFrame);
  ASSERT_FALSE(framed);
  EXPECT_EQ(engine_error_message(framed.error()), "unsupported SPK frame 17");
  const Kernel uncovering = part(Part::Uncovering, x);
  EXPECT_LT(uncovering.last_jd, x);
  // Ten days back the cut serves, with another frame than the still sky's.
  const auto inside = sun_day_frame(set_of({Part::Cut}, x - 10.0), x - 10.0, 51.5074, -0.1278);
  const auto still_inside =
      sun_day_frame(set_of({Part::StillSky}, x - 10.0), x - 10.0, 51.5074, -0.1278);
  ASSERT_TRUE(inside && still_inside);
  EXPECT_GT(std::fabs(inside->sunrise - still_inside->sunrise), 1e-3);
}

TEST(SunDayFrame, ALaterKernelsReadFailureEndsTheSearch) {
  // The later kernel covers the moment but its file was cut after it was
  // opened: the read fails, and so does the search, before the full excerpt.
  const double x = moment_near_the_cut_end();
  auto frame = sun_day_frame(set_of({Part::Cut, Part::Unreadable, Part::Full}, x), x, 51.5074,
                             -0.1278);
  ASSERT_FALSE(frame);
  EXPECT_TRUE(is_read_failure(frame.error()));
}

TEST(SunEvents, SearchesTheSpanOnceAndAnswersEachMoment) {
  const double x0 = ut_jd("2024-06-18T00:00:00+00:00");
  const double x1 = ut_jd("2024-06-25T00:00:00+00:00");
  auto events = sun_events(excerpt(), x0, x1, 51.5074, -0.1278);
  ASSERT_TRUE(events);
  ASSERT_TRUE(*events);
  EXPECT_EQ((*events)->events.size(), 14u);

  // Skyfield's frame for the moment, as in the table above.
  const double x = ut_jd("2024-06-21T12:00:00+00:00");
  const auto f = day_frame_from_events(**events, x);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->sunrise, 2460482.6550019896, kMillisecond);
  EXPECT_NEAR(f->sunset, 2460483.3483620062, kMillisecond);
  EXPECT_NEAR(f->next_sunrise, 2460483.6551793967, kMillisecond);

  EXPECT_FALSE(day_frame_from_events(**events, x1 - 1.4));
}

TEST(SunEvents, NoneWhenTheKernelEndsBeforeTheSpan) {
  auto events = sun_events(excerpt(), 2462890.0, 2462900.0, 51.5, 0.0);
  ASSERT_TRUE(events);
  EXPECT_FALSE(*events);

  auto outside = sun_events(excerpt(), 2400000.0, 2400010.0, 51.5, 0.0);
  ASSERT_FALSE(outside);
  EXPECT_TRUE(std::holds_alternative<OutOfRange>(outside.error()));
}

}  // namespace
}  // namespace pv
