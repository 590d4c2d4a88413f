#include "functions.hpp"

#include "binding.hpp"
#include "chinese_functions.hpp"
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

PyMethodDef functions[] = {
    {"julian_day", fast_method(julian_day), METH_FASTCALL | METH_KEYWORDS,
     "julian_day(moment)\n--\n\nJulian day of a moment, as the chart calculation uses it."},
    {"bazi", fast_method(bazi), METH_FASTCALL | METH_KEYWORDS, bazi_doc},
    {"zi_wei", fast_method(zi_wei), METH_FASTCALL | METH_KEYWORDS, zi_wei_doc},
};

}  // namespace

std::span<PyMethodDef> module_functions() { return functions; }

}  // namespace pvpy
