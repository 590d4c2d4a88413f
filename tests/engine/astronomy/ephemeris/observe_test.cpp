#include "engine/astronomy/ephemeris/observe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/astronomy/earth_orientation.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace pv {
namespace {

using testing::ReferencePlace;
using testing::straight_segment;
using testing::TestKernel;

constexpr double kMasPerRadian = 180.0 / std::numbers::pi * 3600.0 * 1000.0;

// Synthetic kernels span 100 days around this TDB Julian day.
constexpr double kMid = 2451550.5;
constexpr double kFrom = kMid - 50.0;
constexpr double kTo = kMid + 50.0;
constexpr TimeScales kAtMid{kMid, 0.0, 0.0, 0.0};

double norm(const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The angle between two vectors, in milliarcseconds.
double angle_mas(const Vector3& a, const Vector3& b) {
  const Vector3 c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(norm(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) * kMasPerRadian;
}

Vector3 au(double x, double y, double z) { return {x * kAuKm, y * kAuKm, z * kAuKm}; }

std::string message_of(const SpkError& e) { return spk_error_message(e); }

// ---------------------------------------------------------------------------
// Segment chains

TEST(BarycentricState, SumsTheChainFromTheBodyToTheBarycentre) {
  TestKernel k;
  k.segments.push_back(
      straight_segment(3, 0, kFrom, kTo, {1.0e8, 2.0e7, -3.0e6}, {10.0, -20.0, 5.0}));
  k.segments.push_back(
      straight_segment(399, 3, kFrom, kTo, {4000.0, -5000.0, 6000.0}, {0.1, 0.2, -0.3}));
  const Kernel kernel = testing::open_test_kernel(k, "earth_chain");

  // 1.25 days after the middle: position = p + v t, velocity = v (per day).
  const double seconds = 1.25 * 86400.0;
  const auto s = barycentric_state(kernel, 399, TimeScales{kMid, 0.0, 1.25, 0.0});
  ASSERT_TRUE(s.has_value());
  const Vector3 p{1.0e8 + 4000.0 + 10.1 * seconds, 2.0e7 - 5000.0 - 19.8 * seconds,
                  -3.0e6 + 6000.0 + 4.7 * seconds};
  const Vector3 v{10.1, -19.8, 4.7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s->position[i], p[i] / kAuKm, 1e-12 * norm(p) / kAuKm) << i;
    EXPECT_NEAR(s->velocity[i], v[i] * 86400.0 / kAuKm, 1e-12) << i;
  }
  // The Earth-Moon barycentre alone is the first link.
  const auto emb = barycentric_state(kernel, 3, kAtMid);
  ASSERT_TRUE(emb.has_value());
  EXPECT_NEAR(emb->position[0], 1.0e8 / kAuKm, 1e-15);
}

TEST(BarycentricState, VelocityIsKmPerSecondTimesSecondsPerDayOverTheAu) {
  // The product with 86400 is divided by the AU, not multiplied by the
  // quotient 86400 / AU: for these components the two round differently.
  // Expected: Python floats, v * 86400.0 / 149597870.7.
  TestKernel k;
  k.segments.push_back(straight_segment(10, 0, kFrom, kTo, {0.0, 0.0, 0.0}, {0.1, -19.8, 13.0}));
  const Kernel kernel = testing::open_test_kernel(k, "velocity_units");
  const auto s = barycentric_state(kernel, 10, kAtMid);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->velocity[0], 5.775483273639937e-05);
  EXPECT_EQ(s->velocity[1], -0.011435456881807075);
  EXPECT_EQ(s->velocity[2], 0.0075081282557319185);
}

// The position-only paths give the very numbers of the full state: every
// body of the excerpt at instants through 2000-2030, and the light-time
// iteration started from a known position.
TEST(BarycentricPosition, IsThePositionOfTheStateBitForBit) {
  const Kernel kernel = testing::excerpt_kernel();
  const ObserverState earth = *geocentric_observer(kernel, time_from_ut(2451545.0));
  for (double day = 0.0; day < 10950.0; day += 37.3) {
    const TimeScales ts = time_from_ut(2451545.0 + day + 0.123456);
    for (std::int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 199, 299, 301, 399}) {
      const auto state = barycentric_state(kernel, code, ts);
      const auto position = barycentric_position(kernel, code, ts);
      ASSERT_TRUE(state && position) << code << " " << day;
      EXPECT_EQ(*position, state->position) << code << " " << day;
      const auto from_scratch = astrometric_position(kernel, earth, code, ts);
      const auto from_known = astrometric_position(kernel, earth, code, ts, *position);
      ASSERT_TRUE(from_scratch && from_known);
      EXPECT_EQ(from_known->position, from_scratch->position);
      EXPECT_EQ(from_known->light_time, from_scratch->light_time);
    }
    const auto deflectors = deflectors_at(kernel, ts);
    const auto with_sun = deflectors_at(kernel, ts, *barycentric_position(kernel, 10, ts));
    ASSERT_TRUE(deflectors && with_sun);
    EXPECT_EQ(with_sun->codes, deflectors->codes);
    EXPECT_EQ(with_sun->positions, deflectors->positions);
  }
}

