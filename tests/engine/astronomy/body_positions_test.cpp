/*
 * Checks `body_positions` and `ephemeris_body_positions` against reference places, and shows how
 * they handle kernel coverage, missing or damaged segments, frames and the sidereal offset. Most
 * tests build a `KernelSet` with `set_of`, from the shared excerpt kernel or from small synthetic
 * kernels made with the fixture helpers. They then compare the returned `BodyPositions` by name
 * order, exact bits or tolerances. The hour after each moment matters throughout: the speed comes
 * from a second sample one hour later, so both moments must be covered. The mean points (nodes,
 * Lilith) need no ephemeris body, so they remain even when every ephemeris body is left out.
 */
#include "engine/astronomy/body_positions.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/angles.hpp"
#include "engine/astronomy/ephemeris/observe.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

namespace pv {
namespace {

using testing::ReferencePlace;
using testing::straight_segment;
using testing::TestKernel;
using testing::TestSegment;

// One hour expressed in days, the unit of the Julian dates passed around here.
constexpr double kHour = 1.0 / 24.0;
// One microarcsecond in degrees: 1e-6 arcseconds divided by 3600 arcseconds per degree.
constexpr double kMicroarcsecondDegrees = 1e-6 / 3600.0;

// Takes the vector by value and moves each kernel into the set in order, so `kernels[0]` is the
// first one given.
KernelSet set_of(std::vector<Kernel> kernels) {
  KernelSet set;
  for (Kernel& k : kernels) push_kernel(set, std::move(k));
  return set;
}

// Opens the excerpt kernel once, on first use, and every test shares that one set. Callers keep
// the returned reference, which stays valid for the whole run.
const KernelSet& excerpt_set() {
  static const KernelSet set = [] {
    std::vector<Kernel> ks;
    ks.push_back(testing::excerpt_kernel());
    return set_of(std::move(ks));
  }();
  return set;
}

// Body names in result order, so a whole list can be compared with one `EXPECT_EQ`.
std::vector<std::string_view> names_of(const BodyPositions& p) {
  std::vector<std::string_view> names;
  for (const BodyPosition& b : p.bodies) names.push_back(b.name);
  return names;
}

// Returns a pointer into `p.bodies`, or null when no body has that name; the pointer is valid only
// while `p` lives.
const BodyPosition* find(const BodyPositions& p, std::string_view name) {
  for (const BodyPosition& b : p.bodies)
    if (b.name == name) return &b;
  return nullptr;
}

// The complete table order, expected whenever every body can be computed.
const std::vector<std::string_view> kAllBodies = {
    "Sun",    "Moon",    "Mercury", "Venus",      "Mars",       "Jupiter", "Saturn",
    "Uranus", "Neptune", "Pluto",   "North Node", "South Node", "Chiron",  "Lilith"};

// ---------------------------------------------------------------------------
// Agreement with Skyfield 1.55 (jplephem 2.24) on the same excerpt kernel
// (tests/data/skyfield_apparent_places.csv, made by
// tests/tools/skyfield_reference.py): longitude and latitude of date,
// distance, and the speed over the hour from Skyfield's two places.

TEST(BodyPositions, AgreeWithSkyfieldOnTheExcerpt) {
  // Rows come in blocks of 20: the ten ephemeris bodies at a moment, then the same ten one hour
  // later.
  const std::vector<ReferencePlace> places = testing::skyfield_places();
  constexpr std::string_view kEphemerisNames[] = {
      "Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"};
  // The Sun and the Moon come first and are never expected to be retrograde, whatever their speed.
  constexpr bool kMayBeRetrograde[] = {false, false, true, true, true,
                                       true,  true,  true, true, true};
  int moments = 0, retrograde = 0;
  // The loop needs a whole block of 20 rows, so a partial block at the end is ignored.
  for (std::size_t i = 0; i + 20 <= places.size(); i += 20) {  // ten rows now, ten an hour later
    const double jd = places[i].jd;
    ASSERT_EQ(places[i + 10].jd, jd + kHour);
    const auto p = body_positions(excerpt_set(), jd, 0.0);
    ASSERT_TRUE(p.has_value()) << jd;
    ASSERT_EQ(names_of(*p), kAllBodies) << jd;
    EXPECT_NEAR(p->gast_hours, places[i].gast_hours, 1e-9) << jd;
    for (std::size_t b = 0; b < 10; ++b) {
      const ReferencePlace& now = places[i + b];
      const ReferencePlace& later = places[i + 10 + b];
      const BodyPosition& body = p->bodies[b];
      ASSERT_EQ(body.name, kEphemerisNames[b]);
      // Wraps the hourly change into [-180, 180) before scaling to degrees per day. For example,
      // 359.5 then 0.5 gives 0.5-359.5+180 = -179, normalized to 181, minus 180 = 1 degree per
      // hour, so 24 degrees per day.
      const double speed =
          (normalize_degrees(later.longitude - now.longitude + 180.0) - 180.0) * 24.0;
      // The distance is compared as a ratio, so the tolerance is relative (1e-12) whether the body
      // is near or far.
      const double distance = std::hypot(now.gcrs_au[0], now.gcrs_au[1], now.gcrs_au[2]);
      EXPECT_NEAR(body.longitude, now.longitude, kMicroarcsecondDegrees) << jd << " " << body.name;
      EXPECT_NEAR(body.latitude, now.latitude, kMicroarcsecondDegrees) << jd << " " << body.name;
      EXPECT_NEAR(body.distance / distance, 1.0, 1e-12) << jd << " " << body.name;
      // Each longitude may be off by one microarcsecond, so their difference may be off by two.
      // Times 24 hours, that gives the 48 allowed here.
      EXPECT_NEAR(body.speed, speed, 48.0 * kMicroarcsecondDegrees) << jd << " " << body.name;
      // Retrograde must be exactly "may be retrograde and moving backward". Sun and Moon stay
      // false even with negative speed.
      EXPECT_EQ(body.retrograde, kMayBeRetrograde[b] && speed < 0.0) << jd << " " << body.name;
      retrograde += body.retrograde;
    }
    ++moments;
  }
  // Six moments means 120 rows, so a truncated or regrouped CSV is caught.
  EXPECT_EQ(moments, 6);
  EXPECT_GT(retrograde, 0);  // the dates include retrograde planets
}

// ---------------------------------------------------------------------------
// Kernel choice

TEST(BodyPositions, FailsWithoutAKernelForTheMomentOrTheHourAfter) {
  TestKernel short_kernel;  // covers 2451545.03 but ends before the hour after
  // The Sun from the barycentre, covering JD 2451540.5 to 2451545.06 only.
  short_kernel.segments.push_back(straight_segment(10, 0, 2451540.5, 2451545.06, {1.0, 0.0, 0.0}));
  std::vector<Kernel> ks;
  ks.push_back(testing::open_test_kernel(short_kernel, "short"));
  const KernelSet short_set = set_of(std::move(ks));
  // A default `KernelSet` with no kernels at all, which gives the "no ephemeris loaded" message.
  const KernelSet empty;

  // `set` is a reference, so each case points at a set declared above; every one of them outlives
  // the loop.
  struct Case {
    const char* name;
    const KernelSet& set;
    double jd;
    double failing_jd;
    const char* text;
  };
  // `failing_jd` is the sample that lacks coverage: the moment itself, or the moment plus an hour.
  // The message rounds it to one decimal. For example, 2451545.03 + 0.0417 = 2451545.0717 is shown
  // as 2451545.1.
  const Case cases[] = {
      {"no kernel", empty, 2451545.0, 2451545.0,
       "JD 2451545.0 cannot be computed: no ephemeris loaded"},
      {"before the excerpt", excerpt_set(), 2451000.0, 2451000.0,
       "JD 2451000.0 is outside the loaded ephemeris coverage (JD 2451536.5 to 2462896.5)"},
      {"the last hour of the excerpt", excerpt_set(), 2462896.47, 2462896.47 + kHour,
       "JD 2462896.5 is outside the loaded ephemeris coverage (JD 2451536.5 to 2462896.5)"},
      {"ends within the hour", short_set, 2451545.03, 2451545.03 + kHour,
       "JD 2451545.1 is outside the loaded ephemeris coverage (JD 2451540.5 to 2451545.1)"},
  };
  for (const Case& c : cases) {
    const auto p = body_positions(c.set, c.jd, 0.0);
    ASSERT_FALSE(p.has_value()) << c.name;
    // Every coverage failure, including the empty set, is reported as `OutOfRange`.
    ASSERT_TRUE(std::holds_alternative<OutOfRange>(p.error())) << c.name;
    EXPECT_EQ(std::get<OutOfRange>(p.error()).jd, c.failing_jd) << c.name;
    EXPECT_EQ(engine_error_message(p.error()), c.text) << c.name;
  }
  // The excerpt's last moment that leaves a full hour.
  EXPECT_TRUE(body_positions(excerpt_set(), 2462896.5 - kHour, 0.0).has_value());
}

TEST(BodyPositions, TheKernelForTheHourAfterServesBothSamples) {
  // The first kernel covers the moment but not the hour after it (and has no
  // bodies); the second, cut from the excerpt, serves both samples, even when
  // its summaries claim to start only between the two.
  constexpr double jd = 2456282.9659722224;
  TestKernel first;
  // Covers the moment only until jd + 0.01 days, less than the hour after. Its one segment has a
  // target no listed body uses.
  first.segments.push_back(straight_segment(1001, 0, jd - 10.0, jd + 0.01, {1.0, 0.0, 0.0}));
  TestKernel second = testing::copy_records(excerpt_set().kernels[0].spk, jd - 40.0, jd + 40.0);
  TestKernel second_late = second;
  // Start times are in seconds past JD 2451545.0, here set to half an hour after `jd`. The
  // summaries then claim to start between the two samples, though the records still hold data for
  // the moment.
  for (auto& s : second_late.segments) s.start_et = (jd + 0.5 * kHour - 2451545.0) * 86400.0;

  const auto reference = body_positions(excerpt_set(), jd, 0.0);
  ASSERT_TRUE(reference.has_value());
  for (const TestKernel* k : {&second, &second_late}) {
    std::vector<Kernel> ks;
    ks.push_back(testing::open_test_kernel(first, "first"));
    ks.push_back(testing::open_test_kernel(*k, "second"));
    const KernelSet set = set_of(std::move(ks));
    // Lookup by moment alone picks the first kernel. `body_positions` must still move to the
    // second, because the first cannot serve the hour after.
    ASSERT_EQ(find_kernel(set, jd), &set.kernels[0]);
    const auto p = body_positions(set, jd, 0.0);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(names_of(*p), kAllBodies);
    for (std::size_t i = 0; i < p->bodies.size(); ++i) {
      // The copy moves each segment's INIT, which rounds the time argument
      // differently by far less than a microarcsecond.
      EXPECT_NEAR(p->bodies[i].longitude, reference->bodies[i].longitude, kMicroarcsecondDegrees);
      // Looser than the longitude bound by the factor of 24 that turns an hourly difference into a
      // daily speed.
      EXPECT_NEAR(p->bodies[i].speed, reference->bodies[i].speed, 24.0 * kMicroarcsecondDegrees);
    }
  }
}

// ---------------------------------------------------------------------------
// Bodies left out

TEST(BodyPositions, AKernelWithoutPlutoGivesTheOtherBodies) {
  constexpr double jd = 2460524.25;
  const TestKernel no_pluto =
      testing::copy_records(excerpt_set().kernels[0].spk, jd - 40.0, jd + 40.0, {9});
  std::vector<Kernel> ks;
  ks.push_back(testing::open_test_kernel(no_pluto, "no_pluto"));
  const KernelSet set = set_of(std::move(ks));
  const auto p = body_positions(set, jd, 0.0);
  ASSERT_TRUE(p.has_value());
  std::vector<std::string_view> expected = kAllBodies;
  std::erase(expected, "Pluto");
  EXPECT_EQ(names_of(*p), expected);
}

TEST(BodyPositions, AReadThatComesUpShortFailsTheCallNamingTheFile) {
  constexpr double jd = 2460524.25;
  const std::string path = testing::temp_kernel_path("cut");
  const KernelSet set = testing::cut_after_open(
      testing::copy_records(excerpt_set().kernels[0].spk, jd - 40.0, jd + 40.0), path, 4096);
  const auto p = body_positions(set, jd, 0.0);
  ::unlink(path.c_str());
  ASSERT_FALSE(p.has_value());
  // The I/O failure is an error for the whole call, unlike a missing body; the message begins with
  // the file path.
  EXPECT_EQ(engine_error_message(p.error()), path + ": SPK I/O error: unexpected end of file");
}

// ---------------------------------------------------------------------------
// Kernels as NAIF's toolkit writes them, segments in other frames, moons

// Every body of `b` with the same name in `a`, bit for bit, and the names
// of `b` are `names`.
void expect_bodies_of(const BodyPositions& a, const BodyPositions& b,
                      const std::vector<std::string_view>& names, const char* what) {
  // Compares the raw bits, so a change in the last bit, a sign of zero or a NaN payload all count
  // as differences.
  EXPECT_EQ(names_of(b), names) << what;
  for (const BodyPosition& y : b.bodies) {
    // Each body of `b` is looked up by name in `a`, so `a` may hold more bodies than `b`.
    const BodyPosition* x = find(a, y.name);
    ASSERT_NE(x, nullptr) << what << " " << y.name;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x->longitude), std::bit_cast<std::uint64_t>(y.longitude))
        << what << " " << y.name;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x->latitude), std::bit_cast<std::uint64_t>(y.latitude))
        << what << " " << y.name;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x->distance), std::bit_cast<std::uint64_t>(y.distance))
        << what << " " << y.name;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x->speed), std::bit_cast<std::uint64_t>(y.speed))
        << what << " " << y.name;
  }
}

