/*
 * Moves structured values across the boundary by calling Python's json module. A Python value is
 * dumped to text and parsed by the engine's JSON reader, and engine JSON text is loaded back into
 * Python objects. Every step returns empty, with the Python error set, on failure.
 */
#include "json_bridge.hpp"

#include "binding.hpp"
#include "errors.hpp"

namespace pvpy {
namespace {

// The import runs on every call; after the first one Python hands back the module already loaded
// in sys.modules.
Ref call_json(const char* function, PyObject* argument) {
  Ref json(PyImport_ImportModule("json"));
  if (!json) return Ref();
  return call_method(json.get(), function, argument);
}

}  // namespace

std::optional<pv::JsonValue> python_to_json_value(PyObject* value) {
  Ref text = call_json("dumps", value);
  if (!text) return std::nullopt;
  Py_ssize_t size = 0;
  // The UTF-8 buffer belongs to text, which stays alive until read_json has finished with it.
  const char* data = PyUnicode_AsUTF8AndSize(text.get(), &size);
  if (!data) return std::nullopt;
  auto parsed = pv::read_json(std::string_view(data, static_cast<std::size_t>(size)));
  if (!parsed) {
    new_value_error(parsed.error());
    return std::nullopt;
  }
  return std::move(*parsed);
}

PyObject* json_text_to_python(const std::string& text) {
  Ref str(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!str) return nullptr;
  // release hands the new reference to the caller; a failed json.loads yields nullptr.
  return call_json("loads", str.get()).release();
}

}  // namespace pvpy