TEST(BarycentricState, TheBarycentreIsTheZeroState) {
  const Kernel kernel = testing::excerpt_kernel();
  const auto s = barycentric_state(kernel, 0, time_from_ut(2451545.0));
  ASSERT_TRUE(s.has_value());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s->position[i], 0.0);
    EXPECT_EQ(s->velocity[i], 0.0);
  }
}

// A chain 1001 -> 1002 -> ... -> 1000 + n -> 0 of n segments, 1000 km each.
TestKernel chain_of(int n) {
  TestKernel k;
  for (int i = 1; i <= n; ++i)
    k.segments.push_back(
        straight_segment(1000 + i, i == n ? 0 : 1001 + i, kFrom, kTo, {1000.0, 0.0, 0.0}));
  return k;
}

TEST(BarycentricState, EightLinksReachTheBarycentre) {
  const Kernel kernel = testing::open_test_kernel(chain_of(8), "chain8");
  const auto s = barycentric_state(kernel, 1001, kAtMid);
  ASSERT_TRUE(s.has_value());
  EXPECT_NEAR(s->position[0], 8000.0 / kAuKm, 1e-18);
}

TEST(BarycentricState, ChainsThatNeedANinthLinkOrLoopFail) {
  struct Case {
    const char* name;
    TestKernel kernel;
    std::int32_t code;
    const char* text;
  };
  TestKernel looping;
  looping.segments.push_back(straight_segment(1001, 1002, kFrom, kTo, {1.0, 0.0, 0.0}));
  looping.segments.push_back(straight_segment(1002, 1001, kFrom, kTo, {1.0, 0.0, 0.0}));
  const std::vector<Case> cases = {
      {"nine links", chain_of(9), 1001, "malformed SPK file: segment chain for 1001 loops"},
      {"nine links from the second", chain_of(10), 1002,
       "malformed SPK file: segment chain for 1002 loops"},
      {"a loop", looping, 1002, "malformed SPK file: segment chain for 1002 loops"},
  };
  for (const Case& c : cases) {
    const Kernel kernel = testing::open_test_kernel(c.kernel, "chain");
    const auto s = barycentric_state(kernel, c.code, kAtMid);
    ASSERT_FALSE(s.has_value()) << c.name;
    EXPECT_EQ(message_of(s.error()), c.text) << c.name;
  }
}

TEST(BarycentricState, AMissingLinkNamesTheCodeWithoutASegment) {
  TestKernel k;
  k.segments.push_back(straight_segment(399, 3, kFrom, kTo, {1.0, 0.0, 0.0}));
  k.segments.push_back(straight_segment(10, 0, kFrom, kTo, {1.0, 0.0, 0.0}));
  const Kernel kernel = testing::open_test_kernel(k, "missing_link");
  struct Case {
    std::int32_t code;
    const char* text;
  };
  for (const Case& c : {Case{12345, "kernel has no segment for 0 -> 12345"},
                        Case{399, "kernel has no segment for 0 -> 3"}}) {
    const auto s = barycentric_state(kernel, c.code, kAtMid);
    ASSERT_FALSE(s.has_value());
    ASSERT_TRUE(std::holds_alternative<SpkNoSegment>(s.error()));
    EXPECT_EQ(message_of(s.error()), c.text);
  }
}