constexpr double kJd2024 = 2460524.25;

TestKernel excerpt_copy() {
  // An 80-day slice of the excerpt around `kJd2024`, used as the base kernel by several tests
  // below.
  return testing::copy_records(excerpt_set().kernels[0].spk, kJd2024 - 40.0, kJd2024 + 40.0);
}

BodyPositions positions_on(Kernel kernel) {
  std::vector<Kernel> ks;
  ks.push_back(std::move(kernel));
  const auto p = body_positions(set_of(std::move(ks)), kJd2024, 0.0);
  EXPECT_TRUE(p.has_value());
  // On failure the `EXPECT_TRUE` records it, and an empty result lets later name comparisons fail
  // instead of crashing.
  return p.value_or(BodyPositions{});
}

TEST(BodyPositions, ToolkitKernelsOf25And50SegmentsGiveThePlacesOf26) {
  // The excerpt's 14 segments after segments of minor bodies, so that they
  // fall in the first, the second or across both summary records; with 25
  // and 50 the toolkit ends the file 1000 bytes into a name record.
  const TestKernel excerpt = excerpt_copy();
  // Puts `total - 14` synthetic segments before the 14 of the excerpt. They have consecutive
  // targets from 2000001, are centred on target 10 and span the same 80 days, so the file holds
  // exactly `total` segments.
  const auto padded = [&](std::size_t total) {
    TestKernel k;
    for (std::size_t i = 0; i + excerpt.segments.size() < total; ++i)
      k.segments.push_back(straight_segment(2000001 + static_cast<std::int32_t>(i), 10,
                                            kJd2024 - 40.0, kJd2024 + 40.0, {1.0e8, 0.0, 0.0}));
    k.segments.insert(k.segments.end(), excerpt.segments.begin(), excerpt.segments.end());
    return k;
  };
  const BodyPositions plain = positions_on(testing::open_test_kernel(excerpt, "excerpt"));
  ASSERT_EQ(names_of(plain), kAllBodies);
  // The places must equal, bit for bit, those from the excerpt written by the test writer alone,
  // whatever the segment count.
  for (std::size_t total : {25, 26, 50}) {
    const std::string stem = "toolkit" + std::to_string(total);
    const BodyPositions p = positions_on(testing::open_toolkit_kernel(padded(total), stem));
    expect_bodies_of(plain, p, kAllBodies, stem.c_str());
  }
}

