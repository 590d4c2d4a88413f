/*
 * Works out annual profections and firdaria periods for a window of time given relative to a birth
 * moment. compute_time_lords puts the window's ends in order, clamps them to no earlier than birth
 * and turns them into years since birth. It then lists one profection year for each whole age in
 * the window, and walks the firdaria table chosen by sect, cyclically, from the start of the
 * 75-year cycle that contains the window start, keeping the periods that overlap the window. Every
 * boundary is a year count turned into a moment by after_years and formatted as ISO 8601.
 */
#include "engine/chart/time_lords.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/base/angles.hpp"
#include "engine/base/json.hpp"
#include "engine/base/saturating.hpp"
#include "engine/chart/dignities.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

struct FirdariaRow {
  std::string_view lord;
  double years;
};

// Each table sums to 75 years; the nodes close both.
constexpr std::array<FirdariaRow, 9> diurnal_firdaria{{
    {"Sun", 10}, {"Venus", 8}, {"Mercury", 13}, {"Moon", 9}, {"Saturn", 11},
    {"Jupiter", 12}, {"Mars", 7}, {"North Node", 3}, {"South Node", 2},
}};
constexpr std::array<FirdariaRow, 9> nocturnal_firdaria{{
    {"Moon", 9}, {"Saturn", 11}, {"Jupiter", 12}, {"Mars", 7}, {"Sun", 10},
    {"Venus", 8}, {"Mercury", 13}, {"North Node", 3}, {"South Node", 2},
}};
constexpr double kFirdariaCycleYears = 75.0;

// The moment `years` after birth: whole days as whole microseconds plus the
// fractional day rounded to the microsecond (ties to even). Held at the ends
// of the moment range instead of wrapping. The sum is formed in 128 bits:
// the offset alone can leave the signed range while birth + offset does not
// (a birth before 1970 and a date near the end of the range).
Moment after_years(Moment birth, double years) {
  const double days = years * kTimeLordYearDays;
  const double whole = std::trunc(days);
  // The part of a day left after truncation, in microseconds: half a day gives 43,200,000,000.
  const std::int64_t fraction = saturating_integer(
      std::nearbyint((days - whole) * static_cast<double>(kMicrosPerDay)));
  const __int128 out = static_cast<__int128>(birth) +
                       static_cast<__int128>(saturating_integer(whole)) * kMicrosPerDay +
                       fraction;
  return static_cast<Moment>(std::clamp<__int128>(out, kInt64Min, kInt64Max));
}

// Years from birth to a moment no earlier than birth.
double years_since(Moment birth, Moment later) {
  // The difference of two moments can exceed the signed range; as unsigned
  // it is exact.
  const auto micros = static_cast<std::uint64_t>(later) - static_cast<std::uint64_t>(birth);
  // Microseconds to seconds to days to time-lord years.
  return static_cast<double>(micros) / 1'000'000.0 / 86'400.0 / kTimeLordYearDays;
}

std::uint32_t age_of(double years) {
  // Negative, zero and NaN years all give age 0.
  if (!(years > 0.0)) return 0;
  // Ages beyond the 32-bit range are held at its maximum.
  if (years >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(years);
}

std::size_t chaldean_position(std::string_view planet) {
  for (std::size_t i = 0; i < chaldean_order.size(); ++i)
    if (chaldean_order[i] == planet) return i;
  // A name outside the Chaldean order, such as a node, gives the size of the order as a "not
  // found" value.
  return chaldean_order.size();
}

}  // namespace

ProfectionYear profection_year(Moment birth, unsigned ascendant_sign, std::uint32_t age) {
  // Taking age % 12 first keeps the sum small. For example, Ascendant sign 10 at age 5 gives (10 +
  // 5) % 12 = 3, and a house number of 5 % 12 + 1 = 6.
  const ZodiacSign& sign = zodiac_signs[(ascendant_sign + age % 12u) % 12u];
  const double a = static_cast<double>(age);
  return ProfectionYear{age,
                        format_iso8601(after_years(birth, a)),
                        format_iso8601(after_years(birth, a + 1.0)),
                        sign.name,
                        *domicile_ruler(sign.name),
                        static_cast<std::uint8_t>(age % 12u + 1u)};
}