TEST(BarycentricState, TakesTheFirstSegmentForATargetWhateverItCovers) {
  // The first segment for 10 ends before the instant; the second would serve
  // it but is never consulted.
  TestKernel k;
  k.segments.push_back(straight_segment(10, 0, kFrom - 200.0, kFrom - 100.0, {1.0, 0.0, 0.0}));
  k.segments.push_back(straight_segment(10, 0, kFrom, kTo, {2.0, 0.0, 0.0}));
  const Kernel kernel = testing::open_test_kernel(k, "first_segment");
  const auto s = barycentric_state(kernel, 10, kAtMid);
  ASSERT_FALSE(s.has_value());
  EXPECT_TRUE(std::holds_alternative<SpkNoCoverage>(s.error()));
}

// ---------------------------------------------------------------------------
// Light time

ObserverState resting_observer_at_origin() { return ObserverState{}; }

TEST(AstrometricPosition, ARestingTargetIsSeenWhereItIs) {
  TestKernel k;
  k.segments.push_back(straight_segment(1001, 0, kFrom, kTo, au(2.0, 0.0, 0.0)));
  const Kernel kernel = testing::open_test_kernel(k, "resting");
  const auto a = astrometric_position(kernel, resting_observer_at_origin(), 1001, kAtMid);
  ASSERT_TRUE(a.has_value());
  EXPECT_NEAR(a->position[0], 2.0, 1e-15);
  EXPECT_NEAR(a->light_time, 2.0 / kSpeedOfLightAuPerDay, 1e-17);
}

TEST(AstrometricPosition, ARecedingTargetIsSeenWhereItWasWhenItsLightLeft) {
  // Receding at v along the line of sight from x0: c lt = x0 - v lt, so
  // lt = x0 / (c + v) and the target is seen at c lt.
  const double v_km_s = 300.0;
  TestKernel k;
  k.segments.push_back(
      straight_segment(1001, 0, kFrom, kTo, au(2.0, 0.0, 0.0), {v_km_s, 0.0, 0.0}));
  const Kernel kernel = testing::open_test_kernel(k, "receding");
  const auto a = astrometric_position(kernel, resting_observer_at_origin(), 1001, kAtMid);
  ASSERT_TRUE(a.has_value());
  const double v = v_km_s * 86400.0 / kAuKm;
  const double lt = 2.0 / (kSpeedOfLightAuPerDay + v);
  EXPECT_NEAR(a->light_time, lt, 1e-12);
  EXPECT_NEAR(a->position[0], kSpeedOfLightAuPerDay * lt, 1e-10);
  EXPECT_EQ(a->position[1], 0.0);
}

TEST(AstrometricPosition, ATargetApproachingFasterThanLightNeverConverges) {
  // Each correction moves the target's earlier place away by three times the
  // light time: the iteration diverges.
  const double c_km_s = kSpeedOfLightAuPerDay * kAuKm / 86400.0;
  TestKernel k;
  k.segments.push_back(
      straight_segment(1001, 0, kFrom, kTo, {1.0e5, 0.0, 0.0}, {-3.0 * c_km_s, 0.0, 0.0}));
  const Kernel kernel = testing::open_test_kernel(k, "diverging");
  const auto a = astrometric_position(kernel, resting_observer_at_origin(), 1001, kAtMid);
  ASSERT_FALSE(a.has_value());
  EXPECT_EQ(message_of(a.error()), "malformed SPK file: light-travel time failed to converge");
}

TEST(AstrometricPosition, TheObserverItselfHasNoLightTime) {
  const Kernel kernel = testing::excerpt_kernel();
  const TimeScales ts = time_from_ut(2451545.0);
  const auto earth = geocentric_observer(kernel, ts);
  ASSERT_TRUE(earth.has_value());
  const auto a = astrometric_position(kernel, *earth, 399, ts);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->light_time, 0.0);
  EXPECT_EQ(norm(a->position), 0.0);
}

