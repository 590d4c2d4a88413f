// The Zi Wei Dou Shu chart of a birth, cast from its Chinese calendar: the
// twelve palaces with their stars, gods, decades and small limits, the
// bureau, the transformations of the birth year, and the horoscope of a year
// or date. A pure function of its arguments and the built-in tables; no
// ephemeris is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"
#include "engine/base/time.hpp"
#include "engine/chinese/bazi.hpp"
#include "engine/chinese/calendar_records.hpp"
#include "engine/chinese/lunar_dates.hpp"
#include "engine/chinese/zi_wei_gods.hpp"
#include "engine/chinese/zi_wei_stars.hpp"

namespace pv {

struct ZiWeiOptions {
  std::optional<std::int32_t> year;  // for the horoscope
  std::string zi_hour;               // passed on to the Ba Zi chart
  std::string leap_month;            // "split", "same", or "" for "split"
  std::optional<std::string> sex;    // "male", "female"; absent or "" is not given
  std::optional<std::string> date;   // "YYYY-MM-DD" for the horoscope
  bool solar_time = true;            // passed on to the Ba Zi chart
};

struct PalaceStar {
  std::string_view star;
  std::string_view kind;
  std::optional<std::string_view> brightness;
  std::optional<std::string_view> transformation;  // by the birth year's stem
};

// The god of each ring at one palace; the life-stage and boshi rings are
// laid only when a sex is given.
struct PalaceGods {
  std::optional<std::string_view> life_stage;
  std::optional<std::string_view> boshi;
  std::string_view suiqian;
  std::string_view jiangqian;
};

struct Palace {
  std::string_view name;
  std::uint8_t branch;
  std::uint8_t stem;
  bool is_body;
  std::vector<PalaceStar> stars;  // in star-list order
  std::optional<DecadeRange> decade;                       // only with a sex
  std::optional<std::array<std::uint8_t, 10>> small_limit_ages;  // only with a sex
  std::vector<std::string_view> minor_stars;  // in minor-star order
  PalaceGods gods;
  std::array<Transformation, 4> flying;  // of the palace's own stem
};

struct Horoscope {
  std::int32_t year;
  std::int64_t nominal_age;  // the year less the lunar year of birth, plus one
  std::optional<HoroscopeLayer> decade;
  bool childhood;  // the decade layer is a year before the first decade
  std::optional<std::uint8_t> small_limit;  // branch
  HoroscopeLayer yearly;
  GodRing suiqian;
  GodRing jiangqian;
  std::optional<std::string> date;  // as given
  std::optional<LunarDate> lunar_date;
  std::optional<HoroscopeLayer> monthly;
  std::optional<HoroscopeLayer> daily;
};

struct ZiWeiChart {
  TimeBasis time_basis;
  ZiHour zi_hour;
  LunarDate lunar_date;
  std::uint8_t month;  // the placement month
  std::uint8_t hour_branch;
  std::uint8_t life_palace;  // branch
  std::uint8_t body_palace;  // branch
  Bureau bureau;
  std::string_view life_master;
  std::string_view body_master;
  std::array<Palace, 12> palaces;  // in palace order, from the life palace
  std::array<Transformation, 4> transformations;  // of the birth year's stem
  std::optional<bool> decade_forward;  // only with a sex
  std::optional<Horoscope> horoscope;  // with a year or a date
};

// The chart of a birth at `moment` (UTC) at `longitude` (degrees east), where
// civil time was `utc_offset_minutes` ahead of UTC. Failures are invalid
// input: the option texts, the Ba Zi chart's own failures, a calendar
// without the birth date or with a lunar month outside 1 to 12, and the
// horoscope date.
Result<ZiWeiChart> compute_zi_wei(const ChineseCalendar& calendar, Moment moment,
                                  double longitude, double utc_offset_minutes,
                                  const ZiWeiOptions& options);

// The fourteen keys of the chart as one JSON object.
void zi_wei_chart_to_json(JsonWriter& w, const ZiWeiChart& chart);

}  // namespace pv
