/*
 * Defines the Python Engine type, which owns a set of loaded kernels and computes charts from
 * them. Construction turns the kernels argument into file-system paths, loads them with the
 * interpreter lock released, and stores the result on the object, which frees it on deallocation.
 * Each chart method matches its arguments, converts the place and the text options, and builds a
 * ChartRequest through build_chart_request. It then runs the engine entry through
 * detached_engine_call, which drops the lock and fails the call if a kernel file changed while it
 * was being read. The type object is created once per process through ProcessObject and handed out
 * by engine_type.
 */
#include "engine_type.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "binding.hpp"
#include "election_criteria.hpp"
#include "engine/astronomy/ephemeris/record_store.hpp"
#include "engine/astronomy/ephemeris/spk.hpp"
#include "engine/chart/chart.hpp"
#include "engine/chart/synastry.hpp"
#include "engine/electional/election.hpp"
#include "engine/electional/search.hpp"
#include "engine/horary/horary_chart.hpp"
#include "errors.hpp"
#include "json_bridge.hpp"
#include "kernel_loading.hpp"
#include "moment.hpp"

namespace pvpy {
namespace {

// Valid only for objects of the Engine type; every entry in this file receives self as that type.
EngineObject* as_engine(PyObject* self) { return reinterpret_cast<EngineObject*>(self); }

// Always returns false, so callers can return its result directly. The TypeError carries the note
// naming 'kernels'.
bool refuse_kernels(const std::string& message) {
  raise_text(PyExc_TypeError, message);
  add_parameter_note("kernels");
  return false;
}

// One path through the file-system path protocol; it must come out as str.
bool path_of(PyObject* item, std::vector<std::string>& paths) {
  // PyOS_FSPath accepts str, bytes or an os.PathLike. A bytes result is then refused below, so
  // only text paths pass.
  Ref path(PyOS_FSPath(item));
  if (!path) return false;
  if (!PyUnicode_Check(path.get())) {
    raise_text(PyExc_TypeError, not_an_instance_text(path.get(), "str"));
    return false;
  }
  // The file system's own encoding, so that undecodable names still open.
  Ref bytes(PyUnicode_EncodeFSDefault(path.get()));
  if (!bytes) return false;
  char* data = nullptr;
  Py_ssize_t size = 0;
  // data points into the bytes object, which stays alive until emplace_back has copied it into a
  // std::string.
  if (PyBytes_AsStringAndSize(bytes.get(), &data, &size) < 0) return false;
  // The system would read the path only up to a NUL and open another file;
  // refused as Python's own open() refuses it.
  if (std::memchr(data, '\0', static_cast<std::size_t>(size)) != nullptr) {
    raise_text(PyExc_ValueError, "embedded null byte");
    return false;
  }
  // The copy uses the explicit size, so the string holds exactly the encoded bytes.
  paths.emplace_back(data, static_cast<std::size_t>(size));
  return true;
}

// The kernel list: a sequence (not a lone text) of paths, taken in order.
bool kernel_paths(PyObject* kernels, std::vector<std::string>& paths) {
  // A str is itself a sequence of one-character strings, so it is refused before the sequence
  // check could accept it.
  if (PyUnicode_Check(kernels))
    return refuse_kernels("a text cannot be taken as the list of kernel paths");
  if (!PySequence_Check(kernels))
    return refuse_kernels(not_an_instance_text(kernels, "Sequence"));
  // A failing length is not an error here: the error is cleared and the vector grows as the
  // iteration proceeds.
  const Py_ssize_t hint = PySequence_Size(kernels);
  if (hint < 0) {
    PyErr_Clear();
  } else {
    // Only a hint: a sequence may claim any length.
    paths.reserve(std::min<std::size_t>(static_cast<std::size_t>(hint), 64));
  }
  // Paths are taken by iteration, not by indexing, so the order of the list is the iteration
  // order.
  Ref iterator(PyObject_GetIter(kernels));
  if (!iterator) {
    add_parameter_note("kernels");
    return false;
  }
  // PyIter_Next returns null both at the end and on error. The loop ends on either, and the check
  // below tells them apart.
  while (Ref item{PyIter_Next(iterator.get())}) {
    if (!path_of(item.get(), paths)) {
      add_parameter_note("kernels");
      return false;
    }
  }
  // An exception is set only when PyIter_Next failed rather than ran out; the note then names
  // kernels, as for a bad item.
  if (PyErr_Occurred()) {
    add_parameter_note("kernels");
    return false;
  }
  return true;
}

constexpr const char* kNewParams[] = {"kernels"};
// One required parameter, so Engine() with no kernels fails while matching.
constexpr CallableDescription kNew{"__new__", "Engine", kNewParams, 1};

PyObject* engine_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    // The new slot receives a tuple and a dict, hence the tuple form of matching.
    if (!match_tuple_arguments(kNew, args, kwargs, a)) return nullptr;
    std::vector<std::string> paths;
    if (!kernel_paths(a[0], paths)) return nullptr;
    std::expected<pv::KernelSet, std::string> loaded;
    {
      // The lock is released only around load_kernels. That call sees only the std::string copies
      // of the paths and never a Python object.
      GilRelease released;
      loaded = load_kernels(paths);
    }
    // A load failure raises the engine error with the loader's text; nothing has been allocated
    // yet at this point.
    if (!loaded) return new_engine_error(loaded.error());
    // The kernel set is moved to the heap and is owned by the object from here. If the object
    // cannot be allocated, the set is deleted at once.
    auto* kernels = new pv::KernelSet(std::move(*loaded));
    PyObject* self = PyType_GenericAlloc(type, 0);
    if (!self) {
      delete kernels;
      return nullptr;
    }
    as_engine(self)->kernels = kernels;
    return self;
  });
}