TEST(BodyPositions, ASegmentInAnotherFrameLeavesOutTheBodiesThatNeedIt) {
  // Frame codes as SPICE numbers them: 2 B1950, 17 ECLIPJ2000. Every body
  // whose chain or light path needs the segment is left out, as for a
  // segment of a type the reader does not evaluate (13); the others are
  // those of the kernel in J2000.
  const std::vector<std::string_view> mean_points = {"North Node", "South Node", "Chiron",
                                                     "Lilith"};
  struct Case {
    const char* what;
    std::int32_t target;
    std::int32_t frame;
    std::vector<std::string_view> bodies;
  };
  // Each case expects the full list minus the body whose segment is moved to another frame.
  std::vector<std::string_view> no_moon = kAllBodies, no_mars = kAllBodies;
  std::erase(no_moon, "Moon");
  std::erase(no_mars, "Mars");
  const Case cases[] = {
      {"the Moon in ECLIPJ2000", 301, 17, no_moon},
      {"Mars in B1950", 4, 2, no_mars},
      {"the Sun, the first deflector, in ECLIPJ2000", 10, 17, mean_points},
      {"the Earth in B1950", 399, 2, mean_points},
  };
  // The reference is the same copy written by the toolkit writer, still in J2000.
  const BodyPositions j2000 = positions_on(testing::open_toolkit_kernel(excerpt_copy(), "j2000"));
  for (const Case& c : cases) {
    TestKernel framed = excerpt_copy(), typed = excerpt_copy();
    // Both copies change the same segments: one gets a new frame, the other an unsupported data
    // type. A frame the reader cannot use must then behave exactly like a type it cannot evaluate.
    for (std::size_t i = 0; i < framed.segments.size(); ++i) {
      if (framed.segments[i].target != c.target) continue;
      framed.segments[i].frame = c.frame;
      typed.segments[i].data_type = 13;
    }
    const BodyPositions p = positions_on(testing::open_toolkit_kernel(framed, "framed"));
    expect_bodies_of(j2000, p, c.bodies, c.what);
    const BodyPositions t = positions_on(testing::open_toolkit_kernel(typed, "typed"));
    // The framed result must match the typed one in names and bits, whatever bodies remain.
    expect_bodies_of(t, p, names_of(t), c.what);
  }
}

