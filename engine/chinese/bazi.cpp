/*
 * Builds a Four Pillars chart from a precomputed Chinese calendar record. compute_bazi checks the
 * options, pairs each solar term with its parsed instant, finds the lichun and sectional terms
 * around the birth, and derives the year, month, day and hour sexagenary cycles from them. The day
 * and hour are reckoned in civil or solar local time, and the zi-hour rule decides the day of a
 * birth from 23:00. Luck pillars are added only when a sex is given, an annual pillar when a year
 * is, and flow pillars for a date read from the built-in jie table, not from the calendar.
 * bazi_chart_to_json writes the fields in a fixed order, with null for each absent one.
 */
#include "engine/chinese/bazi.hpp"

#include <cmath>
#include <cstdio>

#include "engine/base/saturating.hpp"
#include "engine/chinese/jie_table.hpp"

namespace pv {

namespace {

constexpr double kMicrosPerMinute = 60'000'000.0;
// Luck-pillar ages in years become day offsets through this year length.
constexpr double kTropicalYearDays = 365.24219;

// Moment arithmetic on caller values saturates instead of wrapping, so an
// absurd offset pins an instant at the end of the range, never at a
// plausible date.

// Minutes as microseconds, rounded half away from zero; NaN gives 0.
std::int64_t minutes_to_micros(double minutes) {
  // An offset of 480 minutes (UTC+8) gives 28,800,000,000 microseconds.
  return saturating_integer(std::round(minutes * kMicrosPerMinute));
}

// Days as microseconds: whole days exactly, the fraction rounded to the
// nearest microsecond (ties to even).
std::int64_t days_to_micros(double days) {
  // Only the fraction is scaled in floating point, so large whole-day counts stay exact; 3652.5
  // days is 3652 whole days plus half of kMicrosPerDay.
  const double whole = std::trunc(days);
  const std::int64_t fraction =
      saturating_integer(std::nearbyint((days - whole) * static_cast<double>(kMicrosPerDay)));
  return saturating_add(saturating_mul(saturating_integer(whole), kMicrosPerDay), fraction);
}

// C++ division truncates toward zero, so a non-multiple with operands of opposite signs moves down
// one: floor_div(-1, kMicrosPerDay) is -1, not 0, which puts a moment just before the epoch on the
// previous day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The Julian Day Number of the UTC date of a moment.
std::int64_t day_number_of_moment(Moment m) {
  return floor_div(m, kMicrosPerDay) + kUnixEpochDayNumber;
}

// The lunar date of a day among the calendar's months, walked in list order.
Result<std::optional<LunarDate>> lunar_date_in(const std::vector<LunarMonth>& months,
                                               std::int64_t day) {
  // The first month whose half-open range [start, start + days) holds the day wins; an unreadable
  // start date fails, and no match gives nullopt, written as a null lunar_date.
  for (const LunarMonth& month : months) {
    const auto start = day_number_of_date(month.start);
    if (!start) return std::unexpected(start.error());
    if (*start <= day && day < *start + month.days)
      return lunar_date_of(month.year, month.month, month.leap,
                           static_cast<std::uint8_t>(day - *start + 1));
  }
  return std::nullopt;
}

void add_pillar_elements(ElementTally& tally, const Pillar& p) {
  // stem / 2 pairs the ten stems onto the five elements. The visible stem counts 1 and each hidden
  // stem counts its weight.
  tally[p.stem / 2] += 1.0;
  for (std::uint8_t i = 0; i < p.hidden_count; ++i)
    tally[p.hidden_stems[i].stem / 2] += p.hidden_stems[i].weight;
}

ElementTally element_tally(const std::array<const Pillar*, 4>& pillars) {
  ElementTally tally{};
  for (const Pillar* p : pillars) add_pillar_elements(tally, *p);
  // Two decimals, halves away from zero: sums such as 0.9999999999999999
  // come out as 1.0.
  for (double& total : tally) total = std::round(total * 100.0) / 100.0;
  return tally;
}

LuckCycle luck_cycle(bool forward, Moment moment, Moment month_term, Moment next_term,
                     std::uint8_t month_cycle, std::uint8_t day_master, std::uint8_t count) {
  // Forward counts the time to the next sectional term, backward the time since the month's term;
  // a 15-day span gives a start age of 5 years.
  const std::int64_t span =
      forward ? saturating_sub(next_term, moment) : saturating_sub(moment, month_term);
  // Three days of the span count as one year of age.
  const double start_age = static_cast<double>(span) / 1'000'000.0 / 86'400.0 / 3.0;
  LuckCycle luck{forward, start_age, {}};
  luck.pillars.reserve(count);
  // Pillar i starts at start_age + 10(i - 1) years and steps i cycles from the month pillar,
  // wrapped modulo 60: forward from cycle 59, the first pillar is cycle 0.
  for (std::int64_t i = 1; i <= count; ++i) {
    const double age = static_cast<double>((i - 1) * 10) + start_age;
    const std::int64_t cycle = floor_mod(forward ? month_cycle + i : month_cycle - i, 60);
    luck.pillars.push_back(
        {age, saturating_add(moment, days_to_micros(kTropicalYearDays * age)),
         saturating_add(moment, days_to_micros(kTropicalYearDays * (age + 10.0))),
         make_pillar(static_cast<std::uint8_t>(cycle), day_master, false)});
  }
  return luck;
}

Result<BaziFlow> flow_pillars(const std::string& date, double utc_offset_minutes,
                              std::uint8_t day_master) {
  // The date is read at noon UTC for its year and day pillar. The instant for the jie lookup is
  // local noon, found by taking the offset away.
  const auto noon = parse_iso8601(date + "T12:00:00Z");
  if (!noon) return invalid_input("date must be YYYY-MM-DD");
  const std::int32_t date_year = civil_from_moment(*noon).year;
  const Moment instant = saturating_sub(*noon, minutes_to_micros(utc_offset_minutes));
  // The table's last row ends with the daxue month of 2100; a date of 2101
  // would be read in it, with the wrong month and year.
  const auto jie = date_year > jie_last_year ? std::nullopt : jie_month_at(instant);
  if (!jie) return invalid_input("date is outside the years 1900-2100");
  // Xiaohan falls before lichun: its month belongs to the year before.
  const std::int64_t year = jie->index == 0 ? std::int64_t{jie->year} - 1 : jie->year;
  const std::uint8_t year_c = year_cycle(year);
  const int m = (jie->index + 11) % 12;
  const std::uint8_t month_c = cycle_of((2 * (year_c % 10) + 2 + m) % 10, (m + 2) % 12);
  // The day pillar follows the written date whatever the offset, since noon UTC stays on that
  // date.
  const std::uint8_t day_c = day_cycle(day_number_of_moment(*noon));
  return BaziFlow{date, make_pillar(year_c, day_master, false),
                  make_pillar(month_c, day_master, false), make_pillar(day_c, day_master, false),
                  TermRef{std::string(jie_names[jie->index]), jie->boundary}};
}

void write_term(JsonWriter& w, std::string_view name, const TermRef& term) {
  w.key(name);
  w.begin_object();
  w.field("name", term.name);
  w.field("utc", format_iso8601(term.instant));
  w.end_object();
}

// "YYYY-MM-DDTHH:MM:SS" of the calendar fields, without an offset.
void write_local_time(JsonWriter& w, std::string_view name, Moment m) {
  const CivilDateTime c = civil_from_moment(m);
  char buf[48];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u", c.year, c.month,
                              c.day, c.hour, c.minute, c.second);
  w.field(name, std::string_view(buf, static_cast<std::size_t>(n)));
}

void write_pillar_field(JsonWriter& w, std::string_view name, const Pillar& p) {
  w.key(name);
  write_pillar(w, p);
}

}  // namespace

