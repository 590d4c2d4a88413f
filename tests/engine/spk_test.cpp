#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/ephemeris/spk.hpp"
#include "tests/tools/spk_writer.hpp"

namespace pv {
namespace {

using testing::TestKernel;
using testing::TestSegment;

// Writes the bytes to a temporary file and opens it; the file is unlinked at
// once (the reader keeps its descriptor).
SpkResult<SpkFile> open_bytes(const std::vector<std::uint8_t>& bytes) {
  const std::string path = testing::temp_kernel_path("spk");
  testing::write_file(path, bytes);
  auto spk = open_spk_path(path);
  ::unlink(path.c_str());
  return spk;
}

std::string error_text(const SpkError& e) { return spk_error_message(e); }

// Closed forms of the Chebyshev polynomials, so that expected values do not
// come from the recurrence under test: T0 = 1, T1 = t, T2 = 2t^2 - 1, and
// their derivatives 0, 1, 4t.
double series3(const double* c, double t) { return c[0] + c[1] * t + c[2] * (2 * t * t - 1); }
double slope3(const double* c, double t) { return c[1] + c[2] * 4 * t; }

constexpr double kRadius = 43200.0;

// Three one-day records from ET 0 with three coefficients per component.
std::vector<double> type2_record(double k) {
  return {kRadius * (2 * k + 1), kRadius,
          1000 + k, 200 + k, -30,   // X
          -500 - k, 70, 4 + k,      // Y
          250, -60 * (k + 1), 9};   // Z
}

TestSegment type2_segment() {
  TestSegment s;
  s.target = 301;
  s.center = 3;
  s.data_type = 2;
  s.name = "test moon";
  s.start_et = 0;
  s.end_et = 3 * 86400.0;
  s.init = 0;
  s.intlen = 86400;
  for (int k = 0; k < 3; ++k) s.records.push_back(type2_record(k));
  return s;
}

TestSegment type3_segment() {
  TestSegment s;
  s.target = 10;
  s.center = 0;
  s.data_type = 3;
  s.start_et = -86400.0;
  s.end_et = 86400.0;
  s.init = -86400.0;
  s.intlen = 86400.0;
  for (int k = 0; k < 2; ++k)
    s.records.push_back({kRadius * (2 * k - 1), kRadius, 1.0 + k, 2, 3, -4, 5, 6.0 + k, 0.5, 0.25,
                         -0.125, 1, 2, 3});
  return s;
}

TestKernel two_segment_kernel(bool little_endian) {
  TestKernel k;
  k.little_endian = little_endian;
  k.segments = {type2_segment(), type3_segment()};
  return k;
}

TEST(OpenSpk, ListsSegmentsWithTheirDirectories) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk) << error_text(spk.error());
  EXPECT_TRUE(spk->little_endian);
  ASSERT_EQ(spk->segments.size(), 2u);
  const SpkSegment& moon = spk->segments[0];
  EXPECT_EQ(moon.name, "test moon");
  EXPECT_EQ(moon.center, 3);
  EXPECT_EQ(moon.target, 301);
  EXPECT_EQ(moon.frame, 1);
  EXPECT_EQ(moon.data_type, 2);
  EXPECT_EQ(moon.start_et, 0.0);
  EXPECT_EQ(moon.end_et, 3 * 86400.0);
  EXPECT_EQ(moon.init, 0.0);
  EXPECT_EQ(moon.intlen, 86400.0);
  EXPECT_EQ(moon.rsize, 11u);
  EXPECT_EQ(moon.n_records, 3u);
  EXPECT_EQ(moon.start_address, 3 * 128 + 1);  // after the file, summary and name records
  EXPECT_EQ(spk->segments[1].data_type, 3);
  EXPECT_EQ(spk->segments[1].rsize, 14u);
}