TEST(BodyPositions, AMoonOfSaturnTakesNoBodyAway) {
  // Titan from Saturn (699) in a kernel without a segment for Saturn: the
  // light is deflected by Saturn's barycentre, as without Titan.
  TestKernel with_titan = excerpt_copy();
  // Titan's segment is centred on 699, for which the kernel has no segment. This must neither fail
  // the call nor change any other body.
  with_titan.segments.push_back(straight_segment(606, 699, kJd2024 - 40.0, kJd2024 + 40.0,
                                                 {1.2e6, 0.0, 0.0}, {0.0, 5.6, 0.0}));
  const BodyPositions plain = positions_on(testing::open_test_kernel(excerpt_copy(), "plain"));
  const BodyPositions p = positions_on(testing::open_test_kernel(with_titan, "titan"));
  expect_bodies_of(plain, p, kAllBodies, "with Titan");
}

// A small kernel about 2200 (outside Chiron's table): the Earth resting at
// the barycentre, the Sun, the Moon and Mercury moving so that their
// longitudes decrease, Mars moving forward, Jupiter and Saturn resting; no
// Venus, Uranus, Neptune or Pluto.
constexpr double k2200 = 2524593.5;

TestKernel backward_kernel() {
  const double au = kAuKm;
  const double from = k2200 - 50.0, to = k2200 + 50.0;
  TestKernel k;
  // The Earth at rest at the origin, so geocentric directions are simply the positions below.
  k.segments.push_back(straight_segment(399, 0, from, to, {0.0, 0.0, 0.0}));
  // At +x moving toward -y, the Sun turns clockwise seen from +z, so its longitude falls.
  k.segments.push_back(straight_segment(10, 0, from, to, {au, 0.0, 0.0}, {0.0, -30.0, 0.0}));
  // 384400 km along +y, moving toward +x: also clockwise, so the Moon's longitude falls too.
  k.segments.push_back(straight_segment(301, 399, from, to, {0.0, 384400.0, 0.0}, {1.0, 0.0, 0.0}));
  k.segments.push_back(
      straight_segment(199, 0, from, to, {0.5 * au, 0.5 * au, 0.0}, {0.0, -40.0, 0.0}));
  // At -x moving toward -y, Mars turns counterclockwise, so its longitude rises.
  k.segments.push_back(straight_segment(4, 0, from, to, {-1.5 * au, 0.0, 0.0}, {0.0, -24.0, 0.0}));
  // Jupiter and Saturn are given no velocity, so they stand still.
  k.segments.push_back(straight_segment(5, 0, from, to, {5.0 * au, au, 0.0}));
  k.segments.push_back(straight_segment(6, 0, from, to, {-9.0 * au, 2.0 * au, 0.0}));
  return k;
}

