// The binding runtime: callable descriptions and argument matching, plain
// conversions with the note that names a failing parameter, guarded C
// entries, and the process-wide type objects.
#pragma once

#include <Python.h>

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>

#include "handle.hpp"

namespace pvpy {

// One Python-visible callable: every parameter is positional-or-keyword and
// the first `required` have no default.
struct CallableDescription {
  const char* name;
  const char* class_name;  // nullptr for module functions
  std::span<const char* const> params;
  std::size_t required;
};

inline constexpr std::size_t kMaxParams = 16;

// The matched arguments: slot i holds the argument of parameter i (borrowed
// for the duration of the call), or nullptr when it was not passed.
struct Arguments {
  std::array<PyObject*, kMaxParams> slot{};
  PyObject* operator[](std::size_t i) const { return slot[i]; }
  // Present when passed and, for parameters whose default is None, not None.
  bool given(std::size_t i) const { return slot[i] != nullptr; }
};

// Matches a fast-call argument vector; false with TypeError set on failure.
bool match_arguments(const CallableDescription& d, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, Arguments& out);

// The same for a tuple of positional arguments and a dict of keywords (the
// type's new slot).
bool match_tuple_arguments(const CallableDescription& d, PyObject* args, PyObject* kwargs,
                           Arguments& out);

// Adds the note "while processing '{param}'" to the pending exception.
void add_parameter_note(const char* param);

// object.name(argument), a new reference or null with the error set. No
// format string is involved: what a format means varies with the headers
// that built the module, and the wheel must behave alike under every
// runtime it installs into.
Ref call_method(PyObject* object, const char* name, PyObject* argument);

// Plain conversions. Each returns false with the conversion's own exception
// set and the parameter note added.
bool convert_float(PyObject* value, const char* param, double& out);
// A float that names a place or a moment: NaN and the infinities, and a
// value beyond -bound to bound when a bound is given, name none, so they
// raise ValueError with the parameter and the value in the text.
bool convert_finite_float(PyObject* value, const char* param, double& out);
bool convert_finite_float(PyObject* value, const char* param, int bound, double& out);
bool convert_bool(PyObject* value, const char* param, bool& out);
bool convert_text(PyObject* value, const char* param, std::string& out);
bool convert_i64(PyObject* value, const char* param, std::int64_t min, std::int64_t max,
                 std::int64_t& out);

template <class T>
bool convert_int(PyObject* value, const char* param, T& out) {
  static_assert(sizeof(T) < 8 || std::numeric_limits<T>::is_signed);
  std::int64_t v = 0;
  if (!convert_i64(value, param, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                   v))
    return false;
  out = static_cast<T>(v);
  return true;
}

// The type name written in conversion errors (the type's __name__).
std::string type_name_of(PyObject* value);

// "'{type}' object is not an instance of '{expected}'", or "'None' is not
// an instance of '{expected}'" for None.
std::string not_an_instance_text(PyObject* value, const char* expected);

// Raises `type` with one text argument.
void raise_text(PyObject* type, const std::string& message);

// A Python object created once per process, on first need. A thread that
// finds another creating it waits without holding the interpreter lock.
// The creator's claim names its process: a child forked while a thread of
// its parent was creating holds no such thread, so it takes the claim over
// and creates the object itself instead of waiting for good.
class ProcessObject {
 public:
  using Create = PyObject* (*)();
  // The object (borrowed, alive for the process), or nullptr with an
  // exception set.
  PyObject* get(Create create);

 private:
  std::atomic<PyObject*> value_{nullptr};
  std::atomic<pid_t> creator_{0};  // the claiming process, 0 when unclaimed
};

// The exception raised for internal faults; derives from BaseException.
PyObject* internal_fault_type();
void raise_internal_fault(const char* message);

using FastWithKeywords = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// A fast-call-with-keywords entry as the PyMethodDef field type.
inline PyCFunction fast_method(FastWithKeywords f) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// Runs the body of a C entry: a C++ exception escaping it becomes a Python
// exception (MemoryError, or the internal fault) so nothing unwinds into
// the interpreter. The one unwinding let through is the thread's own exit:
// at interpreter shutdown a thread that retakes the interpreter lock is
// ended by pthread_exit, whose forced unwind must reach the thread's start;
// swallowing it, or a noexcept frame in its way, aborts the process. That
// unwind is foreign to C++ (no exception object, so current_exception() is
// empty); it is recognised that way rather than caught by reference.
template <class Body>
PyObject* guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (const std::exception& e) {
    raise_internal_fault(e.what());
  } catch (...) {
    if (!std::current_exception()) throw;
    raise_internal_fault("unknown internal fault");
  }
  return nullptr;
}

}  // namespace pvpy