TEST(OpenSpk, SummariesSpanSeveralRecordsInChainOrder) {
  TestKernel k;
  k.summaries_per_record = 2;
  for (int i = 0; i < 5; ++i) {
    TestSegment s = type2_segment();
    s.target = 100 + i;
    k.segments.push_back(s);
  }
  auto spk = open_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  ASSERT_EQ(spk->segments.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(spk->segments[i].target, 100 + i);
}

TEST(OpenSpk, BothByteOrdersGiveIdenticalStates) {
  auto little = open_bytes(testing::write_spk(two_segment_kernel(true)));
  auto big = open_bytes(testing::write_spk(two_segment_kernel(false)));
  ASSERT_TRUE(little && big);
  EXPECT_FALSE(big->little_endian);
  for (std::size_t s = 0; s < 2; ++s) {
    for (double f : {-0.75, -0.1, 0.0, 0.3, 0.999}) {
      auto a = evaluate_segment(*little, little->segments[s], 2451545.0, f);
      auto b = evaluate_segment(*big, big->segments[s], 2451545.0, f);
      ASSERT_EQ(a.has_value(), b.has_value());
      if (a) EXPECT_EQ(*a, *b);
    }
  }
}

TEST(OpenSpk, ByteOrderFallsBackToTheNdWord) {
  for (bool little : {true, false}) {
    TestKernel k = two_segment_kernel(little);
    k.format_word = false;
    auto spk = open_bytes(testing::write_spk(k));
    ASSERT_TRUE(spk) << error_text(spk.error());
    EXPECT_EQ(spk->little_endian, little);
    EXPECT_EQ(spk->segments[0].rsize, 11u);
  }
}

TEST(OpenSpk, NoSummariesOpensEmpty) {
  auto spk = open_bytes(testing::write_spk(TestKernel{}));
  ASSERT_TRUE(spk) << error_text(spk.error());
  EXPECT_TRUE(spk->segments.empty());
}

TEST(OpenSpk, NamesAreDecodedLossilyAndTrimmed) {
  struct Case {
    const char* what;
    std::string raw;
    std::string name;
  };
  const Case cases[] = {
      {"blank padding", "DE-0405LE-0405", "DE-0405LE-0405"},
      {"invalid byte", "DE\xFF" "405", "DE\xEF\xBF\xBD" "405"},
      {"truncated sequence", "a\xE2\x82z", "a\xEF\xBF\xBDz"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"no-break space trimmed", std::string("x\xC2\xA0\t", 4), "x"},
      {"ideographic space trimmed", "y \xE3\x80\x80", "y"},
      {"NUL kept", std::string("z\0w\0", 4), std::string("z\0w\0", 4)},
      {"valid multibyte", "\xE2\x99\x88 Aries", "\xE2\x99\x88 Aries"},
  };
  TestKernel k;
  for (const Case& c : cases) {
    TestSegment s = type2_segment();
    s.name = c.raw;
    k.segments.push_back(s);
  }
  auto spk = open_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(spk->segments[i].name, cases[i].name) << cases[i].what;
}

// Damaged files: each case damages a good two-segment file and expects the
// text of the failure.
struct Damage {
  const char* what;
  void (*damage)(TestKernel&, std::vector<std::uint8_t>&);
  const char* text;
};

TestSegment with_directory(TestSegment s, double init, double intlen, double rsize, double n) {
  s.directory = std::array{init, intlen, rsize, n};
  return s;
}

const Damage kDamages[] = {
    {"bad ID word",
     [](TestKernel&, std::vector<std::uint8_t>& b) { std::memcpy(b.data(), "NAIF/DAF", 8); },
     "malformed SPK file: not a DAF/SPK file"},
    {"NI = 5", [](TestKernel& k, std::vector<std::uint8_t>& b) { testing::put_i32(b, 12, 5, k.little_endian); },
     "malformed SPK file: unexpected ND=2 NI=5"},
    {"ND = 3", [](TestKernel& k, std::vector<std::uint8_t>& b) { testing::put_i32(b, 8, 3, k.little_endian); },
     "malformed SPK file: unexpected ND=3 NI=6"},
    {"NEXT points to itself",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       testing::put_f64(b, testing::kSummaryRecordOffset, 2.0, k.little_endian);
     },
     "malformed SPK file: summary record chain does not end"},
    {"NSUM = 26",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       testing::put_f64(b, testing::kSummaryRecordOffset + 16, 26.0, k.little_endian);
     },
     "malformed SPK file: summary overflows its record"},
    {"RSIZE 9",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       k.segments[0] = with_directory(k.segments[0], 0, 86400, 9, 3);
       b = testing::write_spk(k);
     },
     "malformed SPK file: bad Chebyshev directory for 3 -> 301"},
    {"INTLEN NaN",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       k.segments[1] = with_directory(k.segments[1], 0, std::nan(""), 14, 2);
       b = testing::write_spk(k);
     },
     "malformed SPK file: bad Chebyshev directory for 0 -> 10"},
    {"no records",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       k.segments[0] = with_directory(k.segments[0], 0, 86400, 11, 0);
       b = testing::write_spk(k);
     },
     "malformed SPK file: bad Chebyshev directory for 3 -> 301"},
    {"type-3 RSIZE 11",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       k.segments[1] = with_directory(k.segments[1], 0, 86400, 11, 2);
       b = testing::write_spk(k);
     },
     "malformed SPK file: bad Chebyshev directory for 0 -> 10"},
    {"end address below 4",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       testing::put_i32(b, testing::summary_offset(0) + 36, 3, k.little_endian);
     },
     "malformed SPK file: bad word range for 3 -> 301"},
    {"end address below start",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       testing::put_i32(b, testing::summary_offset(1) + 36, 100, k.little_endian);
     },
     "malformed SPK file: bad word range for 0 -> 10"},
    {"negative end address is a huge unsigned one",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       testing::put_i32(b, testing::summary_offset(0) + 36, -1, k.little_endian);
     },
     "SPK I/O error: unexpected end of file"},
    {"shorter than the file record",
     [](TestKernel&, std::vector<std::uint8_t>& b) { b.resize(1000); },
     "SPK I/O error: unexpected end of file"},
    {"truncated inside the segment data",
     [](TestKernel&, std::vector<std::uint8_t>& b) { b.resize(b.size() - 1024); },
     "SPK I/O error: unexpected end of file"},
    {"summary record beyond the end",
     [](TestKernel& k, std::vector<std::uint8_t>& b) { testing::put_i32(b, 76, 4000, k.little_endian); },
     "SPK I/O error: unexpected end of file"},
    {"NEXT at the largest record number",
     [](TestKernel& k, std::vector<std::uint8_t>& b) {
       testing::put_f64(b, testing::kSummaryRecordOffset, 1e300, k.little_endian);
     },
     "malformed SPK file: summary record 18446744073709551615 out of range"},
};

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, FailsToOpenWithItsText) {
  for (bool little : {true, false}) {
    TestKernel k = two_segment_kernel(little);
    std::vector<std::uint8_t> bytes = testing::write_spk(k);
    GetParam().damage(k, bytes);
    auto spk = open_bytes(bytes);
    ASSERT_FALSE(spk) << GetParam().what;
    EXPECT_EQ(error_text(spk.error()), GetParam().text) << GetParam().what;
  }
}