TEST(AstrometricPosition, AnEvaluationErrorIsReturnedUnchanged) {
  const Kernel kernel = testing::excerpt_kernel();
  const TimeScales ts = time_from_ut(2451545.0);
  const auto earth = geocentric_observer(kernel, ts);
  ASSERT_TRUE(earth.has_value());
  const auto a = astrometric_position(kernel, *earth, 599, ts);
  ASSERT_FALSE(a.has_value());
  EXPECT_EQ(message_of(a.error()), "kernel has no segment for 0 -> 599");
  // 2451536.5 TDB is the excerpt's first day: Pluto's light left it hours
  // before, outside the segment.
  const auto early = astrometric_position(kernel, *earth, 9, TimeScales{2451536.5, 0.0, 0.01, 0.0});
  ASSERT_FALSE(early.has_value());
  EXPECT_TRUE(std::holds_alternative<SpkNoCoverage>(early.error()));
}

// ---------------------------------------------------------------------------
// Deflection

// 2 GM / (c^2 AU) from the IAU 2009/2012 constants: GM of the Sun
// 1.32712440018e20 m^3/s^2, c 299792458 m/s, AU 149597870700 m.
constexpr double kSolarDeflectionAtOneAu =
    2.0 * 1.32712440018e20 / (299792458.0 * 299792458.0 * 1.495978707e11);

TEST(DeflectByBody, BendsLightAwayFromTheSunByFourMasAtNinetyDegrees) {
  // Observer 1 AU from the Sun on +x, a distant target on +y: the Sun is 90
  // degrees from the target, and its light is bent by 2GM/(c^2 d) (4.07 mas)
  // away from the Sun.
  const Vector3 p{0.0, 1.0e6, 0.0};
  const Vector3 d = deflect_by_body(p, {1.0, 0.0, 0.0}, 1.0);
  EXPECT_NEAR(d[0] / norm(p) / kSolarDeflectionAtOneAu, 1.0, 2e-6);
  EXPECT_NEAR(d[0] / norm(p) * kMasPerRadian, 4.072, 0.001);
  EXPECT_EQ(d[1], 0.0);
  EXPECT_EQ(d[2], 0.0);
}

TEST(DeflectByBody, RoundsAsTheFormulaIsWritten) {
  // Unit vectors by division, pmag * fac1 * (...) / fac2 from left to
  // right. Expected: the same formula in Python floats (math.sqrt).
  struct Case {
    Vector3 p, e;
    double reciprocal_mass;
    Vector3 change;
  };
  const Case cases[] = {
      {{0.3, -1.7, 0.45},
       {0.95, 0.25, -0.1},
       1.0,
       {2.270010434616077e-08, 3.5472657069697856e-09, -1.7326213377768766e-09}},
      {{5.2, 1.25, -0.5},
       {-0.75, -0.5, 0.125},
       1047.3486,
       {1.269639497985253e-10, -4.980783215368375e-10, 7.522927406256757e-11}},
      {{-2.5, 0.75, 3.0},
       {1.5, -4.0, 0.25},
       3497.898,
       {3.544470230129116e-13, -2.3883885421658557e-12, 8.924696547188899e-13}},
  };
  for (const Case& c : cases) {
    const Vector3 d = deflect_by_body(c.p, c.e, c.reciprocal_mass);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i], c.change[i]) << c.reciprocal_mass << " " << i;
  }
}

