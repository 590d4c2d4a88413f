// One instant on the time scales the astronomy needs (TT, TDB, UT1), and
// Delta-T = TT - UT1 from the built-in time data: a daily table for
// 1973-01-02 to 2027-01-23 and a long-term cubic spline outside it.
#pragma once

#include <cstddef>
#include <vector>

namespace pv {

// One instant as a base Julian day plus offsets, in days, that give its TT,
// TDB and UT1 Julian days. Keeping the large base apart from the small
// offsets preserves their precision.
struct TimeScales {
  double jd_whole;
  double tt_fraction;   // TT  = jd_whole + tt_fraction
  double tdb_fraction;  // TDB = jd_whole + tdb_fraction
  double ut1_fraction;  // UT1 = jd_whole + ut1_fraction
};

// One row of the long-term Delta-T spline: with t = (y - year_from) /
// (year_to - year_from), Delta-T = ((a3 t + a2) t + a1) t + a0 seconds.
struct DeltaTSegment {
  double year_from;
  double year_to;
  double a3;
  double a2;
  double a1;
  double a0;
};

inline constexpr std::size_t kDailyDeltaTCount = 19'745;

// The decoded time data.
struct DeltaTTables {
  std::vector<double> daily_tt_jd;    // TT Julian day of 00:00 UTC, 1973-01-02 onwards
  std::vector<double> daily_delta_t;  // TT - UT1 in seconds at those instants
  std::vector<DeltaTSegment> segments;
};

// The tables decoded from the built-in time data, on the first call only
// (under one-time initialisation); later calls return the same tables.
const DeltaTTables& load_time_tables();

// TT - UT1 in seconds at Julian day `jd` (meant as TT). NaN for a
// non-finite day.
double delta_t(double jd);

// Whether a knot of the long-term spline, where Delta-T may step (its pieces
// meet only to their rounded coefficients, within about 1 ms), lies within
// [jd0, jd1] (TT Julian days), allowing for the rounding of the year.
bool delta_t_knot_between(double jd0, double jd1);

// TDB - TT in seconds, T in Julian centuries of TT from J2000.
double tdb_minus_tt(double t);

// The instant of a UT Julian day; the UTC date is taken as UT1.
TimeScales time_from_ut(double jd);

// The instant of a TT Julian day given as whole + fraction.
TimeScales time_from_tt(double whole, double fraction);

// The same instant for an ephemeris lookup: TT and TDB exactly as
// time_from_tt gives them, UT1 left unset (NaN) and Delta-T not computed.
TimeScales ephemeris_time_from_tt(double whole, double fraction);

}  // namespace pv
