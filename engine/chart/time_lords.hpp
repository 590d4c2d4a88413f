// Time lords of a nativity over a span of dates: the annual profections
// (the Ascendant's sign moved on one sign a year) and the firdaria (periods
// of planetary rule in a fixed order, each cut into seven sub-periods). Needs
// no ephemeris: the birth moment and the natal Sun's and Ascendant's
// ecliptic longitudes (degrees) are given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.hpp"

namespace pv {

class JsonWriter;

// Every year here is 365.24219 days; dates are UTC texts.
inline constexpr double kTimeLordYearDays = 365.24219;

struct ProfectionYear {
  std::uint32_t age;
  std::string start;
  std::string end;
  std::string_view sign;
  std::string_view lord;  // the sign's domicile ruler
  std::uint8_t house;     // 1 to 12
};

struct FirdariaSubPeriod {
  std::string_view lord;
  std::string start;
  std::string end;
};

struct FirdariaPeriod {
  std::string_view lord;
  std::string start;
  std::string end;
  std::vector<FirdariaSubPeriod> sub_periods;  // empty for the lunar nodes
};

struct TimeLords {
  bool diurnal;
  std::vector<ProfectionYear> profections;
  std::vector<FirdariaPeriod> firdaria;
};

// The profection years and firdaria periods that overlap the span from
// `start` to `end` (in either order); a span before birth counts as birth.
TimeLords compute_time_lords(Moment birth, double sun_longitude, double ascendant_longitude,
                             Moment start, Moment end);

// The profection year of one age for an Ascendant in sign index 0..11.
ProfectionYear profection_year(Moment birth, unsigned ascendant_sign, std::uint32_t age);

// The seven sub-periods of a planet's period of `length` years starting
// `start` years after birth, the first ruled by the period's lord.
std::vector<FirdariaSubPeriod> firdaria_sub_periods(Moment birth, std::string_view lord,
                                                    double start, double length);

// Objects with the keys in field order.
void write_json(JsonWriter& w, const ProfectionYear& year);
void write_json(JsonWriter& w, const FirdariaSubPeriod& sub_period);
void write_json(JsonWriter& w, const FirdariaPeriod& period);
void time_lords_result_to_json(JsonWriter& w, const TimeLords& result);

}  // namespace pv
