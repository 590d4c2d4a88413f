#include "engine/astronomy/timescales.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace pv {
namespace {

// Values checked against the published time data (IERS Bulletin A, finals2000A,
// as tabulated day by day in the data's deltat_daily.csv) and the spline rows.
struct DailyCase {
  const char* date;
  std::size_t index;  // days since 1973-01-02
  double delta_t;     // TT - UT1, seconds
};

constexpr DailyCase kDailyCases[] = {
    {"1973-01-02", 0, 43.3755822},
    {"1974-01-01", 364, 44.4840562},
    {"2000-05-20", 10000, 63.9607154},
    {"2024-01-03", 18628, 69.1758781},
    {"2027-01-23", 19744, 69.0903049},
};

TEST(DeltaT, DailyTableAtItsOwnInstants) {
  const DeltaTTables& tables = load_time_tables();
  ASSERT_EQ(tables.daily_tt_jd.size(), kDailyDeltaTCount);
  for (const DailyCase& c : kDailyCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(tables.daily_delta_t[c.index], c.delta_t);
    EXPECT_EQ(delta_t(tables.daily_tt_jd[c.index]), c.delta_t);
  }
}

// The TT Julian day of each table day is its index plus the TT Julian day of
// 1973-01-02 00:00 UTC under the TAI - UTC in force that day, in 64-bit floats.
struct LeapCase {
  std::size_t index;
  double tai_minus_utc;
};

constexpr LeapCase kLeapCases[] = {
    {0, 12}, {363, 12}, {364, 13}, {3102, 20}, {9494, 31}, {9495, 32},
    {16069, 36}, {16070, 37}, {19744, 37},
};

TEST(DeltaT, DailyInstantsFollowTheLeapSeconds) {
  const DeltaTTables& tables = load_time_tables();
  for (const LeapCase& c : kLeapCases) {
    SCOPED_TRACE(c.index);
    const double expected =
        static_cast<double>(c.index) + (2441684.5 + (c.tai_minus_utc + 32.184) / 86400.0);
    EXPECT_EQ(tables.daily_tt_jd[c.index], expected);
  }
}

TEST(DeltaT, SplineRowsDecodedBitForBit) {
  const DeltaTTables& tables = load_time_tables();
  ASSERT_EQ(tables.segments.size(), 47u);
  const DeltaTSegment& first = tables.segments.front();
  EXPECT_EQ(first.year_from, -1620.0);
  EXPECT_EQ(first.a0, 38251.08125);
  const DeltaTSegment& join = tables.segments[45];
  EXPECT_EQ(join.year_from, 2027.0595504469293);
  EXPECT_EQ(join.year_to, 2800.0);
  EXPECT_EQ(join.a3, -518.6745181312681);
  EXPECT_EQ(join.a2, 3235.4181902051223);
  EXPECT_EQ(join.a1, -16.30272697385411);
  EXPECT_EQ(join.a0, 69.0903049);
  EXPECT_EQ(tables.segments[44].a1, 3.4897025899490037);
  EXPECT_EQ(tables.segments.back().year_to, 2900.0);
}

TEST(DeltaT, InterpolatesLinearlyBetweenDays) {
  // 2024-01-03 69.1758781 s, 2024-01-04 69.176299 s (published daily values).
  const DeltaTTables& tables = load_time_tables();
  const double mid = (tables.daily_tt_jd[18628] + tables.daily_tt_jd[18629]) / 2;
  EXPECT_NEAR(delta_t(mid), 69.17608855, 1e-12);
}

// Spline values from the rows themselves: y = (jd - 1721045) / 365.25.
struct SplineCase {
  const char* what;
  double jd;
  double delta_t;
  double tolerance;
};

const SplineCase kSplineCases[] = {
    {"1900.0, row 1900-1905 at t = 0", 2415020.0, -1.977, 1e-12},
    {"-2000, first row extrapolated to t = -3.8", 1721045.0 - 2000 * 365.25, 47229.53125, 1e-8},
    {"3000, last row extrapolated to t = 2", 1721045.0 + 3000 * 365.25, 4167.03125, 1e-9},
    {"1973.0, row 1971-1974 before the daily table", 1721045.0 + 1973 * 365.25,
     ((-0.229 * (2.0 / 3) + 0.364) * (2.0 / 3) + 3.4897025899490037) * (2.0 / 3) + 40.951, 1e-12},
};

TEST(DeltaT, LongTermSpline) {
  for (const SplineCase& c : kSplineCases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(delta_t(c.jd), c.delta_t, c.tolerance);
  }
}

// The spline's pieces meet within 1.01 ms at every knot (their published
// coefficients are rounded), and the daily table starts on the spline's
// value; the Sun's search allows for steps of that size at the knots.
TEST(DeltaT, StepsAtMostAMillisecond) {
  const DeltaTTables& tables = load_time_tables();
  const std::vector<DeltaTSegment>& rows = tables.segments;
  double largest = 0.0;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    const DeltaTSegment& r = rows[i];
    if (r.year_to != rows[i + 1].year_from) continue;  // the daily table lies between
    largest = std::fmax(largest, std::fabs(r.a0 + r.a1 + r.a2 + r.a3 - rows[i + 1].a0));
  }
  EXPECT_LE(largest, 1.01e-3);
  EXPECT_GT(largest, 0.99e-3);
  const double first = tables.daily_tt_jd.front();
  EXPECT_NEAR(delta_t(std::nextafter(first, 0.0)), delta_t(first), 1e-6);
}

