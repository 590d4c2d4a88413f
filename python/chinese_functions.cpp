/*
 * Implements the bazi and zi_wei module functions. Each matches its arguments against a parameter
 * table, converts the birth place, the UTC offset and the options, then reads the Chinese calendar
 * and the moment, and only then calls the engine. Both share the place conversion, which folds a
 * longitude into (-180, 180], and the helpers for parameters whose default is None. Every failure
 * returns nullptr with a Python exception set, and the first conversion that fails is the one
 * reported. Engine errors become Python exceptions through exception_from_engine_error, and a
 * chart becomes a Python value through result_to_python with the chart's JSON writer.
 */
#include "chinese_functions.hpp"

#include <cmath>

#include "binding.hpp"
#include "errors.hpp"
#include "json_bridge.hpp"
#include "moment.hpp"

#include "engine/base/time.hpp"
#include "engine/chinese/bazi.hpp"
#include "engine/chinese/zi_wei.hpp"

namespace pvpy {
namespace {

// Slot indices of bazi's parameters. Each value must equal the position of its name in
// kBaziParams, since Arguments is indexed by position.
enum BaziParam : std::size_t {
  kCalendar,
  kMoment,
  kLongitude,
  kUtcOffset,
  kSolarTime,
  kZiHour,
  kSex,
  kLuckPillars,
  kYear,
  kDate,
};
constexpr const char* kBaziParams[] = {"calendar",   "moment",  "longitude",
                                       "utc_offset_minutes", "solar_time", "zi_hour",
                                       "sex",        "luck_pillars", "year", "date"};
// The first four names, calendar through utc_offset_minutes, are required. The other six may be
// left out, and their slots then stay nullptr.
constexpr CallableDescription kBazi{"bazi", nullptr, kBaziParams, 4};

// A longitude beyond -180 to 180 names the meridian a whole number of turns
// away: it is read as that meridian in (-180, 180], so that the solar time
// is that meridian's and not whole days off. The remainder and the one turn
// added or taken are exact, so 200 gives bit for bit what -160 gives.
double meridian_of(double longitude) {
  // Values already in range, 180 and -180 included, are returned untouched, so only out-of-range
  // input goes through fmod.
  if (longitude >= -180.0 && longitude <= 180.0) return longitude;
  // fmod keeps the sign of longitude, so r lies in (-360, 360): 200 gives 200, 540 gives 180 and
  // -540 gives -180.
  const double r = std::fmod(longitude, 360.0);
  // 200 becomes -160 here. 540 gives r = 180, which is not above 180 and is returned as 180, the
  // closed end of the range.
  if (r > 180.0) return r - 360.0;
  // -540 gives r = -180, which becomes 180, so a folded value never comes out as -180.
  if (r <= -180.0) return r + 360.0;
  return r;
}

// The birth's place and civil time: a finite longitude and an offset within
// its bound.
bool convert_birth_place(const Arguments& a, std::size_t longitude_slot, std::size_t offset_slot,
                         double& longitude, double& utc_offset_minutes) {
  // Longitude is checked only for being finite, while the offset must also lie within plus or
  // minus kMaxUtcOffsetMinutes. Longitude is converted first, so its error wins when both are bad.
  if (!convert_finite_float(a[longitude_slot], "longitude", longitude) ||
      !convert_finite_float(a[offset_slot], "utc_offset_minutes", pv::kMaxUtcOffsetMinutes,
                            utc_offset_minutes))
    return false;
  // Folding happens only after both conversions succeed, so the engine never receives a longitude
  // outside -180 to 180.
  longitude = meridian_of(longitude);
  return true;
}

// Passed and not None, for the parameters whose default is None.
bool present(const Arguments& a, std::size_t i) { return a.given(i) && a[i] != Py_None; }

// Leaves out untouched when the parameter is absent or None, so the option keeps whatever default
// it held. The text is converted into a local first, so out is not changed on failure.
bool convert_optional_text(const Arguments& a, std::size_t i, const char* param,
                           std::optional<std::string>& out) {
  if (!present(a, i)) return true;
  std::string text;
  if (!convert_text(a[i], param, text)) return false;
  out = std::move(text);
  return true;
}

// convert_int with int32_t range-checks through convert_i64, so a year outside the 32-bit range
// fails with the note for 'year' instead of wrapping.
bool convert_optional_year(const Arguments& a, std::size_t i, std::optional<std::int32_t>& out) {
  if (!present(a, i)) return true;
  std::int32_t year = 0;
  if (!convert_int(a[i], "year", year)) return false;
  out = year;
  return true;
}

// Slot indices for zi_wei, in the order of kZiWeiParams; leap_month takes the slot that bazi gives
// to luck_pillars.
enum ZiWeiParam : std::size_t {
  kZiWeiCalendar,
  kZiWeiMoment,
  kZiWeiLongitude,
  kZiWeiUtcOffset,
  kZiWeiSolarTime,
  kZiWeiZiHour,
  kZiWeiSex,
  kZiWeiLeapMonth,
  kZiWeiYear,
  kZiWeiDate,
};
constexpr const char* kZiWeiParams[] = {
    "calendar", "moment",     "longitude", "utc_offset_minutes", "solar_time",
    "zi_hour",  "sex",        "leap_month", "year",              "date"};
// As with bazi, the first four parameters are required and the last six are optional.
constexpr CallableDescription kZiWei{"zi_wei", nullptr, kZiWeiParams, 4};

}  // namespace

// The Python value is first turned into a JSON value and then read by the engine's calendar
// reader. A bridge failure leaves the bridge's own exception set, and a reader refusal raises
// ValueError with the reader's text.
std::optional<pv::ChineseCalendar> calendar_from_python(PyObject* value) {
  auto json = python_to_json_value(value);
  if (!json) return std::nullopt;
  auto calendar = pv::chinese_calendar_from_json(std::move(*json));
  if (!calendar) {
    new_value_error(calendar.error());
    return std::nullopt;
  }
  return std::move(*calendar);
}

// Every step that fails returns nullptr with the exception already set, and guarded turns any
// escaping C++ exception into a Python one.
PyObject* bazi(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kBazi, args, nargs, kwnames, a)) return nullptr;
    double longitude = 0.0, utc_offset_minutes = 0.0;
    pv::BaziOptions options;
    // Set before the conversions so that an absent zi_hour keeps "next_day". The other options
    // keep the defaults of BaziOptions unless they are passed.
    options.zi_hour = "next_day";
    if (!convert_birth_place(a, kLongitude, kUtcOffset, longitude, utc_offset_minutes) ||
        (a.given(kSolarTime) && !convert_bool(a[kSolarTime], "solar_time", options.solar_time)) ||
        (a.given(kZiHour) && !convert_text(a[kZiHour], "zi_hour", options.zi_hour)) ||
        !convert_optional_text(a, kSex, "sex", options.sex) ||
        (a.given(kLuckPillars) &&
         !convert_int(a[kLuckPillars], "luck_pillars", options.luck_pillars)))
      return nullptr;
    // The year and date parameters default to None, so they go through the optional helpers rather
    // than a given() check.
    if (!convert_optional_year(a, kYear, options.year) ||
        !convert_optional_text(a, kDate, "date", options.date))
      return nullptr;

    // The calendar and the moment are read only after every option has converted, so a bad option
    // is reported ahead of a bad calendar or moment.
    const auto calendar = calendar_from_python(a[kCalendar]);
    if (!calendar) return nullptr;
    const auto moment = moment_from_python(a[kMoment]);
    if (!moment) return nullptr;
    const auto chart =
        pv::compute_bazi(*calendar, *moment, longitude, utc_offset_minutes, options);
    // An engine refusal, such as an option value it does not accept, becomes the matching Python
    // exception.
    if (!chart) return exception_from_engine_error(chart.error());
    return result_to_python(*chart, pv::bazi_chart_to_json);
  });
}

