#include "functions.hpp"

#include <optional>
#include <string>
#include <utility>

#include "binding.hpp"
#include "engine/chinese/calendar_records.hpp"
#include "engine/chinese/zi_wei.hpp"
#include "errors.hpp"
#include "json_bridge.hpp"
#include "moment.hpp"

namespace pvpy {
namespace {

constexpr const char* kJulianDayParams[] = {"moment"};
constexpr CallableDescription kJulianDay{"julian_day", nullptr, kJulianDayParams, 1};

PyObject* julian_day(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kJulianDay, args, nargs, kwnames, a)) return nullptr;
    const auto moment = moment_from_python(a[0]);
    if (!moment) return nullptr;
    return PyFloat_FromDouble(pv::moment_to_julian_day(*moment));
  });
}

// A text parameter whose default is None: absent when not given or None.
bool convert_optional_text(PyObject* value, const char* param, std::optional<std::string>& out) {
  if (!value || value == Py_None) return true;
  std::string text;
  if (!convert_text(value, param, text)) return false;
  out = std::move(text);
  return true;
}

bool convert_optional_year(PyObject* value, const char* param,
                           std::optional<std::int32_t>& out) {
  if (!value || value == Py_None) return true;
  std::int32_t year = 0;
  if (!convert_int(value, param, year)) return false;
  out = year;
  return true;
}

// The Chinese calendar argument, as a chart's `chinese_calendar` dict
// returns it; a calendar the reader refuses raises ValueError with its text.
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
constexpr CallableDescription kZiWei{"zi_wei", nullptr, kZiWeiParams, 4};

PyObject* zi_wei(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kZiWei, args, nargs, kwnames, a)) return nullptr;
    double longitude = 0.0, utc_offset_minutes = 0.0;
    pv::ZiWeiOptions options;
    options.zi_hour = "next_day";
    options.leap_month = "split";
    options.solar_time = true;
    if (!convert_float(a[kZiWeiLongitude], "longitude", longitude) ||
        !convert_float(a[kZiWeiUtcOffset], "utc_offset_minutes", utc_offset_minutes) ||
        (a.given(kZiWeiSolarTime) &&
         !convert_bool(a[kZiWeiSolarTime], "solar_time", options.solar_time)) ||
        (a.given(kZiWeiZiHour) && !convert_text(a[kZiWeiZiHour], "zi_hour", options.zi_hour)) ||
        !convert_optional_text(a[kZiWeiSex], "sex", options.sex) ||
        (a.given(kZiWeiLeapMonth) &&
         !convert_text(a[kZiWeiLeapMonth], "leap_month", options.leap_month)) ||
        !convert_optional_year(a[kZiWeiYear], "year", options.year) ||
        !convert_optional_text(a[kZiWeiDate], "date", options.date))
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

PyMethodDef functions[] = {
    {"julian_day", fast_method(julian_day), METH_FASTCALL | METH_KEYWORDS,
     "julian_day(moment)\n--\n\nJulian day of a moment, as the chart calculation uses it."},
    {"zi_wei", fast_method(zi_wei), METH_FASTCALL | METH_KEYWORDS,
     "zi_wei(calendar, moment, longitude, utc_offset_minutes, solar_time=True, "
     "zi_hour=\"next_day\", sex=None, leap_month=\"split\", year=None, date=None)\n--\n\n"
     "The Zi Wei Dou Shu chart of a birth at `moment`, at `longitude` (degrees east) where\n"
     "civil time was `utc_offset_minutes` ahead of UTC, from its Chinese `calendar` (the\n"
     "chart's `chinese_calendar`). No kernel is needed."},
};

}  // namespace

std::span<PyMethodDef> module_functions() { return functions; }

}  // namespace pvpy