KernelSet single(const TestKernel& k, const std::string& stem) {
  std::vector<Kernel> ks;
  ks.push_back(testing::open_test_kernel(k, stem));
  return set_of(std::move(ks));
}

TEST(BodyPositions, TheSunAndMoonAreNeverRetrogradeAndChironNeedsItsTable) {
  const KernelSet set = single(backward_kernel(), "backward");
  const auto p = body_positions(set, k2200, 0.0);
  ASSERT_TRUE(p.has_value());
  // Chiron is absent because 2200 lies outside its table; the bodies the kernel lacks are left out
  // without failing the call.
  EXPECT_EQ(names_of(*p),
            (std::vector<std::string_view>{"Sun", "Moon", "Mercury", "Mars", "Jupiter", "Saturn",
                                           "North Node", "South Node", "Lilith"}));
  struct Case {
    std::string_view name;
    bool backward;
    bool retrograde;
  };
  // The Sun and the Moon move backward yet must not be retrograde. Mercury moves backward and is
  // retrograde. Mars moves forward and is neither.
  for (const Case& c : {Case{"Sun", true, false}, Case{"Moon", true, false},
                        Case{"Mercury", true, true}, Case{"Mars", false, false}}) {
    const BodyPosition* b = find(*p, c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->speed < 0.0, c.backward) << c.name;
    EXPECT_EQ(b->retrograde, c.retrograde) << c.name;
  }
}

