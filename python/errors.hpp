// The module's exception types and the mapping of engine errors onto them.
#pragma once

#include <Python.h>

#include <string>

#include "engine/base/error.hpp"

namespace pvpy {

// Created once per process on first need (EngineError before
// EphemerisRangeError); borrowed, or nullptr with an exception set.
PyObject* engine_error_type();
PyObject* ephemeris_range_error_type();

// Pending exceptions of the three kinds; each returns nullptr so a caller
// can `return new_value_error(...)`.
PyObject* new_engine_error(const std::string& message);
PyObject* new_ephemeris_range_error(const std::string& message);
PyObject* new_value_error(const std::string& message);

// Raises the exception of an engine error: out of range ->
// EphemerisRangeError, kernel fault -> EngineError, invalid input ->
// ValueError with the bare message. Returns nullptr.
PyObject* exception_from_engine_error(const pv::EngineErrorKind& error);

}  // namespace pvpy