TEST(DeflectByBody, ADeflectorOnTheLineOfSightChangesNothing) {
  struct Case {
    const char* name;
    Vector3 p, e;
  };
  const Case cases[] = {
      {"deflector ahead", {3.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}},
      {"deflector behind the observer", {3.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},
      {"within 1 arcsecond", {3.0, 3.0 * 4.0e-6, 0.0}, {-1.0, 0.0, 0.0}},
      {"the deflector is the target", {3.0, 1.0, 0.5}, {-3.0, -1.0, -0.5}},
  };
  for (const Case& c : cases) {
    const Vector3 d = deflect_by_body(c.p, c.e, 1.0);
    EXPECT_EQ(norm(d), 0.0) << c.name;
  }
}

TEST(ApparentPosition, TheSunSeenFromTheGeocentreIsNotDeflectedByTheSun) {
  const Kernel kernel = testing::excerpt_kernel();
  const TimeScales ts = time_from_ut(2458928.659722222);
  const auto earth = geocentric_observer(kernel, ts);
  const auto sun = astrometric_position(kernel, *earth, 10, ts);
  ASSERT_TRUE(sun.has_value());
  const auto sun_now = barycentric_state(kernel, 10, ts);
  const Vector3 e{earth->position[0] - sun_now->position[0],
                  earth->position[1] - sun_now->position[1],
                  earth->position[2] - sun_now->position[2]};
  EXPECT_EQ(norm(deflect_by_body(sun->position, e, 1.0)), 0.0);
}

TEST(Deflectors, JupiterAndSaturnFallBackToTheirBarycentres) {
  TestKernel base;
  for (std::int32_t code : {10, 5, 6})
    base.segments.push_back(straight_segment(code, 0, kFrom, kTo, au(code, 1.0, 0.0)));
  TestKernel with_jupiter = base;
  with_jupiter.segments.push_back(straight_segment(599, 5, kFrom, kTo, {1.0e4, 0.0, 0.0}));
  TestKernel with_saturn = base;
  with_saturn.segments.push_back(straight_segment(699, 6, kFrom, kTo, {1.0e4, 0.0, 0.0}));
  // A moon names its planet as its centre, which gives the planet no place:
  // without a segment for the planet itself its barycentre deflects.
  TestKernel saturn_as_centre = base;
  saturn_as_centre.segments.push_back(straight_segment(606, 699, kFrom, kTo, {1.0e6, 0.0, 0.0}));
  TestKernel jupiter_as_centre = base;
  jupiter_as_centre.segments.push_back(straight_segment(501, 599, kFrom, kTo, {4.0e5, 0.0, 0.0}));

  struct Case {
    const char* name;
    TestKernel kernel;
    std::array<std::int32_t, 3> codes;
  };
  const Case cases[] = {
      {"barycentres only", base, {10, 5, 6}},
      {"Jupiter itself", with_jupiter, {10, 599, 6}},
      {"Saturn itself", with_saturn, {10, 5, 699}},
      {"Saturn named only as a centre", saturn_as_centre, {10, 5, 6}},
      {"Jupiter named only as a centre", jupiter_as_centre, {10, 5, 6}},
  };
  for (const Case& c : cases) {
    const Kernel kernel = testing::open_test_kernel(c.kernel, "deflectors");
    const auto d = deflectors_at(kernel, kAtMid);
    ASSERT_TRUE(d.has_value()) << c.name << ": " << message_of(d.error());
    EXPECT_EQ(d->codes, c.codes) << c.name;
  }
  // Jupiter's place is its barycentre's when only the barycentre is known.
  const Kernel kernel = testing::open_test_kernel(base, "deflectors");
  const auto d = deflectors_at(kernel, kAtMid);
  ASSERT_TRUE(d.has_value());
  EXPECT_NEAR(d->positions[1][0], 5.0, 1e-15);
  const auto real = deflectors_at(testing::excerpt_kernel(), time_from_ut(2451545.0));
  ASSERT_TRUE(real.has_value());
  EXPECT_EQ(real->codes, (std::array<std::int32_t, 3>{10, 5, 6}));
}

// A kernel whose deflectors all lie on the x axis, on the line of sight of
// targets on that axis, so that they deflect nothing there: the Sun behind
// the observer at the origin, Jupiter beyond the target 1001, Saturn behind.
// Targets 1002 to 1004 stand off the axis for a surface observer.
TestKernel line_of_sight_kernel() {
  TestKernel k;
  k.segments.push_back(straight_segment(10, 0, kFrom, kTo, au(-2.0, 0.0, 0.0)));
  k.segments.push_back(straight_segment(5, 0, kFrom, kTo, au(5.0, 0.0, 0.0)));
  k.segments.push_back(straight_segment(6, 0, kFrom, kTo, au(-7.0, 0.0, 0.0)));
  k.segments.push_back(straight_segment(1001, 0, kFrom, kTo, au(3.0, 0.0, 0.0)));
  for (int i = 0; i < 3; ++i) {
    const double z =
        std::numbers::pi * std::array{90.0, 100.0, 120.0}[i] / 180.0;  // from the zenith +x
    k.segments.push_back(
        straight_segment(1002 + i, 0, kFrom, kTo, au(10.0 * std::cos(z), 10.0 * std::sin(z), 0.0)));
  }
  return k;
}

TEST(ApparentPosition, AnObserverAtRestSeesTheAstrometricPlace) {
  const Kernel kernel = testing::open_test_kernel(line_of_sight_kernel(), "line_of_sight");
  const auto a = astrometric_position(kernel, resting_observer_at_origin(), 1001, kAtMid);
  ASSERT_TRUE(a.has_value());
  const auto p = apparent_position(kernel, *a, kAtMid);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, a->position);
}