INSTANTIATE_TEST_SUITE_P(Spk, DamagedFile, ::testing::ValuesIn(kDamages));

TEST(OpenSpk, MissingFileGivesTheSystemText) {
  auto spk = open_spk_path("/nonexistent/dir/de440s.bsp");
  ASSERT_FALSE(spk);
  EXPECT_EQ(error_text(spk.error()), "SPK I/O error: No such file or directory");
  EXPECT_EQ(error_text(io_error_text(ENOENT)), "SPK I/O error: No such file or directory");
}

TEST(OpenSpk, OtherSegmentTypesOpenButDoNotEvaluate) {
  TestKernel k = two_segment_kernel(true);
  TestSegment s;
  s.data_type = 21;
  s.target = 2000001;
  s.center = 10;
  s.raw_words = {1, 2, 3, 4, 5, 6, 7};
  k.segments.push_back(s);
  auto spk = open_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  const SpkSegment& odd = spk->segments.at(2);
  EXPECT_EQ(odd.data_type, 21);
  EXPECT_EQ(odd.rsize, 0u);
  EXPECT_EQ(odd.n_records, 0u);
  EXPECT_EQ(odd.init, 0.0);
  auto state = evaluate_segment(*spk, odd, 2451545.0, 0.0);
  ASSERT_FALSE(state);
  EXPECT_EQ(error_text(state.error()), "unsupported SPK segment type 21");
}