LunarDate lunar_date_of(std::int32_t year, std::uint8_t month, bool leap, std::uint8_t day) {
  const std::uint8_t c = year_cycle(year);
  return LunarDate{year, month, leap, day, stem_names[c % 10], branch_names[c % 12],
                   animal_names[c % 12]};
}

std::string_view zi_hour_name(ZiHour rule) {
  return rule == ZiHour::Split ? "split" : "next_day";
}

std::string_view time_basis_name(TimeBasis basis) {
  return basis == TimeBasis::Solar ? "solar" : "civil";
}

Result<std::vector<std::pair<Moment, const SolarTerm*>>> calendar_terms_with_instants(
    const std::vector<SolarTerm>& terms) {
  std::vector<std::pair<Moment, const SolarTerm*>> paired;
  paired.reserve(terms.size());
  for (const SolarTerm& term : terms) {
    const auto instant = parse_iso8601(term.utc);
    if (!instant) return invalid_input(invalid_utc_message(instant.error()));
    paired.emplace_back(*instant, &term);
  }
  return paired;
}

Result<std::optional<bool>> sex_of_option(const std::optional<std::string>& sex) {
  if (!sex || sex->empty()) return std::optional<bool>{};
  if (*sex == "male") return std::optional<bool>{true};
  if (*sex == "female") return std::optional<bool>{false};
  return invalid_input("sex must be \"male\" or \"female\"");
}