// Knots at year_from of each row, 1721045 + 365.25 y: 1965.0 is JD
// 2438761.25, where the spline steps by 1 ms.
TEST(DeltaT, KnotsBetween) {
  EXPECT_TRUE(delta_t_knot_between(2438761.25, 2438761.25));
  EXPECT_TRUE(delta_t_knot_between(2438761.2499999, 2438761.2499999));  // within the slack
  EXPECT_TRUE(delta_t_knot_between(2438700.0, 2438800.0));
  EXPECT_FALSE(delta_t_knot_between(2438761.26, 2438800.0));
  EXPECT_FALSE(delta_t_knot_between(2451545.0, 2451548.0));  // inside the daily table
  const double first = 1721045.0 - 1620.0 * 365.25;
  EXPECT_TRUE(delta_t_knot_between(first - 1.0, first));
  EXPECT_FALSE(delta_t_knot_between(first - 2.0, first - 1.0));
}

TEST(DeltaT, SplineJoinsTheLastDailyValue) {
  const double last = load_time_tables().daily_tt_jd.back();
  EXPECT_NEAR(delta_t(std::nextafter(last, 1e9)), 69.0903049, 1e-6);
}

TEST(DeltaT, NonFiniteDayIsNaN) {
  EXPECT_TRUE(std::isnan(delta_t(std::nan(""))));
  EXPECT_TRUE(std::isnan(delta_t(INFINITY)));
  EXPECT_TRUE(std::isnan(delta_t(-INFINITY)));
}

TEST(DeltaT, ConcurrentFirstUseAgrees) {
  std::vector<double> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = delta_t(2451545.0 + i); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], delta_t(2451545.0 + i));
}

// pyerfa 2.0.1.5 dtdb (the full Fairhead & Bretagnon series) at the geocentre,
// TT Julian day; the seven-term series follows it to a few microseconds.
struct TdbCase {
  double tt_jd;
  double tdb_minus_tt;  // seconds
};

constexpr TdbCase kTdbCases[] = {
    {2451545.0, -9.930719894379447e-05}, {2415020.5, -1.8460232010485015e-05},
    {2440000.5, 0.0010484644587352592},  {2460310.5, -0.00011923612875657483},
    {2488069.5, -8.994766298524835e-05}, {2455197.5, -9.413734890986844e-05},
};

TEST(TdbMinusTt, FollowsTheFullSeries) {
  for (const TdbCase& c : kTdbCases) {
    SCOPED_TRACE(c.tt_jd);
    EXPECT_NEAR(tdb_minus_tt((c.tt_jd - 2451545.0) / 36525.0), c.tdb_minus_tt, 1e-5);
  }
}

TEST(EphemerisTimeFromTt, TtAndTdbOfTimeFromTtWithoutUt1) {
  for (double whole : {2415020.0, 2451545.0, 2460000.0, 2488070.0})
    for (double fraction : {-0.75, -0.003, 0.0, 0.1234567, 0.5}) {
      const TimeScales full = time_from_tt(whole, fraction);
      const TimeScales lookup = ephemeris_time_from_tt(whole, fraction);
      EXPECT_EQ(lookup.jd_whole, full.jd_whole);
      EXPECT_EQ(lookup.tt_fraction, full.tt_fraction);
      EXPECT_EQ(lookup.tdb_fraction, full.tdb_fraction);
      EXPECT_TRUE(std::isnan(lookup.ut1_fraction));
    }
}

TEST(TimeFromUt, J2000) {
  const TimeScales ts = time_from_ut(2451545.0);
  EXPECT_EQ(ts.jd_whole, 2451545.0);
  EXPECT_EQ(ts.ut1_fraction, 0.0);
  // Delta-T interpolated from the published daily values of 2000-01-01 and
  // 2000-01-02 (63.8285221 s, 63.8293987 s), once at the UT date and once at
  // the TT date it gives: 63.82896039639765 s.
  EXPECT_NEAR(ts.tt_fraction * 86400.0, 63.82896039639765, 1e-9);
  EXPECT_LT(std::abs(ts.tdb_fraction - ts.tt_fraction), 0.002 / 86400.0);
  EXPECT_NE(ts.tdb_fraction, ts.tt_fraction);
}

TEST(TimeFromUt, NonFiniteDayGivesNaNOffsets) {
  const TimeScales ts = time_from_ut(std::nan(""));
  EXPECT_TRUE(std::isnan(ts.tt_fraction));
  EXPECT_TRUE(std::isnan(ts.tdb_fraction));
}

TEST(TimeFromTt, J2000) {
  const TimeScales ts = time_from_tt(2451545.0, 0.0);
  EXPECT_EQ(ts.jd_whole, 2451545.0);
  EXPECT_EQ(ts.tt_fraction, 0.0);
  EXPECT_EQ(ts.ut1_fraction, -delta_t(2451545.0) / 86400.0);
  EXPECT_NEAR(ts.ut1_fraction * 86400.0, -63.8289, 1e-3);
  EXPECT_EQ(ts.tdb_fraction, tdb_minus_tt(0.0) / 86400.0);
}

TEST(TimeFromTt, KeepsTheCallersSplit) {
  const TimeScales ts = time_from_tt(2460000.0, 0.25);
  EXPECT_EQ(ts.jd_whole, 2460000.0);
  EXPECT_EQ(ts.tt_fraction, 0.25);
  EXPECT_EQ(ts.ut1_fraction, 0.25 - delta_t(2460000.25) / 86400.0);
}

}  // namespace
}  // namespace pv
