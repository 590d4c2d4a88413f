#include "engine/electional/search.hpp"

#include <gtest/gtest.h>

#include "engine/electional/election.hpp"
#include "engine/electional/search_sky.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/still_sky_kernel.hpp"

namespace pv {
namespace {

constexpr Moment kStart = 1709251200000000;  // 2024-03-01T00:00:00Z
constexpr std::int64_t kDay = 86'400'000'000;

ChartRequest london(Moment moment = kStart) {
  ChartRequest r;
  r.moment = moment;
  r.latitude = 51.5074;
  r.longitude = -0.1278;
  return r;
}

std::string invalid_message(const EngineErrorKind& e) {
  const auto* invalid = std::get_if<InvalidInput>(&e);
  return invalid ? invalid->message : "not invalid input";
}

TEST(SearchElections, RulesComeBeforeAnyAstronomy) {
  const KernelSet none;
  ElectionCriteria bad;
  bad.local_hours = HourRange{9, 9};
  // Criteria first, even with an empty span.
  auto r = search_elections(none, london(), bad, kStart);
  ASSERT_FALSE(r);
  EXPECT_EQ(invalid_message(r.error()),
            "local_hours needs 0 <= from <= 23, 1 <= to <= 24 and from != to");
  r = search_elections(none, london(), {}, kStart);
  EXPECT_EQ(invalid_message(r.error()), "the search must end after it starts");
  r = search_elections(none, london(), {}, kStart + 92 * kDay + 1);
  EXPECT_EQ(invalid_message(r.error()), "a search spans at most 92 days");
  // Then the coverage of the start, with no kernels loaded.
  r = search_elections(none, london(), {}, kStart + 92 * kDay);
  ASSERT_FALSE(r);
  const auto* range = std::get_if<OutOfRange>(&r.error());
  ASSERT_TRUE(range);
  EXPECT_EQ(range->jd, moment_to_julian_day(kStart));
  EXPECT_FALSE(range->coverage);
}

struct SpanCase {
  const char* name;
  Moment start;
  Moment end;
  const char* message;
};

// Moments 2^63 microseconds or more apart, whose difference does not fit a
// signed 64-bit count: each order gives its own refusal.
const SpanCase kSpanCases[] = {
    {"year_0_to_294000", *parse_iso8601("0000-01-01T00:00:00Z"),
     *parse_iso8601("294000-01-01T00:00:00Z"), "a search spans at most 92 days"},
    {"year_294000_to_0", *parse_iso8601("294000-01-01T00:00:00Z"),
     *parse_iso8601("0000-01-01T00:00:00Z"), "the search must end after it starts"},
    {"range_ends_forward", INT64_MIN, INT64_MAX, "a search spans at most 92 days"},
    {"range_ends_backward", INT64_MAX, INT64_MIN, "the search must end after it starts"},
    {"one_microsecond_past_2_63", -1, INT64_MAX, "a search spans at most 92 days"},
    {"back_by_2_63", 0, INT64_MIN, "the search must end after it starts"},
};

TEST(SearchElections, SpansBeyondTheRangeOfADifference) {
  const KernelSet none;
  for (const SpanCase& c : kSpanCases) {
    SCOPED_TRACE(c.name);
    auto r = search_elections(none, london(c.start), {}, c.end);
    ASSERT_FALSE(r);
    EXPECT_EQ(invalid_message(r.error()), c.message);
  }
}

struct RangeEndWalkCase {
  const char* name;
  Moment start;
  Moment end;
  std::int32_t offset_minutes;
  HourRange local_hours;
  std::uint32_t outside_hours;  // steps left out by the local hours, when it succeeds
  const char* message;          // the search's failure, if it fails
};

// Searches of three hours in hourly steps at the ends of the Moment range,
// over a still sky (no Moon) that covers them: the steps are counted, not
// stepped past the end; the local time of each is exact (INT64_MAX is
// 04:00:54.775807 of its day, INT64_MIN 19:59:05.224192). A step that is
// assessed fails for want of the Moon, after its positions have been
// computed at the nodes around it, the last held at the range's end.
const RangeEndWalkCase kRangeEndWalkCases[] = {
    // Local 02:00 to 05:00 (an hour east), all outside 20:00 to 21:00.
    {"last_steps_of_the_range", INT64_MAX - 3 * 3'600'000'000LL, INT64_MAX, 60, {20, 21}, 4,
     nullptr},
    // The last step, at local 05:00, is assessed.
    {"last_step_assessed", INT64_MAX - 3 * 3'600'000'000LL, INT64_MAX, 60, {5, 6}, 0,
     "chart has no Moon"},
    // Local 18:59 to 21:59 (an hour west), all outside 03:00 to 04:00.
    {"first_steps_of_the_range", INT64_MIN, INT64_MIN + 3 * 3'600'000'000LL, -60, {3, 4}, 4,
     nullptr},
};

TEST(SearchElections, WalksAtTheEndsOfTheMomentRange) {
  for (const RangeEndWalkCase& c : kRangeEndWalkCases) {
    SCOPED_TRACE(c.name);
    const KernelSet sky = testing::still_sky_kernels(moment_to_julian_day(c.start) - 2.0,
                                                     moment_to_julian_day(c.end) + 2.0);
    ASSERT_EQ(sky.kernels.size(), 1u);
    ElectionCriteria criteria;
    criteria.step_minutes = 60;
    criteria.local_hours = c.local_hours;
    // The one entry serves every moment, before it as well.
    criteria.utc_offsets = {{"2000-01-01T00:00:00Z", c.offset_minutes}};
    auto r = search_elections(sky, london(c.start), criteria, c.end);
    if (c.message) {
      ASSERT_FALSE(r);
      EXPECT_EQ(invalid_message(r.error()), c.message);
      continue;
    }
    ASSERT_TRUE(r) << engine_error_message(r.error());
    EXPECT_EQ(r->evaluated, 0u);
    EXPECT_EQ(r->excluded.outside_hours, c.outside_hours);
    EXPECT_EQ(r->end, format_iso8601(c.end));
  }
}

TEST(SearchElections, TheEndNeedsThreeHoursOfKernel) {
  const KernelSet& kernels = testing::excerpt_kernel_set();
  const double last = kernels.kernels[0].last_jd;
  // Two hours and a half before the kernel's end: every step is covered,
  // the hour after the last node is not.
  const Moment end = kStart + static_cast<std::int64_t>((last - 0.104 - moment_to_julian_day(kStart)) * 86400.0) * 1'000'000;
  auto r = search_elections(kernels, london(end - kDay), {}, end);
  ASSERT_FALSE(r);
  const auto* range = std::get_if<OutOfRange>(&r.error());
  ASSERT_TRUE(range);
  EXPECT_EQ(range->jd, moment_to_julian_day(end) + 0.125);
  ASSERT_TRUE(range->coverage);
  EXPECT_EQ(range->coverage->second, last);
}

TEST(SearchElections, AStepWithoutTheMoonEndsTheSearch) {
  const Kernel& excerpt = testing::excerpt_kernel_set().kernels[0];
  const double jd = moment_to_julian_day(kStart);
  KernelSet moonless;
  push_kernel(moonless, testing::open_test_kernel(
                            testing::copy_records(excerpt.spk, jd - 40, jd + 40, {301}),
                            "search_without_moon"));
  auto r = search_elections(moonless, london(), {}, kStart + kDay);
  ASSERT_FALSE(r);
  EXPECT_EQ(invalid_message(r.error()), "chart has no Moon");
  // A search whose every step is rejected before the sky is computed never
  // meets the missing Moon.
  ElectionCriteria night_only;
  night_only.local_hours = HourRange{1, 2};
  auto quiet = search_elections(moonless, london(), night_only, kStart + kDay / 48);
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->evaluated, 0u);
  EXPECT_EQ(quiet->excluded.outside_hours, 4u);
  EXPECT_TRUE(quiet->windows.empty());
}

TEST(SearchElections, KeptWindowsAreTheSingleElectionsOfTheirBestMoments) {
  ElectionCriteria criteria;
  criteria.min_score = 50;
  criteria.max_results = 50;
  auto r = search_elections(testing::excerpt_kernel_set(), london(), criteria, kStart + kDay);
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->windows.empty());
  for (const ElectionWindow& w : r->windows) {
    auto single = compute_election(testing::excerpt_kernel_set(),
                                   london(*parse_iso8601(w.best)), criteria);
    ASSERT_TRUE(single);
    EXPECT_EQ(w.score, single->election_data.score) << w.best;
    EXPECT_EQ(w.verdict, single->election_data.verdict);
    ASSERT_EQ(w.factors.size(), single->election_data.factors.size()) << w.best;
    for (std::size_t i = 0; i < w.factors.size(); ++i) {
      EXPECT_EQ(w.factors[i].code, single->election_data.factors[i].code);
      EXPECT_EQ(w.factors[i].weight, single->election_data.factors[i].weight);
    }
  }
  std::string out;
  JsonWriter writer(out);
  election_search_result_to_json(writer, *r);
  EXPECT_EQ(out.rfind(R"({"start":"2024-03-01T00:00:00+00:00","end":"2024-03-02T00:00:00+00:00",)"
                      R"("windows":[{"start":)", 0),
            0u);
  EXPECT_NE(out.find(R"("evaluated":145,"excluded":{"void_moon":)"), std::string::npos);
  EXPECT_NE(out.find(R"(,"criteria":{"purpose":"general",)"), std::string::npos);
}

