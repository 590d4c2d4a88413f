#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/astronomy/ephemeris/spk.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/spk_writer.hpp"

namespace pv {
namespace {

using testing::TestKernel;
using testing::TestSegment;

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
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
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
  auto spk = testing::open_spk_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  ASSERT_EQ(spk->segments.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(spk->segments[i].target, 100 + i);
}

TEST(OpenSpk, BothByteOrdersGiveIdenticalStates) {
  auto little = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
  auto big = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(false)));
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
    auto spk = testing::open_spk_bytes(testing::write_spk(k));
    ASSERT_TRUE(spk) << error_text(spk.error());
    EXPECT_EQ(spk->little_endian, little);
    EXPECT_EQ(spk->segments[0].rsize, 11u);
  }
}

TEST(OpenSpk, NoSummariesOpensEmpty) {
  auto spk = testing::open_spk_bytes(testing::write_spk(TestKernel{}));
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
  auto spk = testing::open_spk_bytes(testing::write_spk(k));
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
    auto spk = testing::open_spk_bytes(bytes);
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

TEST(OpenSpk, APathWithANulIsRefusedUnopened) {
  // Cut at the NUL, the path would name the excerpt, which opens.
  const std::string path = std::string(PV_TEST_DATA_DIR "/de405_2000_2030.bsp") + '\0' + "junk";
  auto spk = open_spk_path(path);
  ASSERT_FALSE(spk.has_value());
  EXPECT_EQ(error_text(spk.error()), "SPK I/O error: embedded null byte");
}

TEST(OpenSpk, ADirectoryGivesTheSystemText) {
  auto spk = open_spk_path("/");
  ASSERT_FALSE(spk);
  EXPECT_EQ(error_text(spk.error()), "SPK I/O error: Is a directory");
}

TEST(OpenSpk, AFailedOpenClosesTheFile) {
  const std::string path = testing::temp_kernel_path("closed");
  std::vector<std::uint8_t> bytes = testing::write_spk(two_segment_kernel(true));
  testing::put_i32(bytes, 12, 5, true);
  testing::write_file(path, bytes);
  auto file = open_kernel_file(path);
  ::unlink(path.c_str());
  ASSERT_TRUE(file);
  const int fd = (*file)->fd;
  ASSERT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
  EXPECT_FALSE(open_spk(std::move(*file)));
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(OpenSpk, NoRegularFileIsRefusedAtOnce) {
  const std::string fifo = testing::temp_kernel_path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(10);  // a blocking open (no writer) ends the run instead of hanging it
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    auto spk = open_spk_path(path);
    ASSERT_FALSE(spk) << path;
    EXPECT_EQ(error_text(spk.error()), "SPK I/O error: not a regular file") << path;
  }
  ::alarm(0);
  ::unlink(fifo.c_str());
}

TEST(EvaluateSegment, AShortReadNamesTheFile) {
  const std::string path = testing::temp_kernel_path("short");
  testing::write_file(path, testing::write_spk(two_segment_kernel(true)));
  auto spk = open_spk_path(path);
  ASSERT_TRUE(spk);
  ASSERT_EQ(::truncate(path.c_str(), 2048), 0);  // the records now lie past the end
  auto state = evaluate_segment(*spk, spk->segments[0], 2451545.0, 0.5);
  ::unlink(path.c_str());
  ASSERT_FALSE(state);
  const auto* io = std::get_if<SpkIo>(&state.error());
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->text, "unexpected end of file");
  EXPECT_EQ(io->path, path);
}