// The type is read before the memory is freed, since Py_TYPE needs the live object.
void engine_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  // Deletes the kernel set owned since engine_new. The free function is then looked up from the
  // type's slots, as the type is created from a spec.
  delete as_engine(self)->kernels;
  auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_slot(self);
  // Each instance of a heap type holds a reference to its type. That reference is released last,
  // after the object's memory is gone.
  Py_DECREF(type);
}

// Builds a fresh list on each access, so changing the returned list has no effect on the engine.
PyObject* engine_kernels(PyObject* self, void*) {
  return guarded([&]() -> PyObject* {
    const auto& kernels = as_engine(self)->kernels->kernels;
    Ref list(PyList_New(static_cast<Py_ssize_t>(kernels.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      const pv::Kernel& k = kernels[i];
      Ref name(PyUnicode_FromStringAndSize(k.name.data(), static_cast<Py_ssize_t>(k.name.size())));
      Ref first(PyFloat_FromDouble(k.first_jd));
      Ref last(PyFloat_FromDouble(k.last_jd));
      // If any of the three conversions fails, the partly filled list is released by its Ref on
      // return.
      if (!name || !first || !last) return nullptr;
      // PyTuple_Pack takes its own references, so the three Refs still release theirs at the end
      // of the iteration.
      PyObject* item = PyTuple_Pack(3, name.get(), first.get(), last.get());
      if (!item) return nullptr;
      // PyList_SetItem takes over item's reference, so item needs no release here.
      PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
  });
}

PyObject* engine_coverage(PyObject* self, void*) {
  return guarded([&]() -> PyObject* {
    // kernel_coverage yields an optional pair of Julian dates, and an empty result becomes None.
    const auto coverage = pv::kernel_coverage(*as_engine(self)->kernels);
    if (!coverage) Py_RETURN_NONE;
    Ref first(PyFloat_FromDouble(coverage->first));
    Ref last(PyFloat_FromDouble(coverage->second));
    if (!first || !last) return nullptr;
    return PyTuple_Pack(2, first.get(), last.get());
  });
}

constexpr const char* kSupportsParams[] = {"jd"};
constexpr CallableDescription kSupports{"supports", "Engine", kSupportsParams, 1};

PyObject* engine_supports(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kSupports, args, nargs, kwnames, a)) return nullptr;
    double jd = 0.0;
    // jd is only converted, not checked for being finite, and goes straight to find_kernel.
    if (!convert_float(a[0], "jd", jd)) return nullptr;
    // Returns True exactly when find_kernel returns a kernel for jd.
    return PyBool_FromLong(pv::find_kernel(*as_engine(self)->kernels, jd) != nullptr);
  });
}


