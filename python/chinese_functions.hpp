// The module functions for the Chinese charts, which take back the Chinese
// calendar that a chart returned and need no Engine.
#pragma once

#include <Python.h>

#include <optional>

#include "engine/chinese/calendar_records.hpp"

namespace pvpy {

// json.dumps of the value read as a Chinese calendar; nullopt with the
// Python error set (ValueError with the reader's text when the shape is
// wrong).
std::optional<pv::ChineseCalendar> calendar_from_python(PyObject* value);

// bazi(calendar, moment, longitude, utc_offset_minutes, solar_time=True,
//      zi_hour="next_day", sex=None, luck_pillars=10, year=None, date=None)
PyObject* bazi(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

inline constexpr const char* bazi_doc =
    "bazi(calendar, moment, longitude, utc_offset_minutes, solar_time=True, "
    "zi_hour=\"next_day\", sex=None, luck_pillars=10, year=None, date=None)\n--\n\n"
    "The Four Pillars of a birth at `moment`, at `longitude` (degrees east) where civil time\n"
    "was `utc_offset_minutes` ahead of UTC, from its Chinese `calendar` (the chart's\n"
    "`chinese_calendar`). No kernel is needed.";

// zi_wei(calendar, moment, longitude, utc_offset_minutes, solar_time=True,
//        zi_hour="next_day", sex=None, leap_month="split", year=None, date=None)
PyObject* zi_wei(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

inline constexpr const char* zi_wei_doc =
    "zi_wei(calendar, moment, longitude, utc_offset_minutes, solar_time=True, "
    "zi_hour=\"next_day\", sex=None, leap_month=\"split\", year=None, date=None)\n--\n\n"
    "The Zi Wei Dou Shu chart of a birth at `moment`, at `longitude` (degrees east) where\n"
    "civil time was `utc_offset_minutes` ahead of UTC, from its Chinese `calendar` (the\n"
    "chart's `chinese_calendar`). No kernel is needed.";

}  // namespace pvpy