// The walk written out from its rules: steps from the start while not past
// the end, the local-hours and night prefilters, the first exclusion reason
// counted, windows opened, extended and closed, a best moved only by a
// strictly greater score. Built from the per-step pieces, it must find the
// windows and counts the search finds (the final assessment changes scores,
// not the windows' moments).
struct WalkWindow {
  Moment start, end, best;
  double score;
};
struct Walk {
  std::vector<WalkWindow> windows;
  std::uint32_t evaluated = 0;
  ExclusionCounts excluded{};
  int ties = 0;  // steps that equalled their window's best score after it
};

Walk walk_by_the_rules(const ChartRequest& request, const ElectionCriteria& criteria,
                       Moment end) {
  const KernelSet& kernels = testing::excerpt_kernel_set();
  const ResolvedCriteria c = *resolve_election_criteria(criteria);
  SearchSky sky = prepare_search_sky(kernels, request, end).value();
  Walk walk;
  std::optional<WalkWindow> open;
  const auto close = [&] {
    if (open) walk.windows.push_back(*open);
    open.reset();
  };
  StepSky step;
  for (Moment h = request.moment; h <= end; h += c.step_minutes * 60'000'000LL) {
    if (c.local_hours &&
        !inside_local_hours(local_minute_of_day(h, c.utc_offsets), *c.local_hours)) {
      ++walk.excluded.outside_hours;
      close();
      continue;
    }
    const PlanetaryHours hours = election_planetary_hours(sky.hours, h).value();
    if (c.daytime_only && !hours.is_day) {
      ++walk.excluded.night;
      close();
      continue;
    }
    EXPECT_TRUE(step_sky(sky.context, sky.nodes, h, step));
    const auto a = assess_election(ElectionContext{step.points, step.cusps, hours, h}, c);
    EXPECT_TRUE(a);
    ++walk.evaluated;
    if (!a->excluded_by.empty()) {
      const std::string_view first = a->excluded_by.front();
      if (first == "night") ++walk.excluded.night;
      else if (first == "void_moon") ++walk.excluded.void_moon;
      else if (first == "venus_retrograde") ++walk.excluded.venus_retrograde;
      else if (first == "mercury_retrograde") ++walk.excluded.mercury_retrograde;
      else ++walk.excluded.outside_hours;
      close();
      continue;
    }
    if (a->score < c.min_score) {
      close();
      continue;
    }
    if (!open) {
      open = WalkWindow{h, h, h, a->score};
      continue;
    }
    open->end = h;
    if (a->score > open->score) {
      open->best = h;
      open->score = a->score;
    } else if (a->score == open->score) {
      ++walk.ties;
    }
  }
  close();
  return walk;
}

