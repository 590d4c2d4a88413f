// Python moments: an aware datetime (converted to UTC), a naive datetime
// (taken as UTC) or UTC text.
#pragma once

#include <Python.h>

#include <optional>

#include "engine/base/time.hpp"

namespace pvpy {

// The Moment of a Python value, or nullopt with the Python error set.
std::optional<pv::Moment> moment_from_python(PyObject* value);

}  // namespace pvpy