TEST(OpenSpk, OtherSegmentTypesOpenButDoNotEvaluate) {
  TestKernel k = two_segment_kernel(true);
  TestSegment s;
  s.data_type = 21;
  s.target = 2000001;
  s.center = 10;
  s.raw_words = {1, 2, 3, 4, 5, 6, 7};
  k.segments.push_back(s);
  auto spk = testing::open_spk_bytes(testing::write_spk(k));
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

// ---------------------------------------------------------------------------
// Files laid out as NAIF's toolkit writes them (testing::write_spk_as_toolkit)

std::int32_t file_record_i32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// `count` copies of type2_segment() for targets 100, 101, ..., named by
// their place.
TestKernel numbered_kernel(std::size_t count) {
  TestKernel k;
  for (std::size_t i = 0; i < count; ++i) {
    TestSegment s = type2_segment();
    s.target = 100 + static_cast<std::int32_t>(i);
    s.name = "segment " + std::to_string(i);
    k.segments.push_back(s);
  }
  return k;
}

TEST(ToolkitLayout, OpensWhateverTheSegmentCount) {
  // Length, last summary record and first free word as NAIF's toolkit
  // (CSPICE N0067 through spiceypy 8.3.0: spkopn, spkw02 per segment,
  // spkcls; dafcls for none) wrote the file for these segments. From 25
  // segments on, every 25th leaves an empty summary record and a name record
  // that ends the file 1000 bytes in.
  struct Case {
    std::size_t segments;
    std::size_t bytes;
    std::int32_t last_summary_record;
    std::int32_t free_word;
  };
  const Case cases[] = {
      {0, 3048, 2, 385},      {1, 4096, 2, 422},      {24, 10240, 2, 1273},
      {25, 13288, 12, 1665},  {26, 14336, 12, 1702},  {49, 20480, 12, 2553},
      {50, 23528, 22, 2945},  {51, 24576, 22, 2982},  {100, 44008, 42, 5505},
  };
  for (const Case& c : cases) {
    const TestKernel k = numbered_kernel(c.segments);
    const std::vector<std::uint8_t> bytes = testing::write_spk_as_toolkit(k);
    ASSERT_EQ(bytes.size(), c.bytes) << c.segments;
    EXPECT_EQ(file_record_i32(bytes, 80), c.last_summary_record) << c.segments;
    EXPECT_EQ(file_record_i32(bytes, 84), c.free_word) << c.segments;
    auto spk = testing::open_spk_bytes(bytes);
    ASSERT_TRUE(spk) << c.segments << ": " << error_text(spk.error());
    ASSERT_EQ(spk->segments.size(), c.segments);
    // The same segments with every summary record at the front.
    auto front = testing::open_spk_bytes(testing::write_spk(k));
    ASSERT_TRUE(front);
    for (std::size_t i = 0; i < c.segments; ++i) {
      const SpkSegment& segment = spk->segments[i];
      EXPECT_EQ(segment.target, 100 + static_cast<std::int32_t>(i)) << c.segments;
      EXPECT_EQ(segment.name, "segment " + std::to_string(i)) << c.segments;
      for (double f : {0.0, 0.75, 2.5}) {
        auto a = evaluate_segment(*spk, segment, 2451545.0, f);
        auto b = evaluate_segment(*front, front->segments[i], 2451545.0, f);
        ASSERT_TRUE(a && b) << c.segments << " " << i;
        EXPECT_EQ(*a, *b) << c.segments << " " << i;
      }
    }
  }
}

TEST(ToolkitLayout, OnlyTheNamesTheSummariesNeedAreRead) {
  // 25 segments: the empty last summary record is record 12, and the file
  // ends 1000 bytes into its name record. Each case gives that record
  // copies of the first summary, names them, and cuts the file.
  const std::vector<std::uint8_t> whole = testing::write_spk_as_toolkit(numbered_kernel(25));
  ASSERT_EQ(whole.size(), 12 * 1024u + 1000);
  constexpr std::size_t kLastSummaries = 11 * 1024;
  constexpr std::size_t kLastNames = 12 * 1024;
  struct Case {
    const char* what;
    std::size_t summaries;
    std::size_t name_bytes;  // kept of the last name record
    bool opens;
  };
  const Case cases[] = {
      {"no summary and no name record", 0, 0, true},
      {"one summary and its name", 1, 40, true},
      {"one summary, its name cut", 1, 39, false},
      {"25 summaries in 1000 bytes", 25, 1000, true},
      {"25 summaries, the last name cut", 25, 999, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = whole;
    for (std::size_t i = 0; i < c.summaries; ++i) {
      std::memcpy(bytes.data() + kLastSummaries + 24 + 40 * i,
                  bytes.data() + testing::summary_offset(0), 40);
      std::memcpy(bytes.data() + kLastNames + 40 * i, "extra", 5);
    }
    testing::put_f64(bytes, kLastSummaries + 16, double(c.summaries), true);
    bytes.resize(kLastNames + c.name_bytes);
    auto spk = testing::open_spk_bytes(bytes);
    if (!c.opens) {
      ASSERT_FALSE(spk) << c.what;
      EXPECT_EQ(error_text(spk.error()), "SPK I/O error: unexpected end of file") << c.what;
      continue;
    }
    ASSERT_TRUE(spk) << c.what << ": " << error_text(spk.error());
    ASSERT_EQ(spk->segments.size(), 25 + c.summaries) << c.what;
    EXPECT_EQ(spk->segments.back().name, c.summaries ? "extra" : "segment 24") << c.what;
  }
}

TEST(ToolkitLayout, ASegmentInAnotherFrameThanJ2000GivesNoState) {
  // Frame codes as SPICE numbers them: 1 J2000, 2 B1950, 17 ECLIPJ2000.
  auto j2000 = testing::open_spk_bytes(testing::write_spk_as_toolkit(two_segment_kernel(true)));
  ASSERT_TRUE(j2000);
  for (std::int32_t frame : {2, 17}) {
    TestKernel k = two_segment_kernel(true);
    k.segments[0].frame = frame;
    auto spk = testing::open_spk_bytes(testing::write_spk_as_toolkit(k));
    ASSERT_TRUE(spk) << error_text(spk.error());
    EXPECT_EQ(spk->segments[0].frame, frame);
    const std::string text = "unsupported SPK frame " + std::to_string(frame);
    const auto state = evaluate_segment(*spk, spk->segments[0], 2451545.0, 0.5);
    ASSERT_FALSE(state) << frame;
    EXPECT_EQ(error_text(state.error()), text);
    const auto position = evaluate_segment_position(*spk, spk->segments[0], 2451545.0, 0.5);
    ASSERT_FALSE(position) << frame;
    EXPECT_EQ(error_text(position.error()), text);
    // The segment in J2000 beside it evaluates as before.
    EXPECT_EQ(*evaluate_segment(*spk, spk->segments[1], 2451545.0, 0.5),
              *evaluate_segment(*j2000, j2000->segments[1], 2451545.0, 0.5));
  }
}

TEST(EvaluateSegment, Type2PositionsAndScaledDerivatives) {
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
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
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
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
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  struct Case {
    double whole, fraction;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2451545.0, -1.0 / 86400, "no SPK segment for 3 -> 301 covers ET -1.0 s"},
      // Past the end of the last record (ET 259200 s), however little: only
      // the end instant itself belongs to that record.
      {2451548.0, 1.0 / 86400, "no SPK segment for 3 -> 301 covers ET 259201.0 s"},
      {2451548.5, 0.0, "no SPK segment for 3 -> 301 covers ET 302400.0 s"},
      {2451548.0, 0.99, "no SPK segment for 3 -> 301 covers ET 344736.0 s"},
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
  auto spk = testing::open_spk_bytes(testing::write_spk(k));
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
  auto spk = testing::open_spk_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk) << error_text(spk.error());
  auto state = evaluate_segment(*spk, spk->segments[0], 2451545.0, 0.5);
  ASSERT_FALSE(state);
  EXPECT_EQ(error_text(state.error()), "malformed SPK file: record outside its segment for 3 -> 301");
  // A count past the records written reaches into the directory.
  k.segments = {with_directory(type2_segment(), 0, 86400, 11, 4)};
  spk = testing::open_spk_bytes(testing::write_spk(k));
  ASSERT_TRUE(spk);
  EXPECT_TRUE(evaluate_segment(*spk, spk->segments[0], 2451547.0, 0.5));
  state = evaluate_segment(*spk, spk->segments[0], 2451548.0, 0.5);
  ASSERT_FALSE(state);
  EXPECT_EQ(error_text(state.error()), "malformed SPK file: record outside its segment for 3 -> 301");
}

TEST(EvaluateSegment, RecordBeyondTheFileIsAnIoErrorAndTheFileStaysUsable) {
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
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
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(false)));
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

