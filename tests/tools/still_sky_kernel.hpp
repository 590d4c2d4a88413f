// A small kernel for tests of the Sun's daily motion near a kernel's ends:
// the Sun, the Earth and the Jupiter and Saturn barycentres stand still
// (one-coefficient type-2 records), so the Sun rises and sets once a
// sidereal day, and the kernel covers exactly the span asked for.
#pragma once

#include "engine/astronomy/ephemeris/kernels.hpp"

namespace pv::testing {

// A set holding one such kernel covering [first_jd, last_jd] (TDB Julian
// days) in records of `record_days`; empty if the file cannot be read back.
KernelSet still_sky_kernels(double first_jd, double last_jd, double record_days = 0.25);

}  // namespace pv::testing
