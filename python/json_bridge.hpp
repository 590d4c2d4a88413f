// Structured values across the boundary: Python values enter the engine as
// JSON values through json.dumps; result records leave it as JSON text read
// by json.loads.
#pragma once

#include <Python.h>

#include <optional>
#include <string>

#include "engine/base/json.hpp"

namespace pvpy {

// json.dumps(value) read by the engine's JSON reader; nullopt with the
// Python error set (a reading failure is ValueError with the reader's text).
std::optional<pv::JsonValue> python_to_json_value(PyObject* value);

// json.loads of compact JSON text; nullptr with the Python error set.
PyObject* json_text_to_python(const std::string& text);

// Writes `record` with its JSON writer into one growable buffer and hands
// the text to json.loads.
template <class Record, class Writer>
PyObject* result_to_python(const Record& record, Writer&& write) {
  std::string buffer;
  buffer.reserve(128);
  pv::JsonWriter w(buffer);
  write(w, record);
  return json_text_to_python(buffer);
}

}  // namespace pvpy
