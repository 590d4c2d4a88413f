// The Engine class: an object owning the kernel set it was built over.
#pragma once

#include <Python.h>

#include "engine/astronomy/ephemeris/kernels.hpp"

namespace pvpy {

struct EngineObject {
  PyObject_HEAD
  pv::KernelSet* kernels;  // owned; fixed at construction
};

// The type object, created once per process; borrowed, or nullptr with an
// exception set.
PyObject* engine_type();

}  // namespace pvpy