// The observer's place: a finite longitude and a latitude from pole to pole.
bool convert_place(const Arguments& a, std::size_t latitude_slot, std::size_t longitude_slot,
                   double& latitude, double& longitude) {
  // Latitude must lie within -90 to 90. Longitude need only be finite, and unlike in the Chinese
  // functions it is not folded.
  constexpr int kLatitudeBound = 90;
  return convert_finite_float(a[latitude_slot], "latitude", kLatitudeBound, latitude) &&
         convert_finite_float(a[longitude_slot], "longitude", longitude);
}

// The moment first, then the orb settings (None means none given).
bool build_chart_request(PyObject* moment, double latitude, double longitude,
                         std::string house_system, std::string zodiac_type,
                         std::string ayanamsa, PyObject* orb_settings,
                         pv::ChartRequest& request) {
  // The moment is converted first, so when both the moment and the orb settings are bad, the
  // moment's error is the one raised.
  const auto converted = moment_from_python(moment);
  if (!converted) return false;
  request.moment = *converted;
  request.latitude = latitude;
  request.longitude = longitude;
  request.house_system = std::move(house_system);
  request.zodiac_type = std::move(zodiac_type);
  request.ayanamsa = std::move(ayanamsa);
  // nullptr (not passed) and None both leave orb_settings at its default.
  if (orb_settings && orb_settings != Py_None) {
    request.orb_settings = python_to_json_value(orb_settings);
    if (!request.orb_settings) return false;
  }
  // Fixed defaults. chart and horary overwrite both afterwards, election and transit overwrite
  // only the dignity scheme, and elections keeps both.
  request.dignity_scheme = "lilly";
  request.chinese_calendar = false;
  return true;
}

// Runs an engine entry with the interpreter lock released; the lock is
// retaken on every way out, an unwinding internal fault included. The entry
// runs in its own kernel record scope: each record it needs is read once
// and dropped when the entry returns. Bytes written into a kernel since it
// was opened can give wrong positions, or bodies left out, without any
// error: so once the entry is done, a file it read that changed fails the
// call, unless a read of it already did.
template <class Entry>
auto detached_engine_call(const pv::KernelSet& kernels, const pv::ChartRequest& request,
                          Entry entry) {
  // Declared first so it is destroyed last: the record scope ends, dropping its records, before
  // the lock is retaken.
  GilRelease released;
  pv::KernelRecordScope records;
  // The entry runs with no interpreter lock held, so it and anything it captures must touch only
  // C++ values.
  auto result = entry(kernels, request);
  // A read failure already reports the faulty file, so the change check is skipped and the error
  // is returned as it is.
  if (!result && pv::is_read_failure(result.error())) return result;
  // This check runs after a success too: a result computed from changed bytes is replaced by a
  // kernel fault carrying the check's error.
  if (auto unchanged = pv::check_unchanged(records.files_read()); !unchanged)
    result = pv::kernel_fault(std::move(unchanged.error()));
  return result;
}

constexpr const char* kChartParams[] = {"moment",       "latitude",       "longitude",
                                        "house_system", "zodiac_type",    "ayanamsa",
                                        "orb_settings", "dignity_scheme", "chinese_calendar"};
// moment, latitude and longitude are required, and engine_chart reads the slots by these positions
// as literal indices.
constexpr CallableDescription kChart{"chart", "Engine", kChartParams, 3};

PyObject* engine_chart(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kChart, args, nargs, kwnames, a)) return nullptr;
    double latitude = 0.0, longitude = 0.0;
    // Defaults for the text options, kept when the matching argument is absent.
    std::string house_system = "P", zodiac_type = "tropical", ayanamsa = "galcent_0sag",
                dignity_scheme = "lilly";
    bool chinese_calendar = false;
    // Slot 6, orb_settings, is not converted here; build_chart_request takes it raw.
    if (!convert_place(a, 1, 2, latitude, longitude) ||
        (a.given(3) && !convert_text(a[3], "house_system", house_system)) ||
        (a.given(4) && !convert_text(a[4], "zodiac_type", zodiac_type)) ||
        (a.given(5) && !convert_text(a[5], "ayanamsa", ayanamsa)) ||
        (a.given(7) && !convert_text(a[7], "dignity_scheme", dignity_scheme)) ||
        (a.given(8) && !convert_bool(a[8], "chinese_calendar", chinese_calendar)))
      return nullptr;

    pv::ChartRequest request;
    if (!build_chart_request(a[0], latitude, longitude, std::move(house_system),
                             std::move(zodiac_type), std::move(ayanamsa), a[6], request))
      return nullptr;
    // Overwrites the defaults that build_chart_request set.
    request.dignity_scheme = std::move(dignity_scheme);
    request.chinese_calendar = chinese_calendar;

    // pv::chart_with_planetary_hours is passed directly as the entry, taking the kernels and the
    // request.
    const auto chart =
        detached_engine_call(*as_engine(self)->kernels, request, pv::chart_with_planetary_hours);
    if (!chart) return exception_from_engine_error(chart.error());
    return result_to_python(*chart, pv::chart_to_json);
  });
}

