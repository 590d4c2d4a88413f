/*
 * Matches Python call arguments to an engine callable's declared parameters and converts them to
 * C++ values. match_arguments takes the vectorcall layout and match_tuple_arguments the
 * tuple-and-dict layout. Both fill one borrowed slot per parameter, raising TypeErrors worded like
 * Python's own. The convert_* functions then turn each slot into a double, bool, string or
 * integer. On failure they leave a Python error pending with a note that names the parameter. The
 * InternalFault exception type is created lazily, once per process, under a claim tagged with the
 * process id.
 */
#include "binding.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>

namespace pvpy {
namespace {

// Gives "Class.name()" or "name()", the prefix of every TypeError message raised here.
std::string callable_label(const CallableDescription& d) {
  std::string label;
  if (d.class_name) {
    label += d.class_name;
    label += '.';
  }
  label += d.name;
  label += "()";
  return label;
}

void raise_type_error(const std::string& message) { raise_text(PyExc_TypeError, message); }

// Gives "takes 2" when every parameter is required and "takes from 1 to 3" otherwise. It always
// returns false, so callers can return its result directly.
bool too_many_positional(const CallableDescription& d, Py_ssize_t nargs) {
  std::string m = callable_label(d) + " takes ";
  if (d.required == d.params.size()) {
    m += std::to_string(d.params.size());
  } else {
    m += "from " + std::to_string(d.required) + " to " + std::to_string(d.params.size());
  }
  m += " positional arguments but " + std::to_string(nargs) + (nargs == 1 ? " was" : " were") +
       " given";
  raise_type_error(m);
  return false;
}

// Only the first d.required slots are checked, after both positional and keyword placement.
// Returns true when none is empty.
bool missing_required(const CallableDescription& d, const Arguments& out) {
  std::size_t names[kMaxParams];
  std::size_t n = 0;
  for (std::size_t i = 0; i < d.required; ++i)
    if (!out.slot[i]) names[n++] = i;
  if (n == 0) return true;
  std::string m = callable_label(d) + " missing " + std::to_string(n) +
                  " required positional " + (n == 1 ? "argument" : "arguments") + ": ";
  for (std::size_t k = 0; k < n; ++k) {
    // Two names are joined as 'a' and 'b', three or more as 'a', 'b', and 'c'.
    if (k > 0) m += (n == 2) ? " and " : (k + 1 == n ? ", and " : ", ");
    m += '\'';
    m += d.params[names[k]];
    m += '\'';
  }
  raise_type_error(m);
  return false;
}

// The index of the parameter named by a keyword, or -1.
int parameter_index(const CallableDescription& d, std::string_view keyword) {
  for (std::size_t i = 0; i < d.params.size(); ++i)
    if (keyword == d.params[i]) return static_cast<int>(i);
  return -1;
}

// The view borrows the str's cached UTF-8 and is valid only while that object lives.
std::string_view utf8_view(PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (!data) {
    PyErr_Clear();  // a keyword with lone surrogates matches no parameter
    return {};
  }
  return {data, static_cast<std::size_t>(size)};
}

// Places one keyword argument; the first unknown name or repeated value
// fails the call.
bool assign_keyword(const CallableDescription& d, PyObject* keyword, PyObject* value,
                    Arguments& out) {
  const std::string_view name = utf8_view(keyword);
  const int index = parameter_index(d, name);
  if (index < 0) {
    raise_type_error(callable_label(d) + " got an unexpected keyword argument '" +
                     std::string(name) + "'");
    return false;
  }
  // A slot already filled, by position or by an earlier keyword, counts as a repeated value.
  if (out.slot[static_cast<std::size_t>(index)]) {
    raise_type_error(callable_label(d) + " got multiple values for argument '" +
                     std::string(name) + "'");
    return false;
  }
  out.slot[static_cast<std::size_t>(index)] = value;
  return true;
}

// A numpy bool is recognised by its type's __module__ being exactly "numpy" and its name being
// bool_ or bool. Lookup errors are cleared and count as no.
bool is_numpy_bool(PyObject* value) {
  PyTypeObject* type = Py_TYPE(value);
  Ref module(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
  if (!module) {
    PyErr_Clear();
    return false;
  }
  if (!PyUnicode_Check(module.get()) || utf8_view(module.get()) != "numpy") return false;
  const std::string name = type_name_of(value);
  return name == "bool_" || name == "bool";
}

bool not_an_instance(PyObject* value, const char* param, const char* expected) {
  raise_type_error(not_an_instance_text(value, expected));
  add_parameter_note(param);
  return false;
}

PyObject* create_internal_fault_type() {
  return PyErr_NewExceptionWithDoc(
      "pellinorvane_engine.InternalFault",
      "An internal fault of the engine (a failed internal check).", PyExc_BaseException,
      nullptr);
}

// The process-wide holder of the InternalFault type, filled on first use by internal_fault_type.
ProcessObject internal_fault;

}  // namespace

// In the vectorcall layout, keyword values follow the nargs positional values in args, and their
// names are in kwnames. Every slot holds a borrowed reference.
bool match_arguments(const CallableDescription& d, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, Arguments& out) {
  if (static_cast<std::size_t>(nargs) > d.params.size()) return too_many_positional(d, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) out.slot[static_cast<std::size_t>(i)] = args[i];
  const Py_ssize_t nkw = kwnames ? PyTuple_Size(kwnames) : 0;
  for (Py_ssize_t k = 0; k < nkw; ++k)
    if (!assign_keyword(d, PyTuple_GetItem(kwnames, k), args[nargs + k], out)) return false;
  return missing_required(d, out);
}

bool match_tuple_arguments(const CallableDescription& d, PyObject* args, PyObject* kwargs,
                           Arguments& out) {
  const Py_ssize_t nargs = PyTuple_Size(args);
  // PyTuple_Size returns -1 with an error pending when args is not a tuple.
  if (nargs < 0) return false;
  if (static_cast<std::size_t>(nargs) > d.params.size()) return too_many_positional(d, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i)
    out.slot[static_cast<std::size_t>(i)] = PyTuple_GetItem(args, i);
  if (kwargs) {
    Py_ssize_t pos = 0;
    PyObject* key;
    PyObject* value;
    // Keywords are placed in dict order, so the first bad keyword in that order is the one
    // reported.
    while (PyDict_Next(kwargs, &pos, &key, &value))
      if (!assign_keyword(d, key, value, out)) return false;
  }
  return missing_required(d, out);
}

void add_parameter_note(const char* param) {
  // The pending exception is taken, given the note and restored. With no pending error, nothing
  // happens.
  PyObject* exc = PyErr_GetRaisedException();
  if (!exc) return;
  const std::string note = std::string("while processing '") + param + "'";
  Ref text(PyUnicode_FromStringAndSize(note.data(), static_cast<Py_ssize_t>(note.size())));
  Ref result = text ? call_method(exc, "add_note", text.get()) : Ref();
  // A failure to add the note must not replace the conversion's own error.
  if (!result) PyErr_Clear();
  PyErr_SetRaisedException(exc);
}

Ref call_method(PyObject* object, const char* name, PyObject* argument) {
  Ref method(PyObject_GetAttrString(object, name));
  if (!method) return Ref();
  // Returns null, with the Python error pending, when either the lookup or the call fails.
  return Ref(PyObject_CallFunctionObjArgs(method.get(), argument, nullptr));
}

bool convert_float(PyObject* value, const char* param, double& out) {
  out = PyFloat_AsDouble(value);
  // -1.0 is also a valid result, so only a pending error marks a failure.
  if (out == -1.0 && PyErr_Occurred()) {
    add_parameter_note(param);
    return false;
  }
  return true;
}

namespace {

// Python's own text of a float: "nan", "inf", "91.0", "1e+308".
std::string float_text(double value) {
  // Any failure is cleared and gives "?".
  Ref number(PyFloat_FromDouble(value));
  Ref text(number ? PyObject_Repr(number.get()) : nullptr);
  if (!text) {
    PyErr_Clear();
    return "?";
  }
  return std::string(utf8_view(text.get()));
}

// Raises a ValueError such as "x must be between -90 and 90, got 91.0" and always returns false.
bool refuse_float(const char* param, const std::string& rule, double value) {
  raise_text(PyExc_ValueError, std::string(param) + " must be " + rule + ", got " +
                                   float_text(value));
  add_parameter_note(param);
  return false;
}

}  // namespace

bool convert_finite_float(PyObject* value, const char* param, double& out) {
  if (!convert_float(value, param, out)) return false;
  if (!std::isfinite(out)) return refuse_float(param, "a finite number", out);
  return true;
}

bool convert_finite_float(PyObject* value, const char* param, int bound, double& out) {
  if (!convert_finite_float(value, param, out)) return false;
  // The bound is inclusive: with 90, both -90 and 90 pass and 90.5 is refused.
  if (out < -bound || out > bound) {
    const std::string b = std::to_string(bound);
    return refuse_float(param, "between -" + b + " and " + b, out);
  }
  return true;
}

bool convert_bool(PyObject* value, const char* param, bool& out) {
  // Only the two singletons are taken directly; an int such as 1 is refused as not an instance of
  // bool.
  if (value == Py_True || value == Py_False) {
    out = value == Py_True;
    return true;
  }
  if (is_numpy_bool(value)) {
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) {
      add_parameter_note(param);
      return false;
    }
    out = truth == 1;
    return true;
  }
  return not_an_instance(value, param, "bool");
}

bool convert_text(PyObject* value, const char* param, std::string& out) {
  if (!PyUnicode_Check(value)) return not_an_instance(value, param, "str");
  Py_ssize_t size = 0;
  // Fails for text with lone surrogates, leaving the encoding error pending with the parameter
  // note.
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (!data) {
    add_parameter_note(param);
    return false;
  }
  out.assign(data, static_cast<std::size_t>(size));
  return true;
}

bool convert_i64(PyObject* value, const char* param, std::int64_t min, std::int64_t max,
                 std::int64_t& out) {
  // PyNumber_Index accepts ints and objects with __index__; a float is refused with a TypeError.
  Ref index(PyNumber_Index(value));
  if (!index) {
    add_parameter_note(param);
    return false;
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  if (v == -1 && PyErr_Occurred()) {
    add_parameter_note(param);
    return false;
  }
  // A value beyond long long and one outside [min, max] raise the same OverflowError text.
  if (overflow != 0 || v < min || v > max) {
    raise_text(PyExc_OverflowError, "out of range integral type conversion attempted");
    add_parameter_note(param);
    return false;
  }
  out = v;
  return true;
}

std::string not_an_instance_text(PyObject* value, const char* expected) {
  std::string m = "'";
  // This gives "'None' is not an instance of 'str'" for None, and "'int' object is not an instance
  // of 'str'" otherwise.
  if (value == Py_None) {
    m += "None' is not an instance of '";
  } else {
    m += type_name_of(value);
    m += "' object is not an instance of '";
  }
  m += expected;
  m += '\'';
  return m;
}

std::string type_name_of(PyObject* value) {
  Ref name(PyType_GetName(Py_TYPE(value)));
  if (!name) {
    PyErr_Clear();
    return "object";
  }
  return std::string(utf8_view(name.get()));
}

void raise_text(PyObject* type, const std::string& message) {
  // "replace" turns invalid UTF-8 into U+FFFD. If the text cannot be made, its own error stays
  // pending.
  Ref text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()),
                                "replace"));
  if (text) PyErr_SetObject(type, text.get());
}

