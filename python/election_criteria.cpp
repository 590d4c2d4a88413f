/*
 * Reads Python election criteria into the engine's record. An absent value or None gives the
 * defaults directly; anything else goes through the JSON bridge and the engine's criteria reader.
 */
#include "election_criteria.hpp"

#include "errors.hpp"
#include "json_bridge.hpp"

namespace pvpy {

std::optional<pv::ElectionCriteria> election_criteria_from_python(PyObject* criteria) {
  // No json round trip for the defaults.
  if (!criteria || criteria == Py_None) return pv::ElectionCriteria{};
  const auto value = python_to_json_value(criteria);
  if (!value) return std::nullopt;
  auto read = pv::election_criteria_from_json(*value);
  if (!read) {
    exception_from_engine_error(read.error());
    return std::nullopt;
  }
  return std::move(*read);
}

}  // namespace pvpy
