/*
 * Implements the module-level functions of the Python extension. Each fast-call function runs
 * inside guarded and matches its arguments against its CallableDescription. It converts scalar
 * arguments first, then turns structured arguments into engine JSON values through json.dumps. It
 * calls the engine, maps a failed result through exception_from_engine_error, and otherwise writes
 * the result record as JSON text that json.loads turns back into Python objects. Any conversion
 * failure returns nullptr with the Python error left set. The functions table lists them, with the
 * bazi and zi_wei entries from chinese_functions, in the order module_functions hands out.
 */
#include "functions.hpp"

#include <optional>
#include <string>

#include "binding.hpp"
#include "chinese_functions.hpp"
#include "engine/chart/chart_dignities.hpp"
#include "engine/chart/degree_qualities.hpp"
#include "engine/chart/derived_chart.hpp"
#include "engine/chart/synastry.hpp"
#include "engine/chart/time_lords.hpp"
#include "errors.hpp"
#include "json_bridge.hpp"
#include "moment.hpp"

namespace pvpy {
namespace {

// A JSON value is written back as it stands.
void write_value(pv::JsonWriter& w, const pv::JsonValue& value) { w.value(value); }

// Positions here are the indexes read back as a[0], a[1], a[2].
constexpr const char* kSynastryParams[] = {"chart_a_planets", "chart_b_planets", "orb_settings"};
// The count 2 agrees with the body reading the first two arguments unconditionally, while
// orb_settings is read only after a.given(2).
constexpr CallableDescription kSynastry{"synastry", nullptr, kSynastryParams, 2};

PyObject* synastry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kSynastry, args, nargs, kwnames, a)) return nullptr;
    const auto chart_a = python_to_json_value(a[0]);
    if (!chart_a) return nullptr;
    const auto chart_b = python_to_json_value(a[1]);
    if (!chart_b) return nullptr;
    std::optional<pv::JsonValue> orb_settings;
    // An omitted argument and an explicit None both leave orb_settings empty, so the engine
    // receives nullopt.
    if (a.given(2) && a[2] != Py_None) {
      orb_settings = python_to_json_value(a[2]);
      if (!orb_settings) return nullptr;
    }
    // The result carries either the synastry record or an engine error kind; the error branch
    // raises and returns nullptr.
    const auto result = pv::compute_synastry(*chart_a, *chart_b, orb_settings);
    if (!result) return exception_from_engine_error(result.error());
    return result_to_python(*result, pv::synastry_result_to_json);
  });
}

constexpr const char* kDerivedChartParams[] = {"base_chart", "root_house", "custom_name"};
constexpr CallableDescription kDerivedChart{"derived_chart", nullptr, kDerivedChartParams, 2};

PyObject* derived_chart(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kDerivedChart, args, nargs, kwnames, a)) return nullptr;
    // root_house is converted before base_chart, so a bad integer fails without running json.dumps
    // on the chart.
    std::int64_t root_house = 0;
    if (!convert_int(a[1], "root_house", root_house)) return nullptr;
    std::optional<std::string> custom_name;
    if (a.given(2) && a[2] != Py_None) {
      // emplace creates the string that convert_text then fills in place.
      custom_name.emplace();
      if (!convert_text(a[2], "custom_name", *custom_name)) return nullptr;
    }
    const auto base_chart = python_to_json_value(a[0]);
    if (!base_chart) return nullptr;
    const auto result = pv::compute_derived_chart(*base_chart, root_house, custom_name);
    if (!result) return exception_from_engine_error(result.error());
    // The derived chart is already a JSON value, so write_value writes it back unchanged.
    return result_to_python(*result, write_value);
  });
}

constexpr const char* kJulianDayParams[] = {"moment"};
constexpr CallableDescription kJulianDay{"julian_day", nullptr, kJulianDayParams, 1};

PyObject* julian_day(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kJulianDay, args, nargs, kwnames, a)) return nullptr;
    const auto moment = moment_from_python(a[0]);
    if (!moment) return nullptr;
    // The Julian day goes back as a Python float directly, with no JSON round trip.
    return PyFloat_FromDouble(pv::moment_to_julian_day(*moment));
  });
}

constexpr const char* kDegreeQualitiesParams[] = {"longitude"};
constexpr CallableDescription kDegreeQualities{"degree_qualities", nullptr,
                                               kDegreeQualitiesParams, 1};

PyObject* degree_qualities(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kDegreeQualities, args, nargs, kwnames, a)) return nullptr;
    double longitude = 0.0;
    // The longitude is converted before the lookup, which has no error result to map.
    if (!convert_finite_float(a[0], "longitude", longitude)) return nullptr;
    return result_to_python(pv::lookup_degree_qualities(longitude),
                            pv::degree_qualities_to_json);
  });
}

// The twelve rows in sign order, as one array.
void write_degree_quality_table(pv::JsonWriter& w,
                                std::span<const pv::DegreeQualityRow, 12> rows) {
  // Produces one JSON array whose elements are the rows' own objects, Aries first.
  w.begin_array();
  for (const pv::DegreeQualityRow& row : rows) pv::degree_quality_row_to_json(w, row);
  w.end_array();
}