// Engine.horary: parameter slots in order.
enum HoraryParam : std::size_t {
  kHoraryMoment,
  kHoraryLatitude,
  kHoraryLongitude,
  kHoraryHouseSystem,
  kHoraryZodiacType,
  kHoraryAyanamsa,
  kHoraryOrbSettings,
  kHoraryDignityScheme,
  kHoraryQuesitedHouse,
  kHoraryChineseCalendar,
};
constexpr const char* kHoraryParams[] = {"moment",         "latitude",       "longitude",
                                         "house_system",   "zodiac_type",    "ayanamsa",
                                         "orb_settings",   "dignity_scheme", "quesited_house",
                                         "chinese_calendar"};
// Three parameters are required, as for chart. quesited_house sits between dignity_scheme and
// chinese_calendar.
constexpr CallableDescription kHorary{"horary", "Engine", kHoraryParams, 3};

// The quesited house: None means none given; otherwise one byte, 0 to 255,
// passed on unchecked.
bool convert_quesited_house(PyObject* value, std::optional<std::uint8_t>& out) {
  // An absent value and None are treated alike, leaving out empty.
  if (value == nullptr || value == Py_None) return true;
  std::uint8_t house = 0;
  // convert_int with uint8_t bounds the value to 0 to 255 through convert_i64. Anything outside
  // that range fails with the note for quesited_house.
  if (!convert_int(value, "quesited_house", house)) return false;
  out = house;
  return true;
}

PyObject* engine_horary(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kHorary, args, nargs, kwnames, a)) return nullptr;
    double latitude = 0.0, longitude = 0.0;
    std::string house_system = "P", zodiac_type = "tropical", ayanamsa = "galcent_0sag",
                dignity_scheme = "lilly";
    std::optional<std::uint8_t> quesited_house;
    bool chinese_calendar = false;
    // Unlike the text options, quesited_house is converted whether or not it was passed, since its
    // converter itself treats nullptr as absent.
    if (!convert_place(a, kHoraryLatitude, kHoraryLongitude, latitude, longitude) ||
        (a.given(kHoraryHouseSystem) &&
         !convert_text(a[kHoraryHouseSystem], "house_system", house_system)) ||
        (a.given(kHoraryZodiacType) &&
         !convert_text(a[kHoraryZodiacType], "zodiac_type", zodiac_type)) ||
        (a.given(kHoraryAyanamsa) && !convert_text(a[kHoraryAyanamsa], "ayanamsa", ayanamsa)) ||
        (a.given(kHoraryDignityScheme) &&
         !convert_text(a[kHoraryDignityScheme], "dignity_scheme", dignity_scheme)) ||
        !convert_quesited_house(a[kHoraryQuesitedHouse], quesited_house) ||
        (a.given(kHoraryChineseCalendar) &&
         !convert_bool(a[kHoraryChineseCalendar], "chinese_calendar", chinese_calendar)))
      return nullptr;

    pv::ChartRequest request;
    if (!build_chart_request(a[kHoraryMoment], latitude, longitude, std::move(house_system),
                             std::move(zodiac_type), std::move(ayanamsa), a[kHoraryOrbSettings],
                             request))
      return nullptr;
    request.dignity_scheme = std::move(dignity_scheme);
    request.chinese_calendar = chinese_calendar;

    // quesited_house is captured by value, so the lambda carries only a plain optional byte while
    // the lock is released.
    const auto horary = detached_engine_call(
        *as_engine(self)->kernels, request,
        [quesited_house](const pv::KernelSet& kernels, const pv::ChartRequest& r) {
          return pv::compute_horary(kernels, r, quesited_house);
        });
    if (!horary) return exception_from_engine_error(horary.error());
    return result_to_python(*horary, pv::horary_result_to_json);
  });
}