Result<BaziChart> compute_bazi(const ChineseCalendar& calendar, Moment moment, double longitude,
                               double utc_offset_minutes, const BaziOptions& options) {
  ZiHour rule;
  if (options.zi_hour.empty() || options.zi_hour == "next_day") {
    rule = ZiHour::NextDay;
  } else if (options.zi_hour == "split") {
    rule = ZiHour::Split;
  } else {
    return invalid_input("zi_hour must be \"next_day\" or \"split\"");
  }
  const auto sex = sex_of_option(options.sex);
  if (!sex) return std::unexpected(sex.error());
  const std::optional<bool> male = *sex;

  const auto terms = calendar_terms_with_instants(calendar.solar_terms);
  if (!terms) return std::unexpected(terms.error());
  // The two earlier terms are sought from the end of the list, the next one
  // from its start, so a list out of time order is still read by these rules.
  const std::pair<Moment, const SolarTerm*>* lichun = nullptr;
  const std::pair<Moment, const SolarTerm*>* month_term = nullptr;
  const std::pair<Moment, const SolarTerm*>* next_term = nullptr;
  // Terms after the moment are skipped. lichun is the latest term at longitude 315, and month_term
  // is the latest sectional term at or before the moment. The walk stops once both are found.
  for (auto it = terms->rbegin(); it != terms->rend() && !(lichun && month_term); ++it) {
    if (it->first > moment) continue;
    if (!lichun && it->second->longitude == 315) lichun = &*it;
    if (!month_term && it->second->jie) month_term = &*it;
  }
  for (const auto& term : *terms) {
    if (term.second->jie && term.first > moment) {
      next_term = &term;
      break;
    }
  }
  // All three terms are needed: lichun for the year, month_term for the month and backward luck,
  // next_term for forward luck.
  if (!lichun || !month_term || !next_term)
    return invalid_input("the calendar does not cover the birth");

  BaziChart chart{};
  // The year is the civil year of the lichun instant, so a birth in January before lichun takes
  // the year before.
  const std::uint8_t year_c = year_cycle(civil_from_moment(lichun->first).year);
  const std::uint8_t year_stem = year_c % 10;
  // Sectional longitudes map to month offsets: 315 gives 0, 345 gives 1, 285 gives 11.
  const int m = (month_term->second->longitude + 45) % 360 / 30;
  const std::uint8_t month_c = cycle_of((2 * year_stem + 2 + m) % 10, (m + 2) % 12);

  // Civil time is UTC plus the offset. Solar time adds 4 minutes per degree east plus the equation
  // of time, so 120°E adds 480 minutes before that correction.
  chart.civil_time = saturating_add(moment, minutes_to_micros(utc_offset_minutes));
  chart.solar_time =
      saturating_add(moment, minutes_to_micros(4.0 * longitude + calendar.equation_of_time));
  chart.time_basis = options.solar_time ? TimeBasis::Solar : TimeBasis::Civil;
  chart.zi_hour = rule;
  const Moment local = options.solar_time ? chart.solar_time : chart.civil_time;
  const std::uint32_t h = civil_from_moment(local).hour;
  const std::int64_t j = day_number_of_moment(local);
  // Under next_day, a birth from 23:00 moves the day pillar to j + 1; under split it stays on j.
  const std::int64_t j_day = (rule == ZiHour::NextDay && h >= 23) ? j + 1 : j;
  const std::uint8_t day_c = day_cycle(j_day);
  const std::uint8_t d = day_c % 10;
  // The zi hour from 23:00 takes the next day's stem under both rules.
  const std::uint8_t hour_branch = (h + 1) / 2 % 12;
  // The hour stem always uses the day from 23:00 on, so under split the hour stem is taken from j
  // + 1 while the day pillar keeps j.
  const std::uint8_t next_stem = day_cycle(h >= 23 ? j + 1 : j) % 10;
  const std::uint8_t hour_c = cycle_of((2 * (next_stem % 5) + hour_branch) % 10, hour_branch);

  chart.year = make_pillar(year_c, d, false);
  chart.month = make_pillar(month_c, d, false);
  chart.day = make_pillar(day_c, d, true);
  chart.hour = make_pillar(hour_c, d, false);
  chart.day_master = d;
  chart.elements = element_tally({&chart.year, &chart.month, &chart.day, &chart.hour});
  chart.month_term = {month_term->second->name, month_term->first};
  chart.next_term = {next_term->second->name, next_term->first};

  // The lunar date uses j_day, so under next_day a birth at 23:xx takes the next day's lunar date.
  auto lunar = lunar_date_in(calendar.lunar_months, j_day);
  if (!lunar) return std::unexpected(std::move(lunar.error()));
  chart.lunar_date = *lunar;

  if (male) {
    // A male with a yang year stem, or a female with a yin one, goes forward.
    const bool forward = *male != (year_c % 2 == 1);
    chart.luck = luck_cycle(forward, moment, month_term->first, next_term->first, month_c, d,
                            options.luck_pillars);
  }
  // The annual and flow pillars take their ten gods from the birth's day master d.
  if (options.year) chart.annual = make_pillar(year_cycle(*options.year), d, false);
  if (options.date) {
    // The flow uses the birth's UTC offset, and its failure (a bad date, or a year outside the jie
    // table) fails the whole chart.
    auto flow = flow_pillars(*options.date, utc_offset_minutes, d);
    if (!flow) return std::unexpected(std::move(flow.error()));
    chart.flow = std::move(*flow);
  }
  return chart;
}

