#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/error.hpp"
#include "engine/astronomy/ephemeris/kernels.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/spk_writer.hpp"

namespace pv {
namespace {

// Julian days of 0h UT on 1 January (USNO calendar-date converter).
constexpr double kJd1900 = 2415020.5;
constexpr double kJd1950 = 2433282.5;
constexpr double kJd2000 = 2451544.5;
constexpr double kJd2050 = 2469807.5;
constexpr double kJd2100 = 2488069.5;
constexpr double kJd2200 = 2524593.5;

double et_of(double jd) { return (jd - 2451545.0) * 86400.0; }

SpkSegment claimed(double first_jd, double last_jd) {
  SpkSegment s;
  s.start_et = et_of(first_jd);
  s.end_et = et_of(last_jd);
  s.data_type = 2;
  return s;
}

// Only the segments' claims matter here, so the files are in-memory records
// without an open file behind them.
Kernel kernel_of(std::string name, std::vector<SpkSegment> segments) {
  SpkFile spk;
  spk.segments = std::move(segments);
  auto kernel = kernel_from_spk(std::move(name), std::move(spk));
  EXPECT_TRUE(kernel);
  return std::move(*kernel);
}

TEST(KernelFromSpk, CoversWhatEverySegmentClaims) {
  const Kernel k = kernel_of("a.bsp", {claimed(kJd1900, kJd2100), claimed(kJd1950, kJd2200)});
  EXPECT_EQ(k.name, "a.bsp");
  EXPECT_EQ(k.first_jd, kJd1950);
  EXPECT_EQ(k.last_jd, kJd2100);
}

TEST(KernelFromSpk, NanClaimsAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SpkSegment odd = claimed(kJd1900, kJd2100);
  odd.start_et = nan;
  odd.end_et = nan;
  const Kernel k = kernel_of("n.bsp", {claimed(kJd1950, kJd2050), odd, claimed(kJd1900, kJd2100)});
  EXPECT_EQ(k.first_jd, kJd1950);
  EXPECT_EQ(k.last_jd, kJd2050);
}

TEST(KernelFromSpk, AFileWithoutSegmentsIsRefused) {
  auto spk = testing::open_spk_bytes(testing::write_spk(testing::TestKernel{}), "empty");
  ASSERT_TRUE(spk);
  auto kernel = kernel_from_spk("empty.bsp", std::move(*spk));
  ASSERT_FALSE(kernel);
  EXPECT_EQ(spk_error_message(kernel.error()), "malformed SPK file: kernel has no segments");
}

TEST(KernelFromSpk, AToolkitFileWithoutSegmentsIsRefused) {
  // spkopn then dafcls: an empty summary record and a name record of 1000
  // bytes that ends the file.
  const std::vector<std::uint8_t> bytes = testing::write_spk_as_toolkit(testing::TestKernel{});
  ASSERT_EQ(bytes.size(), 3048u);
  auto spk = testing::open_spk_bytes(bytes, "toolkit_empty");
  ASSERT_TRUE(spk) << spk_error_message(spk.error());
  auto kernel = kernel_from_spk("empty.bsp", std::move(*spk));
  ASSERT_FALSE(kernel);
  EXPECT_EQ(spk_error_message(kernel.error()), "malformed SPK file: kernel has no segments");
}

TEST(FindKernel, FirstCoveringKernelInOrderBothEndsIncluded) {
  KernelSet set;
  push_kernel(set, kernel_of("old.bsp", {claimed(kJd1900, kJd1950)}));
  push_kernel(set, kernel_of("wide.bsp", {claimed(kJd1900, kJd2100)}));
  push_kernel(set, kernel_of("new.bsp", {claimed(kJd2000, kJd2050)}));
  struct Case {
    double jd;
    const char* name;  // nullptr: none
  };
  const Case cases[] = {
      {kJd1900, "old.bsp"},     {kJd1950, "old.bsp"},  {kJd1950 + 1e-6, "wide.bsp"},
      {kJd2000, "wide.bsp"},    {kJd2100, "wide.bsp"}, {kJd2100 + 1e-6, nullptr},
      {kJd1900 - 1e-6, nullptr}, {std::nan(""), nullptr},
  };
  for (const Case& c : cases) {
    const Kernel* k = find_kernel(set, c.jd);
    if (c.name == nullptr) {
      EXPECT_EQ(k, nullptr) << c.jd;
    } else {
      ASSERT_NE(k, nullptr) << c.jd;
      EXPECT_EQ(k->name, c.name) << c.jd;
    }
  }
}

TEST(KernelCoverage, IsTheHullOfTheKernels) {
  KernelSet set;
  EXPECT_EQ(kernel_coverage(set), std::nullopt);
  EXPECT_EQ(engine_error_message(OutOfRange{2451545.0, kernel_coverage(set)}),
            "JD 2451545.0 cannot be computed: no ephemeris loaded");
  push_kernel(set, kernel_of("late.bsp", {claimed(kJd2000, kJd2050)}));
  push_kernel(set, kernel_of("early.bsp", {claimed(kJd1900, kJd1950)}));
  EXPECT_EQ(kernel_coverage(set), (std::pair{kJd1900, kJd2050}));
  EXPECT_EQ(find_kernel(set, 2437000.5), nullptr);  // 1960 lies in the gap
}

TEST(KernelCoverage, DisjointSegmentsGiveAnEmptyKernelThatStillCounts) {
  KernelSet set;
  push_kernel(set, kernel_of("split.bsp", {claimed(kJd1900, kJd1950), claimed(kJd2050, kJd2100)}));
  const Kernel& k = set.kernels[0];
  EXPECT_GT(k.first_jd, k.last_jd);
  EXPECT_EQ(find_kernel(set, kJd2000), nullptr);
  EXPECT_EQ(find_kernel(set, kJd2050), nullptr);
  EXPECT_EQ(kernel_coverage(set), (std::pair{kJd2050, kJd1950}));
}

TEST(KernelCoverage, NanKernelSpansAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  KernelSet set;
  push_kernel(set, kernel_of("a.bsp", {claimed(kJd1950, kJd2000)}));
  Kernel odd = kernel_of("b.bsp", {claimed(kJd1900, kJd2100)});
  odd.first_jd = nan;
  odd.last_jd = nan;
  push_kernel(set, std::move(odd));
  EXPECT_EQ(kernel_coverage(set), (std::pair{kJd1950, kJd2000}));
}

}  // namespace
}  // namespace pv