TEST(BodyPositions, ABodyWithNonFiniteNumbersIsLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::size_t segment;  // index in backward_kernel()
    std::vector<std::string_view> bodies;
  };
  const Case cases[] = {
      {"a damaged Mars",
       4,
       {"Sun", "Moon", "Mercury", "Jupiter", "Saturn", "North Node", "South Node", "Lilith"}},
      {"a damaged Earth", 0, {"North Node", "South Node", "Lilith"}},
  };
  for (const Case& c : cases) {
    TestKernel k = backward_kernel();
    // Target and centre are read from the old segment before it is replaced with one whose x
    // position is NaN.
    const TestSegment& s = k.segments[c.segment];
    k.segments[c.segment] =
        straight_segment(s.target, s.center, k2200 - 50.0, k2200 + 50.0, {nan, 0.0, 0.0});
    const KernelSet set = single(k, "damaged");
    const auto p = body_positions(set, k2200, 0.0);
    ASSERT_TRUE(p.has_value()) << c.name;
    EXPECT_EQ(names_of(*p), c.bodies) << c.name;
  }
  // A non-finite offset spoils every longitude: every body is left out, and
  // the call still succeeds.
  const auto p = body_positions(excerpt_set(), 2451545.0, nan);
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(p->bodies.empty());
}

// ---------------------------------------------------------------------------
// Mean points and the offset