void bazi_chart_to_json(JsonWriter& w, const BaziChart& chart) {
  w.begin_object();
  // The keys come in a fixed order, and each optional part writes null when absent, so every key
  // is always present.
  w.field("time_basis", time_basis_name(chart.time_basis));
  w.field("zi_hour", zi_hour_name(chart.zi_hour));
  write_local_time(w, "civil_time", chart.civil_time);
  write_local_time(w, "solar_time", chart.solar_time);
  write_pillar_field(w, "year", chart.year);
  write_pillar_field(w, "month", chart.month);
  write_pillar_field(w, "day", chart.day);
  write_pillar_field(w, "hour", chart.hour);
  w.field("day_master", stem_names[chart.day_master]);
  // day_master / 2 picks the element, pairing the stems as in the tally.
  w.field("day_master_element", element_names[chart.day_master / 2]);
  w.key("elements");
  w.begin_object();
  for (std::size_t e = 0; e < chart.elements.size(); ++e)
    w.field(element_names[e], chart.elements[e]);
  w.end_object();
  write_term(w, "month_term", chart.month_term);
  write_term(w, "next_term", chart.next_term);
  w.key("lunar_date");
  if (chart.lunar_date) {
    write_json(w, *chart.lunar_date);
  } else {
    w.null();
  }
  w.key("luck");
  if (chart.luck) {
    w.begin_object();
    w.field("direction", chart.luck->forward ? "forward" : "backward");
    // Both start_age values come from luck_cycle: the cycle's own start age, and each pillar's
    // ten-year steps.
    w.field("start_age", chart.luck->start_age);
    w.key("pillars");
    w.begin_array();
    for (const LuckPillar& p : chart.luck->pillars) {
      w.begin_object();
      w.field("start_age", p.start_age);
      w.field("start", format_iso8601(p.start));
      w.field("end", format_iso8601(p.end));
      write_pillar_field(w, "pillar", p.pillar);
      w.end_object();
    }
    w.end_array();
    w.end_object();
  } else {
    w.null();
  }
  w.key("annual");
  if (chart.annual) {
    write_pillar(w, *chart.annual);
  } else {
    w.null();
  }
  w.key("flow");
  if (chart.flow) {
    // The flow pillars use the same pillar writer as the chart's own, but have only a month_term
    // and no next_term.
    w.begin_object();
    w.field("date", chart.flow->date);
    write_pillar_field(w, "year", chart.flow->year);
    write_pillar_field(w, "month", chart.flow->month);
    write_pillar_field(w, "day", chart.flow->day);
    write_term(w, "month_term", chart.flow->month_term);
    w.end_object();
  } else {
    w.null();
  }
  w.end_object();
}

}  // namespace pv
