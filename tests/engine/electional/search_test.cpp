#include "engine/electional/search.hpp"

#include <gtest/gtest.h>

#include "engine/electional/election.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"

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

}  // namespace
}  // namespace pv