TEST(EvaluateSegmentPosition, IsThePositionOfTheStateBitForBit) {
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
  ASSERT_TRUE(spk);
  for (const SpkSegment& segment : spk->segments)
    for (double fraction = -0.5; fraction <= 1.0; fraction += 0.0625) {
      const auto state = evaluate_segment(*spk, segment, 2451545.0, fraction);
      const auto position = evaluate_segment_position(*spk, segment, 2451545.0, fraction);
      ASSERT_EQ(state.has_value(), position.has_value()) << fraction;
      if (!state) {
        EXPECT_EQ(error_text(position.error()), error_text(state.error()));
        continue;
      }
      EXPECT_EQ(*position, (std::array{(*state)[0], (*state)[1], (*state)[2]})) << fraction;
    }
}

TEST(EvaluateSegment, ManyThreadsOnOneFileAgreeWithOne) {
  auto spk = testing::open_spk_bytes(testing::write_spk(two_segment_kernel(true)));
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

// The DE405 excerpt (tests/data/README.md) against the full DE405 kernel:
// states recorded with jplephem 2.24 (SPK.compute_and_differentiate, velocity
// divided by 86400) on /work/shared/kernels/de405.bsp, at six TDB instants
// given as (whole, fraction), for every segment.
struct ReferenceState {
  double whole, fraction;
  std::int32_t center, target;
  std::array<double, 6> state;  // km, km/s
};

const ReferenceState kDe405[] = {
    {2451545.0, 0.0, 0, 1, {-20529325.06321345, -60323956.690443955, -30130844.48833336, 37.00430439938117, -8.541375986872962, -8.398373128367819}},
    {2451545.0, 0.0, 0, 2, {-108524093.04101464, -7318518.3422033265, 3548116.374019063, 1.391218689311711, -32.02952002756273, -14.497086523399883}},
    {2451545.0, 0.0, 0, 3, {-27570176.503234528, 132358187.91535258, 57417721.448082946, -29.777128193564003, -5.037847325106254, -2.184306261715581}},
    {2451545.0, 0.0, 0, 4, {206980541.5805152, -186369.1019284632, -5667233.715421525, 1.17198492748634, 23.906708270787533, 10.933920477263495}},
    {2451545.0, 0.0, 0, 5, {597499942.6193733, 408990391.7749062, 160756290.40586302, -7.900525903736816, 10.17179588710095, 4.552467910086578}},
    {2451545.0, 0.0, 0, 6, {957317896.0165166, 923319605.9203492, 340163058.93929076, -7.422706532437269, 6.097474971763912, 2.8376825961641563}},
    {2451545.0, 0.0, 0, 7, {2157907866.9417443, -1871305818.3312435, -850105637.040737, 4.6463354669283135, 4.25115457923174, 1.7961737893541927}},
    {2451545.0, 0.0, 0, 8, {2513980177.947825, -3438171466.047262, -1469851102.3171265, 4.475216935118193, 2.877101289748322, 1.0662003774890088}},
    {2451545.0, 0.0, 0, 9, {-1478397953.9255867, -4185972691.4436417, -860877145.0586005, 5.253464722404754, -1.9640656483708265, -2.1957655654042836}},
    {2451545.0, 0.0, 0, 10, {-1067599.0616837675, -395988.98366586113, -138071.3101092515, 0.009312571755237429, -0.011701509122714721, -0.00525124931400724}},
    {2451545.0, 0.0, 3, 301, {-288065.1757687627, -263476.0635702472, -75177.79160877923, 0.6357120905604504, -0.6579943399977342, -0.2976644228133974}},
    {2451545.0, 0.0, 3, 399, {3543.2126884336667, 3240.7656671767963, 924.6897144223758, -0.00781928304750238, 0.008093355568494661, 0.0036612837945199568}},
    {2451545.0, 0.0, 1, 199, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2451545.0, 0.0, 2, 299, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2451536.0, 0.5, 0, 1, {-44685230.69712503, -47967712.37574679, -21026751.289471753, 27.444055306537937, -24.723032192658785, -16.050462010933074}},
    {2451536.0, 0.5, 0, 2, {-106472293.54298192, 16177334.525179096, 13988286.960974038, -6.956755153471413, -31.650934040628997, -13.798454385071285}},
    {2451536.0, 0.5, 0, 3, {-5486287.068228371, 134554682.32935846, 58370115.64648968, -30.251381621672685, -0.9333357545171539, -0.40478358297342204}},
    {2451536.0, 0.5, 0, 4, {205293151.2604614, -17720877.515681602, -13664398.775843546, 3.42343835923251, 23.813337618866907, 10.830223912314812}},
    {2451536.0, 0.5, 0, 5, {603249655.0326782, 401484706.1576594, 157399009.6772813, -7.757488310994306, 10.26823713470334, 4.590324372389005}},
    {2451536.0, 0.5, 0, 6, {962755838.9958954, 918828832.409967, 338074356.9387901, -7.386476134743743, 6.1322685841069395, 2.8504892569524127}},
    {2451536.0, 0.5, 0, 7, {2154492679.237607, -1874425332.7289546, -851423596.1417907, 4.654282719608541, 4.24425292630588, 1.7930385675701415}},
    {2451536.0, 0.5, 0, 8, {2510692594.3049617, -3440283061.9650006, -1470633543.9321506, 4.477896965271731, 2.8734318934433367, 1.0646317741680993}},
    {2451536.0, 0.5, 0, 9, {-1482255525.00232, -4184528659.480987, -859264241.4137819, 5.25190238997347, -1.9684832005836517, -2.1966733088990815}},
    {2451536.0, 0.5, 0, 10, {-1074392.586270719, -387354.38787862565, -134198.21981786468, 0.00918789521373005, -0.011813736810064696, -0.005296654782355064}},
    {2451536.0, 0.5, 3, 301, {-119539.5483434594, 309453.72746075725, 125472.73429982715, -1.0274120733160788, -0.3393893115068193, -0.044121479484775204}},
    {2451536.0, 0.5, 3, 399, {1470.3410203258063, -3806.292692950174, -1543.3194346979544, 0.012637207828778533, 0.004174501522582614, 0.0005426958865323337}},
    {2451536.0, 0.5, 1, 199, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2451536.0, 0.5, 2, 299, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2455197.0, 0.25, 0, 1, {8300972.668450132, 40595010.55043531, 20726456.472616907, -57.56970550266232, 7.8131588734726325, 10.143176895505597}},
    {2455197.0, 0.25, 0, 2, {6670453.010228646, -98418875.30906941, -44743876.1384061, 34.70194657304926, 2.7954413306246066, -0.9382139321665899}},
    {2455197.0, 0.25, 0, 3, {-26249573.695002593, 133295122.14809625, 57787715.90789988, -29.820351702730058, -4.884769889163669, -2.117447163325743}},
    {2455197.0, 0.25, 0, 4, {-109269545.72418296, 197304631.8744203, 93425184.23460175, -20.764958377043147, -8.180018632395628, -3.190890590476397}},
    {2455197.0, 0.25, 0, 5, {673867142.4486812, -291733352.01694113, -141463135.6317183, 5.500206381534658, 11.443884036161993, 4.7712343597419355}},
    {2455197.0, 0.25, 0, 6, {-1416376403.109549, 13952213.468463128, 66734737.42553129, -0.7846366214929258, -8.957693055628297, -3.6661187186451913}},
    {2455197.0, 0.25, 0, 7, {2996864841.029401, -194314385.7001804, -127491294.25309753, 0.46919002262689297, 5.931419220356284, 2.591178156927352}},
    {2455197.0, 0.25, 0, 8, {3711969646.4187126, -2305615813.5178814, -1036115125.1842588, 3.0231102161564807, 4.2161270352598, 1.6504192917220533}},
    {2455197.0, 0.25, 0, 9, {242832536.1944271, -4508238161.846216, -1480046721.9490442, 5.5275471499302675, -0.10175306128656915, -1.6971850391100751}},
    {2455197.0, 0.25, 0, 10, {-560453.4161452717, 401610.09828179615, 174841.451419159, -0.005181519590971485, -0.00883245781714858, -0.0036975041934063186}},
    {2455197.0, 0.25, 3, 301, {-57643.20167871585, 319118.41431269015, 145558.35429517762, -1.059040915477345, -0.1408797438965857, -0.16793772326860365}},
    {2455197.0, 0.25, 3, 399, {709.013587098488, -3925.168711171118, -1790.373329472486, 0.01302624379804204, 0.0017328262424832698, 0.0020656404244768257}},
    {2455197.0, 0.25, 1, 199, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2455197.0, 0.25, 2, 299, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2458849.5, 0.7316, 0, 1, {-7604389.40788235, -60433516.181226954, -31652698.111692622, 38.676988331474284, -0.7561774990903104, -4.413855993925743}},
    {2458849.5, 0.7316, 0, 2, {107428347.4791804, 12670988.639238395, -1145011.2899808, -3.400651941000022, 31.57651162220146, 14.42263668771249}},
    {2458849.5, 0.7316, 0, 3, {-27333852.904067032, 133726324.6235972, 57974077.78256174, -29.792296384308358, -5.079600391176315, -2.201483668628256}},
    {2458849.5, 0.7316, 0, 4, {-197139895.96275565, -122402320.37075374, -50859700.50207699, 14.515706182449568, -16.19302483033547, -7.818943622665139}},
    {2458849.5, 0.7316, 0, 5, {78953960.18596888, -713303326.8118036, -307668558.87539333, 12.839066133002966, 1.900966284192594, 0.5023357120275185}},
    {2458849.5, 0.7316, 0, 6, {568022461.5150903, -1274196890.2264044, -550770948.3393899, 8.404898408850123, 3.488750983387633, 1.0790265975192774}},
    {2458849.5, 0.7316, 0, 7, {2426479251.0028586, 1573125710.899183, 654667666.4342471, -3.963299563240677, 4.794091404702715, 2.1557315065464184}},
    {2458849.5, 0.7316, 0, 8, {4374169065.809643, -840283131.2383301, -452832602.38870704, 1.1187338161930422, 4.95656618350378, 2.000898857650991}},
    {2458849.5, 0.7316, 0, 9, {1941048434.55608, -4280933628.2020507, -1920780454.1093128, 5.1458411308652146, 1.4763062160045701, -1.0897304398614447}},
    {2458849.5, 0.7316, 0, 10, {-569180.1442939481, 1019574.7855274045, 445822.4087328195, -0.014458306161235281, -0.0033335791331324015, -0.0010106505732381012}},
    {2458849.5, 0.7316, 3, 301, {396188.46305546444, -20442.035288272553, -47874.446638685666, 0.09364888205287927, 0.8796070303817322, 0.3584506541949943}},
    {2458849.5, 0.7316, 3, 399, {-4873.13326077292, 251.4378165202374, 588.8575261804551, -0.0011518848339160182, -0.010819200143046149, -0.004408956767271889}},
    {2458849.5, 0.7316, 1, 199, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2458849.5, 0.7316, 2, 299, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2462896.0, 0.4999, 0, 1, {-8257809.353986507, -61247687.882050365, -31887618.22553568, 38.60124435789006, -1.411118573593261, -4.754847939392322}},
    {2462896.0, 0.4999, 0, 2, {107231613.05478746, 16318923.221810818, 556872.9897331893, -4.987570704746059, 31.37587276233421, 14.433836788458496}},
    {2462896.0, 0.4999, 0, 3, {-93792035.39357749, 104574123.3482899, 45341303.160635255, -23.49652214437064, -17.46731351328287, -7.571233379041783}},
    {2462896.0, 0.4999, 0, 4, {-247241635.16712037, -305438.95054091513, 6528504.506141895, 0.6847175325803518, -20.135733797338716, -9.254406248644532}},
    {2462896.0, 0.4999, 0, 5, {-236075303.26283887, -701223365.8108742, -294806836.3826244, 12.325264107170149, -2.8896453426193203, -1.5386151355762165}},
    {2462896.0, 0.4999, 0, 6, {521527329.8861096, 1164001846.8786347, 458325442.32653767, -9.43492436337979, 3.273417009638072, 1.7584797936445273}},
    {2462896.0, 0.4999, 0, 7, {448631412.61024106, 2593734353.0562706, 1129635649.4176552, -6.775942810652958, 0.6506750977661904, 0.3807744261542521}},
    {2462896.0, 0.4999, 0, 8, {4362583336.400952, 915603533.7326331, 266149633.15634462, -1.1869949738879535, 4.936100779187602, 2.049922314504734}},
    {2462896.0, 0.4999, 0, 9, {3596699502.9125957, -3530725346.880975, -2185506682.192495, 4.273121972482415, 2.7268225007728306, -0.4365166850731527}},
    {2462896.0, 0.4999, 0, 10, {-167939.4400695954, 176013.79586883145, 87297.38132699353, -0.008636750773615112, 0.0015235108117651365, 0.0008355717909215486}},
    {2462896.0, 0.4999, 3, 301, {317070.9555854686, 203345.90888855423, 106401.6287096974, -0.5229293004101823, 0.7811541499429773, 0.2584891757154356}},
    {2462896.0, 0.4999, 3, 399, {-3899.9848904542423, -2501.1624629468015, -1308.7441059409357, 0.006432050411586123, -0.00960822594509776, -0.003179426755675921}},
    {2462896.0, 0.4999, 1, 199, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2462896.0, 0.4999, 2, 299, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2460000.123456, 0.0, 0, 1, {12649843.421364818, -58339642.675142795, -32574124.183876265, 37.900952117401786, 12.460367759497515, 2.7297833829774323}},
    {2460000.123456, 0.0, 0, 2, {71723964.73318799, 74244327.91891158, 28819825.325087603, -25.910554319210576, 20.848202209574392, 11.020671567328218}},
    {2460000.123456, 0.0, 0, 3, {-135962493.0691209, 56454238.98846529, 24507849.045755092, -12.876334081894734, -24.97081622022342, -10.82449190256853}},
    {2460000.123456, 0.0, 0, 4, {-99216823.0040145, 200794994.29315668, 94777434.17758906, -21.250357943965177, -7.235822936975134, -2.7450771147030553}},
    {2460000.123456, 0.0, 0, 5, {706071905.2326779, 207476886.5511067, 71744905.67767702, -4.016523656213923, 11.998870727747917, 5.24087696786786}},
    {2460000.123456, 0.0, 0, 6, {1239897710.3196125, -706468809.2930421, -345211706.5991207, 4.628869140711688, 7.59917697565469, 2.9394754753160117}},
    {2460000.123456, 0.0, 0, 7, {1974795816.8971624, 2005682210.879737, 850503498.6081475, -5.095473946151473, 3.8727010323277278, 1.768199641482599}},
    {2460000.123456, 0.0, 0, 8, {4453093505.917671, -342909317.782406, -251219588.77516586, 0.46783298667469747, 5.043757045137063, 2.052790726168311}},
    {2460000.123456, 0.0, 0, 9, {2441962923.8922205, -4113537917.117509, -2019466421.7377818, 4.932185754858704, 1.8861759778296845, -0.8974393930768533}},
    {2460000.123456, 0.0, 0, 10, {-1343991.8891312247, -66414.19373370995, 5840.6494868517, 0.0028131026949276628, -0.0140326901202221, -0.006020877349759447}},
    {2460000.123456, 0.0, 3, 301, {313366.5215028948, 189404.85886484908, 80686.28457097696, -0.4966352690034522, 0.7791001142642072, 0.43589776256281143}},
    {2460000.123456, 0.0, 3, 399, {-3854.420209441297, -2329.6870140236315, -992.4443887099542, 0.006108632818807793, -0.00958296122762509, -0.005361559164694701}},
    {2460000.123456, 0.0, 1, 199, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {2460000.123456, 0.0, 2, 299, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
};

SpkResult<SpkFile> open_excerpt() { return open_spk_path(PV_TEST_DATA_DIR "/de405_2000_2030.bsp"); }

const SpkSegment* segment_for(const SpkFile& spk, std::int32_t center, std::int32_t target) {
  for (const SpkSegment& s : spk.segments)
    if (s.center == center && s.target == target) return &s;
  return nullptr;
}

TEST(De405Excerpt, AgreesWithTheFullKernel) {
  auto spk = open_excerpt();
  ASSERT_TRUE(spk) << error_text(spk.error());
  EXPECT_EQ(spk->segments.size(), 14u);
  for (const ReferenceState& r : kDe405) {
    const SpkSegment* segment = segment_for(*spk, r.center, r.target);
    ASSERT_NE(segment, nullptr) << r.target;
    auto state = evaluate_segment(*spk, *segment, r.whole, r.fraction);
    ASSERT_TRUE(state) << error_text(state.error());
    for (int i = 0; i < 3; ++i) {
      // 2e-6 km: a few units in the last place of a 5e9 km sum (largest seen: 9.5e-7).
      EXPECT_NEAR((*state)[i], r.state[i], 2e-6) << r.target << " at " << r.whole;
      EXPECT_NEAR((*state)[3 + i], r.state[3 + i], 1e-12) << r.target << " at " << r.whole;
    }
  }
}

TEST(De405Excerpt, SpanEndsAndNames) {
  auto spk = open_excerpt();
  ASSERT_TRUE(spk);
  const SpkSegment* moon = segment_for(*spk, 3, 301);
  ASSERT_NE(moon, nullptr);
  EXPECT_EQ(moon->name, "DE-0405LE-0405");
  EXPECT_EQ(moon->rsize, 41u);           // 13 coefficients per component
  EXPECT_EQ(moon->intlen, 4 * 86400.0);
  // 1999-12-24 to 2031-01-30 TDB.
  EXPECT_EQ(moon->start_et, (2451536.5 - 2451545.0) * 86400);
  EXPECT_EQ(moon->end_et, (2462896.5 - 2451545.0) * 86400);
  EXPECT_TRUE(evaluate_segment(*spk, *moon, 2462896.5, 0.0));
  auto before = evaluate_segment(*spk, *moon, 2451536.5, -1.0 / 86400);
  ASSERT_FALSE(before);
  EXPECT_EQ(error_text(before.error()), "no SPK segment for 3 -> 301 covers ET -734401.0 s");
}

TEST(De405Excerpt, ManyThreadsOnOneKernelAgreeWithOne) {
  auto spk = open_excerpt();
  ASSERT_TRUE(spk);
  constexpr int kSteps = 3000;
  const auto instant = [](int i) { return 2451540.0 + i * 3.77; };
  std::vector<std::array<double, 6>> expected(kSteps);
  for (int i = 0; i < kSteps; ++i) {
    auto s = evaluate_segment(*spk, spk->segments[i % 14], instant(i), 0.375);
    ASSERT_TRUE(s);
    expected[i] = *s;
  }
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int rep = 0; rep < 4; ++rep)
        for (int i = (t * 97) % kSteps, n = 0; n < kSteps; ++n, i = (i + 7) % kSteps) {
          auto s = evaluate_segment(*spk, spk->segments[i % 14], instant(i), 0.375);
          if (!s || *s != expected[i]) ++mismatches[t];
        }
    });
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace pv
