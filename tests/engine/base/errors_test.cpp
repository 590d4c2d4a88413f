/*
 * Checks the message texts of each engine and SPK error kind, and the pyfloat number helpers
 * format_fixed, round_to_decimals and append_shortest. Numbers in the messages carry one decimal
 * and match format_fixed's rounding: 2451545.04 prints as 2451545.0, and the exact tie 2450000.25
 * prints as 2450000.2. An OutOfRange without a coverage pair switches to the no-ephemeris text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/error.hpp"
#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

TEST(EngineError, Texts) {
  EXPECT_EQ(engine_error_message(OutOfRange{2451545.04, std::pair{2400000.0, 2450000.25}}),
            "JD 2451545.0 is outside the loaded ephemeris coverage (JD 2400000.0 to 2450000.2)");
  EXPECT_EQ(engine_error_message(OutOfRange{2451545.0, std::nullopt}),
            "JD 2451545.0 cannot be computed: no ephemeris loaded");
  EXPECT_EQ(engine_error_message(InvalidInput{"the chart has no planets"}),
            "invalid input: the chart has no planets");
  EXPECT_EQ(engine_error_message(SpkError{SpkMalformed{"not a DAF/SPK file"}}),
            "malformed SPK file: not a DAF/SPK file");
  // ET -0.25 is an exact binary tie, so it prints as -0.2.
  EXPECT_EQ(engine_error_message(SpkError{SpkNoCoverage{3, 399, -0.25}}),
            "no SPK segment for 3 -> 399 covers ET -0.2 s");
  EXPECT_EQ(spk_error_message(SpkIo{"unexpected end of file"}), "SPK I/O error: unexpected end of file");
  EXPECT_EQ(spk_error_message(SpkUnsupportedSegmentType{21}), "unsupported SPK segment type 21");
  EXPECT_EQ(spk_error_message(SpkNoSegment{0, 599}), "kernel has no segment for 0 -> 599");
}

TEST(FormatFixed, RoundsTheExactBinaryValueTiesToEven) {
  // 2450000.25 and .75 are exact ties, so they go to the even digit: down to 2, up to 8.
  EXPECT_EQ(format_fixed(2450000.25, 1), "2450000.2");
  EXPECT_EQ(format_fixed(2450000.75, 1), "2450000.8");
  EXPECT_EQ(format_fixed(0.05, 1), "0.1");  // 0.05 lies just above the tie
  EXPECT_EQ(format_fixed(-0.04, 1), "-0.0");
}

TEST(RoundToDecimals, CorrectDecimalRounding) {
  EXPECT_EQ(round_to_decimals(1.23456, 2), 1.23);
  // 2.675 is stored just below the tie and goes down. 0.125 and 0.375 are exact ties and go to
  // even: 0.12 and 0.38.
  EXPECT_EQ(round_to_decimals(2.675, 2), 2.67);
  EXPECT_EQ(round_to_decimals(0.125, 2), 0.12);
  EXPECT_EQ(round_to_decimals(0.375, 2), 0.38);
  // A negative value that rounds to zero keeps its minus sign.
  const double negative_zero = round_to_decimals(-0.0004, 3);
  EXPECT_EQ(negative_zero, 0.0);
  EXPECT_TRUE(std::signbit(negative_zero));
  EXPECT_TRUE(std::isnan(round_to_decimals(NAN, 2)));
  EXPECT_EQ(round_to_decimals(INFINITY, 2), INFINITY);
}

// Shortest round-trip digits. Integral values keep ".0". An exponent is used below 1e-5 and from
// 1e16 up, written without zero padding.
TEST(AppendShortest, FormsOfTheJsonWriter) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},          {-0.0, "-0.0"},         {1.0, "1.0"},
      {0.1, "0.1"},          {-2.5, "-2.5"},         {123456.789, "123456.789"},
      {1e-5, "0.00001"},     {9.99e-6, "9.99e-6"},   {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},    {1e16, "1e+16"},        {9999999999999998.0, "9999999999999998.0"},
      {1e22, "1e+22"},       {2.5e300, "2.5e+300"},  {5e-324, "5e-324"},
      {0.30000000000000004, "0.30000000000000004"}, {100.0, "100.0"}};
  for (const auto& [x, text] : cases) {
    std::string out;
    append_shortest(out, x);
    EXPECT_EQ(out, text);
  }
}

}  // namespace
}  // namespace pv