// Engine.election: parameter slots in order.
enum ElectionParam : std::size_t {
  kElectionMoment,
  kElectionLatitude,
  kElectionLongitude,
  kElectionCriteria,
  kElectionHouseSystem,
  kElectionZodiacType,
  kElectionAyanamsa,
  kElectionOrbSettings,
  kElectionDignityScheme,
};
constexpr const char* kElectionParams[] = {"moment",       "latitude",    "longitude",
                                           "criteria",     "house_system", "zodiac_type",
                                           "ayanamsa",     "orb_settings", "dignity_scheme"};
constexpr CallableDescription kElection{"election", "Engine", kElectionParams, 3};

PyObject* engine_election(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kElection, args, nargs, kwnames, a)) return nullptr;
    double latitude = 0.0, longitude = 0.0;
    std::string house_system = "P", zodiac_type = "tropical", ayanamsa = "galcent_0sag",
                dignity_scheme = "lilly";
    // The criteria are not converted in this chain; they are read afterwards, once the place and
    // the texts have passed.
    if (!convert_place(a, kElectionLatitude, kElectionLongitude, latitude, longitude) ||
        (a.given(kElectionHouseSystem) &&
         !convert_text(a[kElectionHouseSystem], "house_system", house_system)) ||
        (a.given(kElectionZodiacType) &&
         !convert_text(a[kElectionZodiacType], "zodiac_type", zodiac_type)) ||
        (a.given(kElectionAyanamsa) && !convert_text(a[kElectionAyanamsa], "ayanamsa", ayanamsa)) ||
        (a.given(kElectionDignityScheme) &&
         !convert_text(a[kElectionDignityScheme], "dignity_scheme", dignity_scheme)))
      return nullptr;

    // The criteria before the moment and the orb settings.
    const auto criteria = election_criteria_from_python(a[kElectionCriteria]);
    if (!criteria) return nullptr;
    pv::ChartRequest request;
    if (!build_chart_request(a[kElectionMoment], latitude, longitude, std::move(house_system),
                             std::move(zodiac_type), std::move(ayanamsa), a[kElectionOrbSettings],
                             request))
      return nullptr;
    request.dignity_scheme = std::move(dignity_scheme);

    // criteria is captured by reference. The call is synchronous, so the optional outlives the
    // lambda.
    const auto election = detached_engine_call(
        *as_engine(self)->kernels, request,
        [&criteria](const pv::KernelSet& kernels, const pv::ChartRequest& r) {
          return pv::compute_election(kernels, r, *criteria);
        });
    if (!election) return exception_from_engine_error(election.error());
    return result_to_python(*election, pv::election_result_to_json);
  });
}

// Engine.elections: parameter slots in order.
enum ElectionsParam : std::size_t {
  kElectionsStart,
  kElectionsEnd,
  kElectionsLatitude,
  kElectionsLongitude,
  kElectionsCriteria,
  kElectionsHouseSystem,
  kElectionsZodiacType,
  kElectionsAyanamsa,
};
constexpr const char* kElectionsParams[] = {"start",    "end",          "latitude",
                                            "longitude", "criteria",    "house_system",
                                            "zodiac_type", "ayanamsa"};
// start, end, latitude and longitude are required.
constexpr CallableDescription kElections{"elections", "Engine", kElectionsParams, 4};

