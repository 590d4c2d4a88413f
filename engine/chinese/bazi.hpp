// The Four Pillars (Ba Zi) of a birth from its Chinese calendar: year, month,
// day and hour pillars, the element tally, luck pillars, an annual pillar and
// the pillars of a given date. A pure function of its arguments and the
// built-in tables; no ephemeris is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"
#include "engine/base/time.hpp"
#include "engine/chinese/calendar_records.hpp"
#include "engine/chinese/lunar_dates.hpp"
#include "engine/chinese/sexagenary.hpp"

namespace pv {

// Which day a birth from 23:00 belongs to: the next one, or (split) its own
// date, with the next day's zi-hour stem.
enum class ZiHour : std::uint8_t { NextDay, Split };
// Whether the day and hour are reckoned in true solar or in civil time.
enum class TimeBasis : std::uint8_t { Civil, Solar };

std::string_view zi_hour_name(ZiHour rule);        // "next_day", "split"
std::string_view time_basis_name(TimeBasis basis);  // "civil", "solar"

struct BaziOptions {
  std::optional<std::int32_t> year;  // for the annual pillar
  std::string zi_hour;               // "next_day", "split", or "" for "next_day"
  std::optional<std::string> sex;    // "male", "female"; absent or "" is not given
  std::optional<std::string> date;   // "YYYY-MM-DD" for the flow pillars
  bool solar_time = true;
  std::uint8_t luck_pillars = 10;
};

// A solar term named with its instant.
struct TermRef {
  std::string name;
  Moment instant;
};

// Element totals, indexed as element_names, rounded to two decimals.
using ElementTally = std::array<double, 5>;

struct LuckPillar {
  double start_age;  // years
  Moment start;
  Moment end;
  Pillar pillar;
};

struct LuckCycle {
  bool forward;
  double start_age;  // years
  std::vector<LuckPillar> pillars;
};

struct BaziFlow {
  std::string date;  // as given
  Pillar year;
  Pillar month;
  Pillar day;  // carries a ten god
  TermRef month_term;
};

struct BaziChart {
  TimeBasis time_basis;
  ZiHour zi_hour;
  Moment civil_time;  // the birth in civil time (UTC shifted by the offset)
  Moment solar_time;  // the birth in true solar time
  Pillar year;
  Pillar month;
  Pillar day;
  Pillar hour;
  std::uint8_t day_master;  // stem of the day pillar
  ElementTally elements;
  TermRef month_term;
  TermRef next_term;
  std::optional<LunarDate> lunar_date;
  std::optional<LuckCycle> luck;
  std::optional<Pillar> annual;
  std::optional<BaziFlow> flow;
};

// A lunar date completed with its year's stem, branch and animal.
LunarDate lunar_date_of(std::int32_t year, std::uint8_t month, bool leap, std::uint8_t day);

// The sex option, compared exactly: absent or "" is none, "male" true,
// "female" false; anything else fails with "sex must be "male" or "female"".
Result<std::optional<bool>> sex_of_option(const std::optional<std::string>& sex);

// Each solar term paired with the instant of its `utc` text, in list order;
// the first text that does not read fails with "invalid UTC date-time: {}".
Result<std::vector<std::pair<Moment, const SolarTerm*>>> calendar_terms_with_instants(
    const std::vector<SolarTerm>& terms);

// The chart of a birth at `moment` (UTC) at `longitude` (degrees east), where
// civil time was `utc_offset_minutes` ahead of UTC. Failures are invalid
// input with the option, calendar or date texts.
Result<BaziChart> compute_bazi(const ChineseCalendar& calendar, Moment moment, double longitude,
                               double utc_offset_minutes, const BaziOptions& options);

// The seventeen keys of the chart as one JSON object.
void bazi_chart_to_json(JsonWriter& w, const BaziChart& chart);

}  // namespace pv