TEST(BodyPositions, TheNodesAreOppositeAndLilithFollowsTheMeanApogee) {
  const auto p = body_positions(excerpt_set(), 2451545.0, 0.0);
  ASSERT_TRUE(p.has_value());
  const BodyPosition* north = find(*p, "North Node");
  const BodyPosition* south = find(*p, "South Node");
  const BodyPosition* lilith = find(*p, "Lilith");
  ASSERT_TRUE(north && south && lilith);
  // At J2000 (T = 0) the mean node is the series' constant term.
  EXPECT_EQ(north->longitude, 125.0445479);
  // The mean apogee at T = 0 by the same formulas, with Python's math:
  // perigee 83.3532465, apogee 263.3532465, projected by cos i.
  EXPECT_NEAR(lilith->longitude, 263.4681238570537, 1e-12);
  // The glyphs of these computed points come from the same body table as the planets.
  EXPECT_EQ(north->glyph, "☊");
  EXPECT_EQ(south->glyph, "☋");
  EXPECT_EQ(lilith->glyph, "⚸");
  EXPECT_EQ(lilith->latitude, 0.0);
  // Lilith's distance and speed are fixed values, like the nodes' below, not derived from the
  // date.
  EXPECT_EQ(lilith->distance, 0.0027);
  EXPECT_EQ(lilith->speed, 0.1114);
  EXPECT_FALSE(lilith->retrograde);

  // Four dates check that the node relations below hold apart from J2000.
  for (double jd : {2451545.0, 2453536.7708333335, 2456282.9659722224, 2462452.4993055556}) {
    const auto q = body_positions(excerpt_set(), jd, 0.0);
    const BodyPosition* n = find(*q, "North Node");
    const BodyPosition* s = find(*q, "South Node");
    // Exact equality: the South Node is the North Node plus 180 degrees, normalized the same way,
    // with no separate series.
    EXPECT_EQ(s->longitude, normalize_degrees(n->longitude + 180.0)) << jd;
    for (const BodyPosition* node : {n, s}) {
      EXPECT_EQ(node->speed, -0.05295);
      EXPECT_TRUE(node->retrograde);
      EXPECT_EQ(node->latitude, 0.0);
      EXPECT_EQ(node->distance, 0.00257);
    }
  }
}

TEST(BodyPositions, MeanPointsRoundAsTheSeriesAreWritten) {
  // The T^2 terms are the coefficient times (T * T). Expected: the node and
  // apogee series in Python floats (math.fmod, atan2, sin, cos); at these
  // days the product taken as (coefficient * T) * T rounds the node (1916)
  // or Lilith (2286) differently. A kernel with no bodies covers the days.
  struct Case {
    double jd;
    double north;
    double south;
    double lilith;
  };
  const Case cases[] = {
      {2420962.777607404, 304.48983819771775, 124.48983819771775, 96.47470158262473},
      {2556226.6087207063, 341.77627227461926, 161.77627227461926, 45.0755784032483},
  };
  for (const Case& c : cases) {
    TestKernel k;
    // The lone segment only gives the kernel coverage of one day either side of the moment and the
    // hour after, so the call succeeds.
    k.segments.push_back(straight_segment(3, 0, c.jd - 1.0, c.jd + 1.0, {1.0, 0.0, 0.0}));
    std::vector<Kernel> ks;
    ks.push_back(testing::open_test_kernel(k, "mean_points"));
    const auto p = body_positions(set_of(std::move(ks)), c.jd, 0.0);
    ASSERT_TRUE(p.has_value()) << c.jd;
    const BodyPosition* north = find(*p, "North Node");
    const BodyPosition* south = find(*p, "South Node");
    const BodyPosition* lilith = find(*p, "Lilith");
    ASSERT_TRUE(north && south && lilith) << c.jd;
    // Exact comparisons, because a different grouping of the T² product changes the last bits at
    // these dates.
    EXPECT_EQ(north->longitude, c.north) << c.jd;
    EXPECT_EQ(south->longitude, c.south) << c.jd;
    EXPECT_EQ(lilith->longitude, c.lilith) << c.jd;
  }
}