TEST(EvaluateSegment, Type2PositionsAndScaledDerivatives) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  struct Case {
    double whole, fraction;
    int record;
    double tau;
  };
  const Case cases[] = {
      {2451545.0, 0.25, 0, -0.5},
      {2451545.0, 0.0, 0, -1.0},
      {2451546.0, 0.5, 1, 0.0},
      {2451546.5, 0.625, 2, -0.75},  // whole and fraction together reach record 2
      {2451548.0, 0.0, 2, 1.0},      // the end of the last record belongs to it
      {2451547.0, 1.0, 2, 1.0},
  };
  for (const Case& c : cases) {
    auto state = evaluate_segment(*spk, spk->segments[0], c.whole, c.fraction);
    ASSERT_TRUE(state) << error_text(state.error());
    const std::vector<double> r = type2_record(c.record);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR((*state)[i], series3(&r[2 + 3 * i], c.tau), 1e-9) << c.whole << " " << c.fraction;
      EXPECT_NEAR((*state)[3 + i], slope3(&r[2 + 3 * i], c.tau) / kRadius, 1e-15);
    }
  }
}

TEST(EvaluateSegment, Type3VelocityIsItsOwnSeries) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  // ET -43200 s: record 0 at tau 0, so each series is its first coefficient
  // (T1 = 0): X 1, Y 3, Z 5, VX 0.5, VY -0.125, VZ 2.
  auto state = evaluate_segment(*spk, spk->segments[1], 2451544.5, 0.0);
  ASSERT_TRUE(state) << error_text(state.error());
  EXPECT_EQ(*state, (std::array{1.0, 3.0, 5.0, 0.5, -0.125, 2.0}));
  // ET 21600 s: record 1 at tau -0.5: c0 - c1 / 2.
  state = evaluate_segment(*spk, spk->segments[1], 2451545.0, 0.25);
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, (std::array{1.0, 5.0, 1.5, 0.375, -0.625, 0.5}));
}

TEST(EvaluateSegment, OutsideTheRecordsIsNoCoverage) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  struct Case {
    double whole, fraction;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2451545.0, -1.0 / 86400, "no SPK segment for 3 -> 301 covers ET -1.0 s"},
      {2451549.0, 0.0, "no SPK segment for 3 -> 301 covers ET 345600.0 s"},
      {2451600.0, 0.0, "no SPK segment for 3 -> 301 covers ET 4752000.0 s"},
      {nan, 0.0, "no SPK segment for 3 -> 301 covers ET NaN s"},
      {inf, 0.0, "no SPK segment for 3 -> 301 covers ET inf s"},
      {2451545.0, -inf, "no SPK segment for 3 -> 301 covers ET -inf s"},
  };
  for (const Case& c : cases) {
    auto state = evaluate_segment(*spk, spk->segments[0], c.whole, c.fraction);
    ASSERT_FALSE(state);
    EXPECT_EQ(error_text(state.error()), c.text);
  }
}

TEST(EvaluateSegment, SingleCoefficientIsPositionWithZeroVelocity) {
  TestKernel k;
  TestSegment s = type2_segment();
  s.records = {{43200, 43200, 7.5, -2.25, 1e6}};
  k.segments = {s};
  auto spk = open_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  auto state = evaluate_segment(*spk, spk->segments[0], 2451545.0, 0.3);
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, (std::array{7.5, -2.25, 1e6, 0.0, 0.0, 0.0}));
}

TEST(EvaluateSegment, AbsurdRecordSizeFailsWithoutAllocating) {
  // RSIZE 3 * 2^40 + 2 passes the directory checks but its record would need
  // 26 TB: it does not fit in the segment.
  TestKernel k;
  k.segments = {with_directory(type2_segment(), 0, 86400, 3 * 1099511627776.0 + 2, 3)};
  auto spk = open_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  auto state = evaluate_segment(*spk, spk->segments[0], 2451545.0, 0.5);
  ASSERT_FALSE(state);
  EXPECT_EQ(error_text(state.error()), "malformed SPK file: record outside its segment for 3 -> 301");
  // A count past the records written reaches into the directory.
  k.segments = {with_directory(type2_segment(), 0, 86400, 11, 4)};
  spk = open_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk);
  EXPECT_TRUE(evaluate_segment(*spk, spk->segments[0], 2451547.0, 0.5));
  state = evaluate_segment(*spk, spk->segments[0], 2451548.0, 0.5);
  ASSERT_FALSE(state);
  EXPECT_EQ(error_text(state.error()), "malformed SPK file: record outside its segment for 3 -> 301");
}