TEST(ApparentPosition, AberrationAcrossTheLineOfSightIsArctanBetaGamma) {
  // Relativistic aberration for a velocity perpendicular to the light:
  // tan(angle) = beta gamma; 30 km/s gives about 20.6".
  const Kernel kernel = testing::open_test_kernel(line_of_sight_kernel(), "line_of_sight");
  ObserverState moving;
  moving.velocity = {0.0, 30.0 * 86400.0 / kAuKm, 0.0};
  const auto a = astrometric_position(kernel, moving, 1001, kAtMid);
  const auto p = apparent_position(kernel, *a, kAtMid);
  ASSERT_TRUE(p.has_value());
  const double beta = 30.0 / 299792.458;
  const double expected = std::atan(beta / std::sqrt(1.0 - beta * beta)) * kMasPerRadian;
  EXPECT_NEAR(angle_mas(*p, a->position), expected, 1e-6);
  EXPECT_NEAR(expected / 1000.0, 20.64, 0.01);
  EXPECT_GT((*p)[1], 0.0);  // shifted toward the direction of motion
}

TEST(ApparentPosition, TheEarthDeflectsLightForASurfaceObserverUnlessNearTheNadir) {
  // 2 GM/(c^2 R) of the Earth (GM 3.986004418e14 m^3/s^2, R 6378136.6 m):
  // 0.287 mas at the horizon.
  const double grazing_mas =
      2.0 * 3.986004418e14 / (299792458.0 * 299792458.0 * 6378136.6) * kMasPerRadian;
  const Kernel kernel = testing::open_test_kernel(line_of_sight_kernel(), "line_of_sight");
  ObserverState geocentre;
  geocentre.gcrs_position = {4.2635209780429045e-5, 0.0, 0.0};  // on the surface, zenith +x
  ObserverState surface = geocentre;
  surface.kind = ObserverKind::Surface;
  struct Case {
    std::int32_t target;
    double zenith_degrees;
    double expected_mas;  // the Earth's share of the deflection
  };
  // A distant target at zenith angle z is bent by 2GM/(c^2 R) tan(z / 2).
  const double tan_half = std::tan(std::numbers::pi * 100.0 / 360.0);
  for (const Case& c : {Case{1002, 90.0, grazing_mas}, Case{1003, 100.0, grazing_mas * tan_half},
                        Case{1004, 120.0, 0.0}}) {
    const auto a_geo = astrometric_position(kernel, geocentre, c.target, kAtMid);
    const auto a_surface = astrometric_position(kernel, surface, c.target, kAtMid);
    const auto p_geo = apparent_position(kernel, *a_geo, kAtMid);
    const auto p_surface = apparent_position(kernel, *a_surface, kAtMid);
    ASSERT_TRUE(p_geo && p_surface);
    EXPECT_NEAR(angle_mas(*p_geo, *p_surface), c.expected_mas, 1e-3 * grazing_mas)
        << c.zenith_degrees;
  }
  EXPECT_NEAR(grazing_mas, 0.287, 0.001);
}