TEST(BodyPositions, AnOffsetShiftsEveryLongitudeAndNoSpeed) {
  for (double jd : {2451545.0, 2458928.659722222}) {
    const auto tropical = body_positions(excerpt_set(), jd, 0.0);
    // An offset of 24 degrees is subtracted from each longitude. For example, tropical 10 becomes
    // sidereal 346.
    const auto sidereal = body_positions(excerpt_set(), jd, 24.0);
    ASSERT_TRUE(tropical && sidereal);
    ASSERT_EQ(names_of(*tropical), kAllBodies);
    ASSERT_EQ(names_of(*sidereal), kAllBodies);
    EXPECT_EQ(tropical->gast_hours, sidereal->gast_hours);
    for (std::size_t i = 0; i < tropical->bodies.size(); ++i) {
      const BodyPosition& t = tropical->bodies[i];
      const BodyPosition& s = sidereal->bodies[i];
      // Compared by angular separation, so a result near 0/360 is not counted as a 360-degree
      // error.
      EXPECT_NEAR(separation_degrees(s.longitude, normalize_degrees(t.longitude - 24.0)), 0.0, 1e-9)
          << t.name;
      EXPECT_GE(s.longitude, 0.0);
      EXPECT_LT(s.longitude, 360.0);
      // Latitude, speed and retrograde are computed before the offset is applied, so they must be
      // bit-identical.
      EXPECT_EQ(s.speed, t.speed) << t.name;
      EXPECT_EQ(s.latitude, t.latitude) << t.name;
      EXPECT_EQ(s.retrograde, t.retrograde) << t.name;
    }
  }
}

TEST(BodyPositions, GlyphsFollowTheBodyTable) {
  const auto p = body_positions(excerpt_set(), 2451545.0, 0.0);
  ASSERT_TRUE(p.has_value());
  // One glyph per body of `kAllBodies`, in the same table order.
  const std::vector<std::string_view> glyphs = {"☉", "☽", "☿", "♀", "♂", "♃", "♄",
                                                "♅", "♆", "♇", "☊", "☋", "⚷", "⚸"};
  ASSERT_EQ(p->bodies.size(), glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(p->bodies[i].glyph, glyphs[i]) << i;
  const BodyPosition* chiron = find(*p, "Chiron");
  // Chiron reports zero latitude and zero distance, a longitude-only point like Lilith.
  EXPECT_EQ(chiron->latitude, 0.0);
  EXPECT_EQ(chiron->distance, 0.0);
}

}  // namespace
}  // namespace pv

namespace pv {
namespace {

TEST(EphemerisBodyPositions, ChosenBodiesAreBitIdenticalToTheWholeList) {
  // The requested order is not table order. "Ceres" is not in the table and "Lilith" is not an
  // ephemeris body, so neither may appear.
  const std::string_view chosen[] = {"Saturn", "Mercury", "Ceres", "Lilith"};
  for (const double jd : {2451545.0, 2460390.25, 2462000.75}) {
    SCOPED_TRACE(jd);
    // A non-round offset checks that the subset path applies the offset with the same rounding as
    // the full list.
    for (const double offset : {0.0, 24.123456}) {
      const auto all = body_positions(excerpt_set(), jd, offset);
      const auto some = ephemeris_body_positions(excerpt_set(), jd, offset, chosen);
      ASSERT_TRUE(all.has_value());
      ASSERT_TRUE(some.has_value());
      // Table order, only the ephemeris bodies asked for.
      ASSERT_EQ(some->bodies.size(), 2u);
      EXPECT_EQ(some->bodies[0].name, "Mercury");
      EXPECT_EQ(some->bodies[1].name, "Saturn");
      for (const BodyPosition& b : some->bodies) {
        for (const BodyPosition& a : all->bodies) {
          if (a.name != b.name) continue;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(a.longitude),
                    std::bit_cast<std::uint64_t>(b.longitude));
          EXPECT_EQ(std::bit_cast<std::uint64_t>(a.speed), std::bit_cast<std::uint64_t>(b.speed));
          EXPECT_EQ(a.latitude, b.latitude);
          EXPECT_EQ(a.distance, b.distance);
          EXPECT_EQ(a.retrograde, b.retrograde);
        }
      }
      EXPECT_EQ(some->gast_hours, all->gast_hours);
    }
  }
  // With no kernels at all, the subset call fails as the full one does.
  EXPECT_FALSE(ephemeris_body_positions(KernelSet{}, 2451545.0, 0.0, chosen).has_value());
}

}  // namespace
}  // namespace pv
