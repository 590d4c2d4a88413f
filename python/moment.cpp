#include "moment.hpp"

#include "binding.hpp"

namespace pvpy {
namespace {

std::optional<pv::Moment> moment_from_text(PyObject* value) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (!data) return std::nullopt;
  auto moment = pv::parse_iso8601(std::string_view(data, static_cast<std::size_t>(size)));
  if (!moment) {
    raise_text(PyExc_ValueError, pv::invalid_utc_message(moment.error()));
    return std::nullopt;
  }
  return *moment;
}

Ref as_utc(PyObject* value) {
  Ref datetime(PyImport_ImportModule("datetime"));
  if (!datetime) return Ref();
  Ref timezone(PyObject_GetAttrString(datetime.get(), "timezone"));
  if (!timezone) return Ref();
  Ref utc(PyObject_GetAttrString(timezone.get(), "utc"));
  if (!utc) return Ref();
  return call_method(value, "astimezone", utc.get());
}

}  // namespace

std::optional<pv::Moment> moment_from_python(PyObject* value) {
  if (PyUnicode_Check(value)) return moment_from_text(value);

  Ref tzinfo(PyObject_GetAttrString(value, "tzinfo"));
  if (!tzinfo) return std::nullopt;
  Ref utc_value = tzinfo.get() == Py_None ? Ref::borrow(value) : as_utc(value);
  if (!utc_value) return std::nullopt;

  static constexpr const char* kFields[] = {"year",   "month",  "day",        "hour",
                                            "minute", "second", "microsecond"};
  long long fields[7];
  for (int i = 0; i < 7; ++i) {
    Ref field(PyObject_GetAttrString(utc_value.get(), kFields[i]));
    if (!field) return std::nullopt;
    fields[i] = PyLong_AsLongLong(field.get());
    if (fields[i] == -1 && PyErr_Occurred()) return std::nullopt;
  }
  const auto moment = pv::checked_moment_from_civil(fields[0], fields[1], fields[2], fields[3],
                                                    fields[4], fields[5], fields[6]);
  if (!moment) {
    raise_text(PyExc_OverflowError, "date-time is outside the range of moments");
    return std::nullopt;
  }
  return *moment;
}

}  // namespace pvpy
