/*
 * Creates the module's two exception classes on first need through per-process holders, and raises
 * pending exceptions of them or of ValueError. EphemerisRangeError derives from EngineError, so
 * its creator fetches EngineError first and stops, with that failure still pending, if it cannot
 * be made. exception_from_engine_error picks the Python class for each engine error kind. Each
 * raising helper returns nullptr in every case, so callers return its result directly.
 */
#include "errors.hpp"

#include "binding.hpp"

namespace pvpy {
namespace {

ProcessObject engine_error;
ProcessObject ephemeris_range_error;

// A failed creation is an internal fault of the module, not a Python error
// the caller could act on.
PyObject* checked_new_type(PyObject* created) {
  // The Python error left by the failed creation is cleared before raise_internal_fault is called.
  if (!created) {
    PyErr_Clear();
    raise_internal_fault("Failed to initialize new exception type.");
  }
  return created;
}

PyObject* create_engine_error() {
  return checked_new_type(PyErr_NewExceptionWithDoc(
      "pellinorvane_engine.EngineError",
      "A calculation failed (malformed kernel, unsupported data).", PyExc_Exception, nullptr));
}

PyObject* create_ephemeris_range_error() {
  PyObject* base = engine_error_type();
  // The base type's failure is already pending; returning nullptr passes it on unchanged.
  if (!base) return nullptr;
  return checked_new_type(PyErr_NewExceptionWithDoc(
      "pellinorvane_engine.EphemerisRangeError", "No loaded kernel covers the requested date.",
      base, nullptr));
}

PyObject* raise_of(PyObject* type, const std::string& message) {
  // A null type means its creation failed and that error is already pending, so nothing more is
  // raised.
  if (type) raise_text(type, message);
  return nullptr;
}

}  // namespace

PyObject* engine_error_type() { return engine_error.get(create_engine_error); }

PyObject* ephemeris_range_error_type() {
  return ephemeris_range_error.get(create_ephemeris_range_error);
}

PyObject* new_engine_error(const std::string& message) {
  return raise_of(engine_error_type(), message);
}

PyObject* new_ephemeris_range_error(const std::string& message) {
  return raise_of(ephemeris_range_error_type(), message);
}

PyObject* new_value_error(const std::string& message) {
  return raise_of(PyExc_ValueError, message);
}

// InvalidInput passes its own message field, while the other kinds use engine_error_message. Any
// kind that is neither InvalidInput nor OutOfRange falls through to EngineError.
PyObject* exception_from_engine_error(const pv::EngineErrorKind& error) {
  if (const auto* invalid = std::get_if<pv::InvalidInput>(&error))
    return new_value_error(invalid->message);
  if (std::holds_alternative<pv::OutOfRange>(error))
    return new_ephemeris_range_error(pv::engine_error_message(error));
  return new_engine_error(pv::engine_error_message(error));
}

}  // namespace pvpy