PyObject* engine_elections(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kElections, args, nargs, kwnames, a)) return nullptr;
    double latitude = 0.0, longitude = 0.0;
    std::string house_system = "P", zodiac_type = "tropical", ayanamsa = "galcent_0sag";
    if (!convert_place(a, kElectionsLatitude, kElectionsLongitude, latitude, longitude) ||
        (a.given(kElectionsHouseSystem) &&
         !convert_text(a[kElectionsHouseSystem], "house_system", house_system)) ||
        (a.given(kElectionsZodiacType) &&
         !convert_text(a[kElectionsZodiacType], "zodiac_type", zodiac_type)) ||
        (a.given(kElectionsAyanamsa) &&
         !convert_text(a[kElectionsAyanamsa], "ayanamsa", ayanamsa)))
      return nullptr;

    // The criteria, then the end, then the start as the request's moment;
    // the search takes no orb settings and the default dignity scheme.
    const auto criteria = election_criteria_from_python(a[kElectionsCriteria]);
    if (!criteria) return nullptr;
    // end is converted before start, so a bad end is reported ahead of a bad start.
    const auto end = moment_from_python(a[kElectionsEnd]);
    if (!end) return nullptr;
    pv::ChartRequest request;
    // Passing nullptr leaves the orb settings at their default, and dignity_scheme stays "lilly"
    // from build_chart_request.
    if (!build_chart_request(a[kElectionsStart], latitude, longitude, std::move(house_system),
                             std::move(zodiac_type), std::move(ayanamsa), nullptr, request))
      return nullptr;

    const auto search = detached_engine_call(
        *as_engine(self)->kernels, request,
        [&criteria, end = *end](const pv::KernelSet& kernels, const pv::ChartRequest& r) {
          return pv::search_elections(kernels, r, *criteria, end);
        });
    if (!search) return exception_from_engine_error(search.error());
    return result_to_python(*search, pv::election_search_result_to_json);
  });
}

// transit's parameters, by slot.
enum TransitParam : std::size_t {
  kTransitNatalPlanets, kTransitMoment, kTransitLatitude, kTransitLongitude,
  kTransitHouseSystem, kTransitZodiacType, kTransitAyanamsa, kTransitOrbSettings,
  kTransitDignityScheme,
};
constexpr const char* kTransitParams[] = {"natal_planets", "moment",       "latitude",
                                          "longitude",     "house_system", "zodiac_type",
                                          "ayanamsa",      "orb_settings", "dignity_scheme"};
// natal_planets, moment, latitude and longitude are required.
constexpr CallableDescription kTransit{"transit", "Engine", kTransitParams, 4};

PyObject* engine_transit(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    Arguments a;
    if (!match_arguments(kTransit, args, nargs, kwnames, a)) return nullptr;
    double latitude = 0.0, longitude = 0.0;
    std::string house_system = "P", zodiac_type = "tropical", ayanamsa = "galcent_0sag",
                dignity_scheme = "lilly";
    if (!convert_place(a, kTransitLatitude, kTransitLongitude, latitude, longitude) ||
        (a.given(kTransitHouseSystem) &&
         !convert_text(a[kTransitHouseSystem], "house_system", house_system)) ||
        (a.given(kTransitZodiacType) &&
         !convert_text(a[kTransitZodiacType], "zodiac_type", zodiac_type)) ||
        (a.given(kTransitAyanamsa) && !convert_text(a[kTransitAyanamsa], "ayanamsa", ayanamsa)) ||
        (a.given(kTransitDignityScheme) &&
         !convert_text(a[kTransitDignityScheme], "dignity_scheme", dignity_scheme)))
      return nullptr;

    // None is no absence here: it reaches the engine as JSON null.
    const auto natal_planets = python_to_json_value(a[kTransitNatalPlanets]);
    // A conversion failure leaves the bridge's exception set. natal_planets is converted before
    // the moment and the orb settings.
    if (!natal_planets) return nullptr;
    pv::ChartRequest request;
    if (!build_chart_request(a[kTransitMoment], latitude, longitude, std::move(house_system),
                             std::move(zodiac_type), std::move(ayanamsa),
                             a[kTransitOrbSettings], request))
      return nullptr;
    request.dignity_scheme = std::move(dignity_scheme);

    const auto transit = detached_engine_call(
        *as_engine(self)->kernels, request,
        [&](const pv::KernelSet& kernels, const pv::ChartRequest& r) {
          return pv::compute_transit(kernels, r, *natal_planets);
        });
    if (!transit) return exception_from_engine_error(transit.error());
    return result_to_python(*transit, pv::transit_result_to_json);
  });
}

