// The module functions, in the order the module adds them.
#pragma once

#include <Python.h>

#include <span>

namespace pvpy {

std::span<PyMethodDef> module_functions();

}  // namespace pvpy
