// Module start-up: the definition, its execution step and the functions.
#include <Python.h>

#include "binding.hpp"
#include "engine_type.hpp"
#include "errors.hpp"
#include "functions.hpp"

#include "engine/astronomy/chiron.hpp"
#include "engine/astronomy/timescales.hpp"
#include "engine/chinese/jie_table.hpp"
#include "engine/chinese/lunar_dates.hpp"

namespace pvpy {
namespace {

// Appends `name` to the module's __all__ (creating the list when missing)
// and sets the attribute; steals `value`.
bool add_to_module(PyObject* module, const char* name, PyObject* value) {
  Ref owned(value);
  if (!owned) return false;
  Ref all(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = Ref(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return false;
  } else if (!PyList_Check(all.get())) {
    raise_text(PyExc_TypeError, "'__all__' must be a list");
    return false;
  }
  Ref text(PyUnicode_FromString(name));
  if (!text || PyList_Append(all.get(), text.get()) < 0) return false;
  return PyObject_SetAttrString(module, name, owned.get()) == 0;
}

// Decodes the engine's built-in tables now, with the interpreter lock held.
// Decoded on first use instead, by a thread computing without the lock, a
// table could be half made when another thread forks: the child would then
// wait on its one-time guard for good.
void load_builtin_tables() {
  pv::load_time_tables();
  pv::load_chiron_table();
  pv::load_lunar_year_table();
  pv::load_jie_table();
}

// Imports json, which turns every result into a dict, now: imported by the
// first call instead, while other threads run, a process forked during that
// import would leave its child waiting for good on json's import lock. Calls
// still look json.loads and json.dumps up each time, so a replacement made
// later is used.
bool import_json() {
  Ref json(PyImport_ImportModule("json"));
  return static_cast<bool>(json);
}

int populate_module(PyObject* module) {
  load_builtin_tables();
  if (!import_json()) return -1;
  if (!add_to_module(module, "__version__", PyUnicode_FromString("0.0.12"))) return -1;
  if (!add_to_module(module, "Engine", Py_XNewRef(engine_type()))) return -1;
  Ref module_name(PyUnicode_FromString("pellinorvane_engine"));
  if (!module_name) return -1;
  for (PyMethodDef& def : module_functions()) {
    if (!add_to_module(module, def.ml_name, PyCFunction_NewEx(&def, module, module_name.get())))
      return -1;
  }
  if (!add_to_module(module, "EngineError", Py_XNewRef(engine_error_type()))) return -1;
  if (!add_to_module(module, "EphemerisRangeError", Py_XNewRef(ephemeris_range_error_type())))
    return -1;
  return 0;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(populate_module)},
    // The exception and class objects are shared by the whole process.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "pellinorvane_engine", "", 0, nullptr, module_slots,
    nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace pvpy

PyMODINIT_FUNC PyInit_pellinorvane_engine() {
  return PyModuleDef_Init(&pvpy::module_definition);
}