// Registered with METH_NOARGS, so the second argument is always unused.
PyObject* degree_quality_table(PyObject*, PyObject*) {
  return guarded([&]() -> PyObject* {
    return result_to_python(pv::degree_quality_rows(), write_degree_quality_table);
  });
}

constexpr const char* kTimeLordsParams[] = {"birth", "sun_longitude", "ascendant_longitude",
                                            "start", "end"};
constexpr CallableDescription kTimeLords{"time_lords", nullptr, kTimeLordsParams, 5};

PyObject* time_lords(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kTimeLords, args, nargs, kwnames, a)) return nullptr;
    // Both longitudes are checked before any moment is built, so a bad number fails before any
    // moment is parsed.
    double sun_longitude = 0.0, ascendant_longitude = 0.0;
    if (!convert_finite_float(a[1], "sun_longitude", sun_longitude) ||
        !convert_finite_float(a[2], "ascendant_longitude", ascendant_longitude))
      return nullptr;
    // Moments are converted in the order birth, start, end; the first failure returns with its
    // error set.
    const auto birth = moment_from_python(a[0]);
    if (!birth) return nullptr;
    const auto start = moment_from_python(a[3]);
    if (!start) return nullptr;
    const auto end = moment_from_python(a[4]);
    if (!end) return nullptr;
    // compute_time_lords returns its record directly, so there is no engine error to map.
    const pv::TimeLords result =
        pv::compute_time_lords(*birth, sun_longitude, ascendant_longitude, *start, *end);
    return result_to_python(result, pv::time_lords_result_to_json);
  });
}

constexpr const char* kChartDignitiesParams[] = {"chart", "dignity_scheme"};
constexpr CallableDescription kChartDignities{"chart_dignities", nullptr, kChartDignitiesParams,
                                              1};

PyObject* chart_dignities(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kChartDignities, args, nargs, kwnames, a)) return nullptr;
    // The default is kept when dignity_scheme is not given; a given value replaces it through
    // convert_text.
    std::string dignity_scheme = "lilly";
    if (a.given(1) && !convert_text(a[1], "dignity_scheme", dignity_scheme)) return nullptr;
    const auto chart = python_to_json_value(a[0]);
    if (!chart) return nullptr;
    const auto result = pv::compute_chart_dignities(*chart, dignity_scheme);
    if (!result) return exception_from_engine_error(result.error());
    return result_to_python(*result, pv::chart_dignities_result_to_json);
  });
}

// Fast-call entries go through fast_method to fit the PyMethodDef slot. Each docstring's first
// line followed by "--" is the form CPython reads as the function's text signature.
PyMethodDef functions[] = {
    {"synastry", fast_method(synastry), METH_FASTCALL | METH_KEYWORDS,
     "synastry(chart_a_planets, chart_b_planets, orb_settings=None)\n--\n\n"
     "Cross-aspects from chart B's planets (overlay) to chart A's (base)."},
    {"derived_chart", fast_method(derived_chart), METH_FASTCALL | METH_KEYWORDS,
     "derived_chart(base_chart, root_house, custom_name=None)\n--\n\n"
     "A derived (turned) chart from a chart dict: radix house `root_house` becomes house 1."},
    {"julian_day", fast_method(julian_day), METH_FASTCALL | METH_KEYWORDS,
     "julian_day(moment)\n--\n\nJulian day of a moment, as the chart calculation uses it."},
    {"degree_qualities", fast_method(degree_qualities), METH_FASTCALL | METH_KEYWORDS,
     "degree_qualities(longitude)\n--\n\n"
     "Lilly's qualities of the degree an ecliptic longitude falls in."},
    {"degree_quality_table", degree_quality_table, METH_NOARGS,
     "degree_quality_table()\n--\n\n"
     "Lilly's table of the degree qualities, one dict per sign from Aries."},
    {"time_lords", fast_method(time_lords), METH_FASTCALL | METH_KEYWORDS,
     "time_lords(birth, sun_longitude, ascendant_longitude, start, end)\n--\n\n"
     "Annual profections and firdaria of a nativity (birth moment, natal Sun and Ascendant\n"
     "longitudes) for the years that overlap `start`..`end`."},
    {"chart_dignities", fast_method(chart_dignities), METH_FASTCALL | METH_KEYWORDS,
     "chart_dignities(chart, dignity_scheme=\"lilly\")\n--\n\n"
     "A computed chart's dignities (condition, sect, receptions) judged again under\n"
     "`dignity_scheme` (\"lilly\" or \"dorothean\"). No kernel is needed."},
    {"bazi", fast_method(bazi), METH_FASTCALL | METH_KEYWORDS, bazi_doc},
    {"zi_wei", fast_method(zi_wei), METH_FASTCALL | METH_KEYWORDS, zi_wei_doc},
};

}  // namespace

// The span takes its length from the array, nine entries.
std::span<PyMethodDef> module_functions() { return functions; }

}  // namespace pvpy