TEST(EvaluateSegment, RecordBeyondTheFileIsAnIoErrorAndTheFileStaysUsable) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  SpkSegment far = spk->segments[0];
  far.start_address = 1'000'000;
  far.end_address = 2'000'000;
  auto state = evaluate_segment(*spk, far, 2451545.0, 0.5);
  ASSERT_FALSE(state);
  EXPECT_EQ(error_text(state.error()), "SPK I/O error: unexpected end of file");
  EXPECT_TRUE(evaluate_segment(*spk, spk->segments[0], 2451545.0, 0.5));
}

TEST(ReadWords, AddressesAndBounds) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(false)));
  ASSERT_TRUE(spk);
  auto zero = read_words(*spk, 0, 1);
  ASSERT_FALSE(zero);
  EXPECT_EQ(error_text(zero.error()), "malformed SPK file: word address 0");
  // The first data word of the first segment is MID of record 0.
  auto mid = read_words(*spk, spk->segments[0].start_address, 2);
  ASSERT_TRUE(mid);
  EXPECT_EQ(*mid, (std::vector{kRadius, kRadius}));
  auto huge = read_words(*spk, 1, std::uint64_t{1} << 62);
  ASSERT_FALSE(huge);
  EXPECT_EQ(error_text(huge.error()), "malformed SPK file: word address 1 out of range");
  auto past = read_kernel_bytes(*spk, spk->file->size - 4, 8);
  ASSERT_FALSE(past);
  EXPECT_EQ(error_text(past.error()), "SPK I/O error: unexpected end of file");
  auto id = read_kernel_bytes(*spk, 0, 7);
  ASSERT_TRUE(id);
  EXPECT_EQ(std::string(id->begin(), id->end()), "DAF/SPK");
}

TEST(ChebyshevState, MatchesClosedForms) {
  // Five coefficients per component: T3 = 4t^3 - 3t, T4 = 8t^4 - 8t^2 + 1.
  const std::vector<double> r = {0, 2, 1, 2, 3, 4, 5, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  for (double t : {-1.0, -0.3, 0.0, 0.7, 1.0}) {
    const auto s = chebyshev_state(r, 2, t);
    const double t3 = 4 * t * t * t - 3 * t, t4 = 8 * t * t * t * t - 8 * t * t + 1;
    EXPECT_NEAR(s[0], 1 + 2 * t + 3 * (2 * t * t - 1) + 4 * t3 + 5 * t4, 1e-12);
    EXPECT_NEAR(s[1], t3, 1e-12);
    EXPECT_NEAR(s[2], t, 1e-12);
    const double d3 = 12 * t * t - 3, d4 = 32 * t * t * t - 16 * t;
    EXPECT_NEAR(s[3], (2 + 3 * 4 * t + 4 * d3 + 5 * d4) / 2, 1e-12);
    EXPECT_NEAR(s[4], d3 / 2, 1e-12);
    EXPECT_NEAR(s[5], 0.5, 1e-12);
  }
}

TEST(EvaluateSegment, ManyThreadsOnOneFileAgreeWithOne) {
  auto spk = open_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  constexpr int kSteps = 2000;
  std::vector<std::array<double, 6>> expected(kSteps);
  for (int i = 0; i < kSteps; ++i)
    expected[i] = *evaluate_segment(*spk, spk->segments[i % 2], 2451545.0, i * 0.9 / kSteps - 0.5 * (i % 2));
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int rep = 0; rep < 5; ++rep)
        for (int i = t; i < kSteps; i += 3) {
          auto s = evaluate_segment(*spk, spk->segments[i % 2], 2451545.0, i * 0.9 / kSteps - 0.5 * (i % 2));
          if (!s || *s != expected[i]) ++mismatches[t];
        }
    });
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace pv
