// Election criteria from Python: any value json.dumps accepts, read by the
// engine's criteria reader; None or absent means every default.
#pragma once

#include <Python.h>

#include <optional>

#include "engine/electional/criteria.hpp"

namespace pvpy {

// The criteria record, or nullopt with the Python error set (ValueError
// "election criteria: ..." for criteria the reader refuses). `criteria` may
// be nullptr (not passed).
std::optional<pv::ElectionCriteria> election_criteria_from_python(PyObject* criteria);

}  // namespace pvpy
