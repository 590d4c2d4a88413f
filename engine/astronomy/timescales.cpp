#include "engine/astronomy/timescales.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pv::data {
extern const unsigned char time_data[];
extern const std::size_t time_data_size;
}  // namespace pv::data

namespace pv {
namespace {

// Layout of the time data block (little-endian).
constexpr std::size_t kLeapRowsOffset = 8;
constexpr std::size_t kLeapRowCount = 26;
constexpr std::size_t kLeapRowSize = 12;
constexpr std::size_t kDailyOffset = 320;
constexpr std::size_t kSegmentCountOffset = 79'300;
constexpr std::size_t kSegmentsOffset = 79'304;
constexpr std::size_t kSegmentSize = 48;

std::uint64_t read_le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::uint32_t read_u32(const unsigned char* p) { return static_cast<std::uint32_t>(read_le(p, 4)); }
std::int32_t read_i32(const unsigned char* p) { return static_cast<std::int32_t>(read_u32(p)); }
double read_f64(const unsigned char* p) { return std::bit_cast<double>(read_le(p, 8)); }

DeltaTTables decode_time_data(const unsigned char* block, std::size_t size) {
  struct LeapRow {
    std::uint32_t day;
    double tt_jd;  // TT Julian day of 1973-01-02 00:00 UTC under this TAI - UTC
  };
  LeapRow leaps[kLeapRowCount];
  for (std::size_t i = 0; i < kLeapRowCount; ++i) {
    const unsigned char* row = block + kLeapRowsOffset + i * kLeapRowSize;
    leaps[i] = {read_u32(row), read_f64(row + 4)};
  }

  DeltaTTables tables;
  tables.daily_tt_jd.resize(kDailyDeltaTCount);
  tables.daily_delta_t.resize(kDailyDeltaTCount);
  std::size_t leap = 0;
  for (std::size_t j = 0; j < kDailyDeltaTCount; ++j) {
    while (leap + 1 < kLeapRowCount && leaps[leap + 1].day <= j) ++leap;
    tables.daily_tt_jd[j] = static_cast<double>(j) + leaps[leap].tt_jd;
    tables.daily_delta_t[j] = read_i32(block + kDailyOffset + 4 * j) / 1e7;
  }

  // The row count is read from the block; never read past its end.
  const std::size_t room = (size - kSegmentsOffset) / kSegmentSize;
  const std::size_t count = std::min<std::size_t>(read_u32(block + kSegmentCountOffset), room);
  tables.segments.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* row = block + kSegmentsOffset + i * kSegmentSize;
    tables.segments[i] = {read_f64(row),      read_f64(row + 8),  read_f64(row + 16),
                          read_f64(row + 24), read_f64(row + 32), read_f64(row + 40)};
  }
  return tables;
}

double spline_delta_t(const std::vector<DeltaTSegment>& segments, double jd) {
  const double year = (jd - 1721045.0) / 365.25;  // JD 2451545.0 is the year 2000.0
  const DeltaTSegment* row = &segments.front();
  if (year >= segments.back().year_from) {
    row = &segments.back();
  } else if (year > segments.front().year_from) {
    // The last row whose year_from <= year.
    const auto after = std::upper_bound(
        segments.begin(), segments.end(), year,
        [](double y, const DeltaTSegment& s) { return y < s.year_from; });
    row = &*(after - 1);
  }
  // Beyond the end rows t leaves [0, 1]: the end rows are extrapolated.
  const double t = (year - row->year_from) / (row->year_to - row->year_from);
  return ((row->a3 * t + row->a2) * t + row->a1) * t + row->a0;
}

}  // namespace

const DeltaTTables& load_time_tables() {
  // A function-local static: exactly one thread decodes, the others wait.
  // Never freed: a thread still computing while the process exits (a daemon
  // thread of the interpreter) may read the tables after static destruction.
  static const DeltaTTables& tables =
      *new DeltaTTables(decode_time_data(data::time_data, data::time_data_size));
  return tables;
}

double delta_t(double jd) {
  if (!std::isfinite(jd)) return std::numeric_limits<double>::quiet_NaN();
  const DeltaTTables& tables = load_time_tables();
  const std::vector<double>& days = tables.daily_tt_jd;
  if (days.front() <= jd && jd <= days.back()) {
    if (jd == days.back()) return tables.daily_delta_t.back();
    const std::size_t e = static_cast<std::size_t>(
        std::upper_bound(days.begin(), days.end(), jd) - days.begin());
    const double x0 = days[e - 1];
    const double y0 = tables.daily_delta_t[e - 1];
    const double y1 = tables.daily_delta_t[e];
    return y0 + (y1 - y0) * (jd - x0) / (days[e] - x0);
  }
  return spline_delta_t(tables.segments, jd);
}

bool delta_t_knot_between(double jd0, double jd1) {
  // The span in the spline's years, widened by a microsecond of a day either
  // side: far above the rounding of (jd - 1721045) / 365.25 where the spline
  // changes rows.
  constexpr double kSlack = 1e-6;
  const double from = (jd0 - kSlack - 1721045.0) / 365.25;
  const double to = (jd1 + kSlack - 1721045.0) / 365.25;
  const std::vector<DeltaTSegment>& rows = load_time_tables().segments;
  const auto first = std::lower_bound(
      rows.begin(), rows.end(), from,
      [](const DeltaTSegment& s, double year) { return s.year_from < year; });
  return first != rows.end() && first->year_from <= to;
}

double tdb_minus_tt(double t) {
  return 0.001657 * std::sin(628.3076 * t + 6.2401) +
         0.000022 * std::sin(575.3385 * t + 4.2970) +
         0.000014 * std::sin(1256.6152 * t + 6.1969) +
         0.000005 * std::sin(606.9777 * t + 4.0212) +
         0.000005 * std::sin(52.9691 * t + 0.4444) +
         0.000002 * std::sin(21.3299 * t + 5.5431) +
         0.000010 * t * std::sin(628.3076 * t + 4.2490);
}

TimeScales time_from_ut(double jd) {
  // Delta-T is taken at the UT date, then once more at the TT date it gives.
  const double tt_fraction = delta_t(jd + delta_t(jd) / 86400.0) / 86400.0;
  const double t = (jd - 2451545.0 + tt_fraction) / 36525.0;
  return {jd, tt_fraction, tt_fraction + tdb_minus_tt(t) / 86400.0, 0.0};
}

TimeScales time_from_tt(double whole, double fraction) {
  const double t = (whole - 2451545.0 + fraction) / 36525.0;
  return {whole, fraction, fraction + tdb_minus_tt(t) / 86400.0,
          fraction - delta_t(whole + fraction) / 86400.0};
}

TimeScales ephemeris_time_from_tt(double whole, double fraction) {
  const double t = (whole - 2451545.0 + fraction) / 36525.0;
  return {whole, fraction, fraction + tdb_minus_tt(t) / 86400.0,
          std::numeric_limits<double>::quiet_NaN()};
}

}  // namespace pv
