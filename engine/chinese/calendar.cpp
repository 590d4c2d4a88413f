#include "engine/chinese/calendar.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/saturating.hpp"
#include "engine/chinese/lunar_dates.hpp"
#include "engine/chinese/solvers.hpp"

namespace pv {
namespace {

// Term names by longitude / 15.
constexpr std::array<std::string_view, 24> kTermNames = {
    "chunfen", "qingming", "guyu",     "lixia",  "xiaoman",     "mangzhong",
    "xiazhi",  "xiaoshu",  "dashu",    "liqiu",  "chushu",      "bailu",
    "qiufen",  "hanlu",    "shuangjiang", "lidong", "xiaoxue",  "daxue",
    "dongzhi", "xiaohan",  "dahan",    "lichun", "yushui",      "jingzhe"};

constexpr double kTropicalYear = 365.24219;
constexpr double kSynodicMonth = 29.530589;
constexpr double kLichun = 315.0;
constexpr double kWinterSolstice = 270.0;
// The China day of a UT Julian day: UTC+8 from 1929-01-01 00:00 (UTC+8),
// Beijing local mean time (UTC+7:45:40) before.
constexpr double kStandardTimeFrom = 2425612.1666666665;
constexpr double kStandardOffset = 0.3333333333333333;
constexpr double kLocalMeanOffset = 0.32337962962962963;
// Bounds on what the solvers may give before the calendar is taken as
// unreliable: a term list runs at most from one lichun past the next to a
// sectional term, a lunar year has 12 or 13 month starts.
constexpr std::size_t kMaxTerms = 26;
constexpr std::size_t kMaxMonthStarts = 14;
constexpr int kMaxFollowingYears = 2;
// The major terms after the winter solstice, in order, and the step between.
constexpr std::array<double, 11> kMajorTerms = {300, 330, 0,   30,  60, 90,
                                                120, 150, 180, 210, 240};
constexpr double kMajorTermStep = 30.44;

// Why a calendar stops: no error means it is absent (a date beyond the
// kernels, or a bound breached), an error fails the chart.
struct Stop {
  std::optional<EngineErrorKind> error;
};
template <class T>
using Step = std::expected<T, Stop>;

std::unexpected<Stop> absent() { return std::unexpected(Stop{}); }

// Dates beyond the kernels: none covers the day, or a segment ends inside
// the span a kernel claims (the light-time or TDB offset near its ends).
std::unexpected<Stop> stop_of(EngineErrorKind error) {
  if (std::holds_alternative<OutOfRange>(error)) return absent();
  if (const auto* spk = std::get_if<SpkError>(&error))
    if (std::holds_alternative<SpkNoCoverage>(*spk)) return absent();
  return std::unexpected(Stop{std::move(error)});
}

template <class T>
Step<T> step_of(Result<T> r) {
  if (!r) return stop_of(std::move(r.error()));
  return std::move(*r);
}


// The written instant of a term: the UT Julian day rounded to the whole
// second (halves away from zero, NaN as 0), saturating in 64 bits.
Moment term_moment(double t) {
  return saturating_mul(saturating_integer(std::round((t - 2440587.5) * 86400.0)), 1'000'000);
}

CivilDateTime civil_of_day(std::int64_t day_number) {
  return civil_from_moment(
      saturating_mul(saturating_sub(day_number, kUnixEpochDayNumber), kMicrosPerDay));
}

std::string date_text(std::int64_t day_number) {
  const CivilDateTime c = civil_of_day(day_number);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", c.year, c.month, c.day);
  return buf;
}

Step<std::vector<SolarTerm>> solar_terms(const KernelSet& kernels, Moment moment, double jd) {
  // The list starts and stops on the written instants, so that a reader of
  // the calendar finds the moment inside it. A lichun written at or before
  // the moment may fall up to half a second after it, so the search looks
  // one second on; a lichun that rounds to just after the moment gives way
  // to the one a year before.
  auto t = step_of(solar_longitude_before(kernels, kLichun, jd + 1.0 / 86400.0));
  if (!t) return std::unexpected(t.error());
  if (term_moment(*t) > moment) {
    t = step_of(solve_solar_longitude(kernels, kLichun, *t - kTropicalYear));
    if (!t) return std::unexpected(t.error());
  }
  std::vector<SolarTerm> terms;
  terms.reserve(kMaxTerms);
  unsigned h = 315;
  for (;;) {
    const bool jie = h % 30 == 15;
    const Moment at = term_moment(*t);
    terms.push_back(SolarTerm{std::string(kTermNames[h / 15]), static_cast<std::uint16_t>(h), jie,
                              format_iso8601(at)});
    if (jie && at > moment) return terms;
    if (terms.size() == kMaxTerms) return absent();
    h = (h + 15) % 360;
    t = step_of(solve_solar_longitude(kernels, h, *t + 15.2));
    if (!t) return std::unexpected(t.error());
  }
}

struct MonthSpan {
  std::int64_t start;  // day numbers; the end is the next month's start
  std::int64_t end;
  std::int32_t year;
  std::uint8_t month;
  bool leap;
};

struct LunarYearMonths {
  std::vector<MonthSpan> spans;
  std::int64_t end;           // the day the next year's month 11 begins
  double next_solstice;       // UT Julian day
};

// The new moon that opens the month holding the solstice s: one on the
// solstice's own China day counts.
Step<double> month_of_solstice(const KernelSet& kernels, double s) {
  auto n = step_of(new_moon_before(kernels, s + 1.0));
  if (!n || china_day_number(*n) <= china_day_number(s)) return n;
  return step_of(new_moon_before(kernels, *n - 1.0));
}

// The months from the one holding the winter solstice s0 up to the one
// holding the next, numbered from month 11, with a leap month in a year of
// thirteen: the first month without a major term.
Step<LunarYearMonths> lunar_year_months(const KernelSet& kernels, double s0) {
  const auto s1 = step_of(solve_solar_longitude(kernels, kWinterSolstice, s0 + kTropicalYear));
  if (!s1) return std::unexpected(s1.error());
  const auto next_month = month_of_solstice(kernels, *s1);
  if (!next_month) return std::unexpected(next_month.error());
  const std::int64_t end = china_day_number(*next_month);
  auto n = month_of_solstice(kernels, s0);
  if (!n) return std::unexpected(n.error());

  std::vector<std::int64_t> starts{china_day_number(*n)};
  starts.reserve(kMaxMonthStarts);
  for (;;) {
    n = step_of(solve_new_moon(kernels, *n + kSynodicMonth));
    if (!n) return std::unexpected(n.error());
    const std::int64_t d = china_day_number(*n);
    if (d >= end) break;
    if (d <= starts.back() || starts.size() == kMaxMonthStarts) return absent();
    starts.push_back(d);
  }

  std::array<std::int64_t, 12> major{china_day_number(s0)};
  double x = s0;
  for (std::size_t i = 0; i < kMajorTerms.size(); ++i) {
    const auto next = step_of(solve_solar_longitude(kernels, kMajorTerms[i], x + kMajorTermStep));
    if (!next) return std::unexpected(next.error());
    x = *next;
    major[i + 1] = china_day_number(x);
  }

  const std::int32_t first_year = civil_of_day(starts.front()).year;
  LunarYearMonths result{{}, end, *s1};
  result.spans.reserve(starts.size());
  bool leap_possible = starts.size() == 13;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    MonthSpan span{starts[i], i + 1 < starts.size() ? starts[i + 1] : end, first_year, 11, false};
    if (i > 0) {
      const MonthSpan& previous = result.spans.back();
      bool has_major_term = false;
      for (std::int64_t d : major) has_major_term |= span.start <= d && d < span.end;
      if (leap_possible && !has_major_term) {
        span.year = previous.year;
        span.month = previous.month;
        span.leap = true;
        leap_possible = false;
      } else {
        span.year = previous.month == 12 ? first_year + 1 : previous.year;
        span.month = static_cast<std::uint8_t>(previous.month % 12 + 1);
      }
    }
    result.spans.push_back(span);
  }
  return result;
}

std::vector<LunarMonth> lunar_months_near(const std::vector<MonthSpan>& spans, std::int64_t day) {
  std::vector<LunarMonth> months;
  for (const MonthSpan& s : spans)
    if (day - 3 < s.end && day + 3 >= s.start)
      months.push_back(LunarMonth{s.year, s.month, s.leap, date_text(s.start),
                                  static_cast<std::uint8_t>(s.end - s.start)});
  return months;
}

Step<ChineseCalendar> calendar_of(const KernelSet& kernels, Moment moment) {
  const double jd = moment_to_julian_day(moment);
  auto terms = solar_terms(kernels, moment, jd);
  if (!terms) return std::unexpected(terms.error());

  const std::int64_t day = china_day_number(jd);
  const auto s0 = step_of(solar_longitude_before(kernels, kWinterSolstice, jd));
  if (!s0) return std::unexpected(s0.error());
  auto year = lunar_year_months(kernels, *s0);
  if (!year) return std::unexpected(year.error());
  std::vector<MonthSpan> spans = std::move(year->spans);
  if (day - 3 < spans.front().start) {
    const auto p = step_of(solve_solar_longitude(kernels, kWinterSolstice, *s0 - kTropicalYear));
    if (!p) return std::unexpected(p.error());
    auto before = lunar_year_months(kernels, *p);
    if (!before) return std::unexpected(before.error());
    before->spans.insert(before->spans.end(), spans.begin(), spans.end());
    spans = std::move(before->spans);
  }
  std::int64_t end = year->end;
  double next_solstice = year->next_solstice;
  for (int following = 0; end <= day + 3; ++following) {
    if (following == kMaxFollowingYears) return absent();
    auto more = lunar_year_months(kernels, next_solstice);
    if (!more) return std::unexpected(more.error());
    spans.insert(spans.end(), more->spans.begin(), more->spans.end());
    end = more->end;
    next_solstice = more->next_solstice;
  }

  const auto equation = step_of(equation_of_time_minutes(kernels, jd));
  if (!equation) return std::unexpected(equation.error());
  return ChineseCalendar{*equation, std::move(*terms), lunar_months_near(spans, day)};
}

}  // namespace

std::int64_t china_day_number(double jd) {
  const double offset = jd >= kStandardTimeFrom ? kStandardOffset : kLocalMeanOffset;
  return saturating_integer(std::floor(jd + 0.5 + offset));
}

Result<std::optional<ChineseCalendar>> compute_chinese_calendar(const KernelSet& kernels,
                                                                Moment moment) {
  auto calendar = calendar_of(kernels, moment);
  if (calendar) return std::optional<ChineseCalendar>(std::move(*calendar));
  if (calendar.error().error) return std::unexpected(std::move(*calendar.error().error));
  return std::optional<ChineseCalendar>{};
}

}  // namespace pv