// Neither property has a setter, so both are read-only.
PyGetSetDef engine_properties[] = {
    {"kernels", engine_kernels, nullptr,
     "Loaded kernels as (name, first JD, last JD), in preference order.", nullptr},
    {"coverage", engine_coverage, nullptr,
     "Combined (first JD, last JD) span of the loaded kernels, or None.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// All six are fast-call entries with keywords, cast to PyCFunction through fast_method. Each
// docstring starts with a signature line ended by "--", which Python reads as the method's text
// signature.
PyMethodDef engine_methods[] = {
    {"supports", fast_method(engine_supports), METH_FASTCALL | METH_KEYWORDS,
     "supports($self, jd)\n--\n\nWhether a loaded kernel covers this UT Julian date."},
    {"chart", fast_method(engine_chart), METH_FASTCALL | METH_KEYWORDS,
     "chart($self, moment, latitude, longitude, house_system=\"P\", zodiac_type=\"tropical\", "
     "ayanamsa=\"galcent_0sag\", orb_settings=None, dignity_scheme=\"lilly\", "
     "chinese_calendar=False)\n--\n\nThe chart of a moment and place, as the API's chart dict; "
     "with\n`chinese_calendar`, also the Chinese calendar of the moment."},
    {"horary", fast_method(engine_horary), METH_FASTCALL | METH_KEYWORDS,
     "horary($self, moment, latitude, longitude, house_system=\"P\", zodiac_type=\"tropical\", "
     "ayanamsa=\"galcent_0sag\", orb_settings=None, dignity_scheme=\"lilly\", "
     "quesited_house=None, chinese_calendar=False)\n--\n\nA chart with its horary analysis "
     "under the `horary_data` key; `quesited_house`\n(1-12) is the house of the matter asked "
     "about."},
    {"election", fast_method(engine_election), METH_FASTCALL | METH_KEYWORDS,
     "election($self, moment, latitude, longitude, criteria=None, house_system=\"P\", "
     "zodiac_type=\"tropical\", ayanamsa=\"galcent_0sag\", orb_settings=None, "
     "dignity_scheme=\"lilly\")\n--\n\nA chart with its electional assessment under the "
     "`election_data` key."},
    {"elections", fast_method(engine_elections), METH_FASTCALL | METH_KEYWORDS,
     "elections($self, start, end, latitude, longitude, criteria=None, house_system=\"P\", "
     "zodiac_type=\"tropical\", ayanamsa=\"galcent_0sag\")\n--\n\nThe best electional "
     "windows from `start` to `end` at a place."},
    {"transit", fast_method(engine_transit), METH_FASTCALL | METH_KEYWORDS,
     "transit($self, natal_planets, moment, latitude, longitude, house_system=\"P\", "
     "zodiac_type=\"tropical\", ayanamsa=\"galcent_0sag\", orb_settings=None, "
     "dignity_scheme=\"lilly\")\n--\n\nThe sky at `moment` and place, with its "
     "cross-aspects to `natal_planets`."},
    {nullptr, nullptr, 0, nullptr},
};

// tp_new is engine_new and there is no init slot, so constructing an Engine always means loading
// kernels.
PyType_Slot engine_slots[] = {
    {Py_tp_doc, const_cast<char*>(
                    "Engine(kernels)\n--\n\nChart calculator over a set of JPL kernels.\n\n"
                    "`Engine([\"de440s.bsp\", \"de441_part-1.bsp\"])` loads the kernels in "
                    "preference order:\neach date is computed with the first kernel that "
                    "covers it.")},
    {Py_tp_new, reinterpret_cast<void*>(engine_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(engine_dealloc)},
    {Py_tp_getset, engine_properties},
    {Py_tp_methods, engine_methods},
    {0, nullptr},
};

// Not a base type, no __dict__, no weak references, immutable.
PyType_Spec engine_type_shape = {
    "pellinorvane_engine.Engine", sizeof(EngineObject), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, engine_slots,
};

// Returns a new reference, which engine_type_object keeps for the rest of the process.
PyObject* create_engine_type() { return PyType_FromSpec(&engine_type_shape); }

// One per process, shared by every caller of engine_type.
ProcessObject engine_type_object;

}  // namespace

// Returns a borrowed reference, or nullptr with the exception set when the type cannot be created.
PyObject* engine_type() { return engine_type_object.get(create_engine_type); }

}  // namespace pvpy