// Follows the same sequence as bazi, with leap_month in place of luck_pillars and all conversions
// in one chain.
PyObject* zi_wei(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kZiWei, args, nargs, kwnames, a)) return nullptr;
    double longitude = 0.0, utc_offset_minutes = 0.0;
    pv::ZiWeiOptions options;
    options.zi_hour = "next_day";
    // leap_month defaults to "split" when not passed, and zi_hour defaults as in bazi.
    options.leap_month = "split";
    if (!convert_birth_place(a, kZiWeiLongitude, kZiWeiUtcOffset, longitude,
                             utc_offset_minutes) ||
        (a.given(kZiWeiSolarTime) &&
         !convert_bool(a[kZiWeiSolarTime], "solar_time", options.solar_time)) ||
        (a.given(kZiWeiZiHour) && !convert_text(a[kZiWeiZiHour], "zi_hour", options.zi_hour)) ||
        !convert_optional_text(a, kZiWeiSex, "sex", options.sex) ||
        (a.given(kZiWeiLeapMonth) &&
         !convert_text(a[kZiWeiLeapMonth], "leap_month", options.leap_month)) ||
        !convert_optional_year(a, kZiWeiYear, options.year) ||
        !convert_optional_text(a, kZiWeiDate, "date", options.date))
      return nullptr;

    const auto calendar = calendar_from_python(a[kZiWeiCalendar]);
    if (!calendar) return nullptr;
    const auto moment = moment_from_python(a[kZiWeiMoment]);
    if (!moment) return nullptr;
    const auto chart =
        pv::compute_zi_wei(*calendar, *moment, longitude, utc_offset_minutes, options);
    if (!chart) return exception_from_engine_error(chart.error());
    return result_to_python(*chart, pv::zi_wei_chart_to_json);
  });
}

}  // namespace pvpy