namespace {

// Gives a claim up when its holder leaves without the object: a failed
// creation, or a thread ended inside it by the interpreter's shutdown, so
// that another thread can try.
class ClaimRelease {
 public:
  explicit ClaimRelease(std::atomic<pid_t>& creator) : creator_(creator) {}
  ~ClaimRelease() { creator_.store(0, std::memory_order_release); }
  ClaimRelease(const ClaimRelease&) = delete;
  ClaimRelease& operator=(const ClaimRelease&) = delete;

 private:
  std::atomic<pid_t>& creator_;
};

}  // namespace

PyObject* ProcessObject::get(Create create) {
  // Once the value is stored, it is returned without taking the claim.
  if (PyObject* ready = value_.load(std::memory_order_acquire)) return ready;
  // The claim is tagged with the process id, so after a fork the child treats the parent's claim
  // as free.
  const pid_t self = ::getpid();
  for (;;) {
    pid_t holder = creator_.load(std::memory_order_acquire);
    // Unclaimed, or claimed by a parent process whose creating thread was
    // not forked along: the claim is free to take.
    if (holder != self) {
      // A failed exchange reloads holder and the loop tries again.
      if (creator_.compare_exchange_strong(holder, self, std::memory_order_acq_rel)) break;
      continue;
    }
    // Another thread of this process creates it. Waiting without the
    // interpreter lock lets a creator that runs other Python threads finish;
    // a thread ended by the shutdown while retaking the lock holds nothing.
    {
      GilRelease released;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (PyObject* ready = value_.load(std::memory_order_acquire)) return ready;
  }
  // From here this thread holds the claim. It is dropped on every return, so a failed creation
  // lets a later call try again.
  ClaimRelease release(creator_);
  // Checked again, because another thread may have stored the value after the fast path and before
  // this claim was taken.
  PyObject* object = value_.load(std::memory_order_acquire);
  if (!object) {
    object = create();
    // A null result is not stored; create's Python error stays pending and the caller gets null.
    if (object) value_.store(object, std::memory_order_release);
  }
  return object;
}

PyObject* internal_fault_type() { return internal_fault.get(create_internal_fault_type); }

void raise_internal_fault(const char* message) {
  PyObject* type = internal_fault_type();
  if (!type) return;  // the creation failure is already pending
  raise_text(type, message);
}

}  // namespace pvpy