TEST(ApparentPosition, NonFiniteNumbersGiveANonFinitePlaceOrAnError) {
  // A damaged Jupiter (NaN coefficients) spoils the closest-approach time;
  // the place comes out NaN rather than the process stopping.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TestKernel k = line_of_sight_kernel();
  k.segments[1] = straight_segment(5, 0, kFrom, kTo, {nan, nan, nan});
  k.segments.push_back(straight_segment(1010, 0, kFrom, kTo, {nan, 0.0, 0.0}));
  const Kernel kernel = testing::open_test_kernel(k, "damaged");
  const auto a = astrometric_position(kernel, resting_observer_at_origin(), 1001, kAtMid);
  ASSERT_TRUE(a.has_value());
  const auto p = apparent_position(kernel, *a, kAtMid);
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(std::isnan((*p)[0]));
  // A damaged target: its light time is NaN, and so is the date it asks for.
  EXPECT_FALSE(
      astrometric_position(kernel, resting_observer_at_origin(), 1010, kAtMid).has_value());
  // A NaN astrometric position.
  AstrometricPosition broken{ObserverState{}, {nan, nan, nan}, nan};
  const auto q = apparent_position(testing::excerpt_kernel(), broken, time_from_ut(2451545.0));
  EXPECT_TRUE(!q.has_value() || std::isnan((*q)[0]));
}

// ---------------------------------------------------------------------------
// Agreement with Skyfield 1.55 (jplephem 2.24) on the same excerpt kernel
// (tests/data/skyfield_apparent_places.csv, made by
// tests/tools/skyfield_reference.py), given the same TT and TDB.

TEST(ApparentPosition, AgreesWithSkyfieldOnTheExcerpt) {
  const Kernel kernel = testing::excerpt_kernel();
  const std::vector<ReferencePlace> places = testing::skyfield_places();
  ASSERT_EQ(places.size(), 120u);
  double worst_direction = 0.0, worst_longitude = 0.0, worst_latitude = 0.0;
  for (const ReferencePlace& r : places) {
    const TimeScales ts = time_from_ut(r.jd);
    ASSERT_EQ(ts.tt_fraction, r.tt_fraction) << r.jd;
    ASSERT_EQ(ts.tdb_fraction, r.tdb_fraction) << r.jd;
    const auto earth = geocentric_observer(kernel, ts);
    const auto a = astrometric_position(kernel, *earth, r.naif, ts);
    ASSERT_TRUE(a.has_value()) << r.jd << " " << r.naif;
    const auto p = apparent_position(kernel, *a, ts);
    ASSERT_TRUE(p.has_value()) << r.jd << " " << r.naif;

    // In the GCRS, where no precession or nutation model enters.
    const Vector3 g{r.gcrs_au[0], r.gcrs_au[1], r.gcrs_au[2]};
    const double direction = angle_mas(*p, g);
    EXPECT_LT(direction, 1e-3) << r.jd << " " << r.naif;
    EXPECT_NEAR(norm(*p) / norm(g), 1.0, 1e-12) << r.jd << " " << r.naif;

    // On the true ecliptic and equinox of date: the same IAU 2006/2000A models.
    const Nutation n = nutation_iau2000(ts.jd_whole + ts.tt_fraction, 678, true);
    const EarthOrientation eo =
        earth_orientation(ts, n.dpsi * kTenthMicroarcsecond, n.deps * kTenthMicroarcsecond);
    const Vector3 e = rotate(eo.ecliptic_of_date, *p);
    double lon = std::atan2(e[1], e[0]) * 180.0 / std::numbers::pi;
    if (lon < 0.0) lon += 360.0;
    const double lat = std::atan2(e[2], std::hypot(e[0], e[1])) * 180.0 / std::numbers::pi;
    const double dlon =
        std::remainder(lon - r.longitude, 360.0) * 3.6e6 * std::cos(lat * std::numbers::pi / 180.0);
    const double dlat = (lat - r.latitude) * 3.6e6;
    EXPECT_LT(std::fabs(dlon), 1e-3) << r.jd << " " << r.naif;
    EXPECT_LT(std::fabs(dlat), 1e-3) << r.jd << " " << r.naif;
    EXPECT_NEAR(eo.gast_hours, r.gast_hours, 1e-9) << r.jd;
    worst_direction = std::fmax(worst_direction, direction);
    worst_longitude = std::fmax(worst_longitude, std::fabs(dlon));
    worst_latitude = std::fmax(worst_latitude, std::fabs(dlat));
  }
  RecordProperty("worst_direction_mas", std::to_string(worst_direction));
  RecordProperty("worst_longitude_mas", std::to_string(worst_longitude));
  RecordProperty("worst_latitude_mas", std::to_string(worst_latitude));
}

}  // namespace
}  // namespace pv