std::vector<FirdariaSubPeriod> firdaria_sub_periods(Moment birth, std::string_view lord,
                                                    double start, double length) {
  std::vector<FirdariaSubPeriod> subs;
  const std::size_t own = chaldean_position(lord);
  if (own == chaldean_order.size()) return subs;  // the nodes
  subs.reserve(chaldean_order.size());
  for (std::size_t k = 0; k < chaldean_order.size(); ++k) {
    // Sub-periods are equal shares of length / 7, starting with the lord itself and following the
    // Chaldean order. A 10-year Sun period gives sub-periods of about 1.43 years.
    const double from = start + static_cast<double>(k) * length / 7.0;
    const double to = start + static_cast<double>(k + 1) * length / 7.0;
    subs.push_back({chaldean_order[(own + k) % chaldean_order.size()],
                    format_iso8601(after_years(birth, from)),
                    format_iso8601(after_years(birth, to))});
  }
  return subs;
}

TimeLords compute_time_lords(Moment birth, double sun_longitude, double ascendant_longitude,
                             Moment start, Moment end) {
  TimeLords result;
  result.diurnal = is_diurnal_chart(sun_longitude, ascendant_longitude);
  const unsigned ascendant_sign = sign_index_of_longitude(ascendant_longitude);

  // The window may be given in either order.
  const Moment lo = std::min(start, end);
  const Moment hi = std::max(start, end);
  // Window parts before birth are clamped to birth, because years_since needs a moment no earlier
  // than birth.
  const double t = years_since(birth, std::max(lo, birth));
  const double v = years_since(birth, std::max(hi, birth));

  // For example, t = 29.6 gives a first age of 29. Since t <= v, first_age never exceeds last_age.
  const std::uint32_t first_age = age_of(std::floor(t));
  const std::uint32_t last_age = age_of(std::floor(v));
  result.profections.reserve(last_age - first_age + 1u);
  // Ending with a break at last_age, rather than a `<=` test, also stops when last_age is the
  // largest uint32 value.
  for (std::uint32_t age = first_age;; ++age) {
    result.profections.push_back(profection_year(birth, ascendant_sign, age));
    if (age == last_age) break;
  }

  const auto& table = result.diurnal ? diurnal_firdaria : nocturnal_firdaria;
  // For example, t = 80 starts the walk at 75, the beginning of the second cycle.
  double period_start = std::floor(t / kFirdariaCycleYears) * kFirdariaCycleYears;
  // The index wraps, so the walk continues into the next cycle when the window is longer than what
  // is left of the current one.
  for (std::size_t i = 0;; i = (i + 1) % table.size()) {
    const FirdariaRow& row = table[i];
    const double period_end = period_start + row.years;
    // Diurnal example, t = 12 and v = 20: Sun 0–10 is skipped because it ends before t, Venus
    // 10–18 and Mercury 18–31 are kept, and Moon, starting at 31, ends the loop.
    if (period_start > v) break;
    if (t < period_end) {
      result.firdaria.push_back({row.lord, format_iso8601(after_years(birth, period_start)),
                                 format_iso8601(after_years(birth, period_end)),
                                 firdaria_sub_periods(birth, row.lord, period_start, row.years)});
    }
    period_start = period_end;
  }
  return result;
}

void write_json(JsonWriter& w, const ProfectionYear& p) {
  w.begin_object();
  // The age and house are widened to unsigned before they are written.
  w.field("age", static_cast<unsigned>(p.age));
  w.field("start", p.start);
  w.field("end", p.end);
  w.field("sign", p.sign);
  w.field("lord", p.lord);
  w.field("house", static_cast<unsigned>(p.house));
  w.end_object();
}

void write_json(JsonWriter& w, const FirdariaSubPeriod& s) {
  w.begin_object();
  w.field("lord", s.lord);
  w.field("start", s.start);
  w.field("end", s.end);
  w.end_object();
}

void write_json(JsonWriter& w, const FirdariaPeriod& f) {
  w.begin_object();
  w.field("lord", f.lord);
  w.field("start", f.start);
  w.field("end", f.end);
  w.list_field("sub_periods", f.sub_periods);
  w.end_object();
}

void time_lords_result_to_json(JsonWriter& w, const TimeLords& result) {
  w.begin_object();
  w.field("diurnal", result.diurnal);
  w.list_field("profections", result.profections);
  w.list_field("firdaria", result.firdaria);
  w.end_object();
}

}  // namespace pv