TEST(SearchElections, WindowsFollowTheWalkRules) {
  ElectionCriteria plain;
  plain.min_score = 55;
  plain.max_results = 50;
  ElectionCriteria filtered = plain;
  filtered.purpose = Purpose::contract;
  filtered.daytime_only = true;
  filtered.local_hours = HourRange{20, 17};
  filtered.utc_offsets = {{"2024-03-02T00:00:00Z", 60}};
  filtered.avoid_void_moon = false;
  filtered.min_score = 40;
  for (const ElectionCriteria& criteria : {plain, filtered}) {
    const Moment end = kStart + 3 * kDay;
    const Walk walk = walk_by_the_rules(london(), criteria, end);
    auto r = search_elections(testing::excerpt_kernel_set(), london(), criteria, end);
    ASSERT_TRUE(r);
    EXPECT_GT(walk.windows.size(), 3u);
    EXPECT_GT(walk.ties, 0);  // the earlier-best rule is exercised
    EXPECT_EQ(r->evaluated, walk.evaluated);
    EXPECT_EQ(r->excluded.void_moon, walk.excluded.void_moon);
    EXPECT_EQ(r->excluded.mercury_retrograde, walk.excluded.mercury_retrograde);
    EXPECT_EQ(r->excluded.venus_retrograde, walk.excluded.venus_retrograde);
    EXPECT_EQ(r->excluded.night, walk.excluded.night);
    EXPECT_EQ(r->excluded.outside_hours, walk.excluded.outside_hours);
    // Every window of the walk is kept (fewer than 50), once, whatever its
    // final place.
    ASSERT_EQ(r->windows.size(), walk.windows.size());
    for (const WalkWindow& w : walk.windows) {
      const auto same = [&](const ElectionWindow& x) {
        return x.start == format_iso8601(w.start) && x.end == format_iso8601(w.end) &&
               x.best == format_iso8601(w.best);
      };
      EXPECT_EQ(std::count_if(r->windows.begin(), r->windows.end(), same), 1)
          << format_iso8601(w.start) << " " << format_iso8601(w.best);
    }
    for (std::size_t i = 1; i < r->windows.size(); ++i)
      EXPECT_GE(r->windows[i - 1].score, r->windows[i].score);
  }
}

}  // namespace
}  // namespace pv
