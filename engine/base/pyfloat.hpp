// Float texts: fixed decimals, shortest round-trip form, and the rounding of
// reported numbers.
#pragma once

#include <string>

namespace pv {

// Fixed notation with `decimals` digits after the point, rounded from the
// exact binary value with ties to even ("NaN", "inf", "-inf" when not finite).
std::string format_fixed(double x, int decimals);

// Appends the shortest text that reads back to `x`: "0.0" for zero, plain
// decimal with at least one fractional digit when 1e-5 <= |x| < 1e16, else
// an exponent with its sign always written ("1e+16", "1.5e-7"). Non-finite
// values have no such form; callers write them as null.
void append_shortest(std::string& out, double x);

// The nearest float to x correctly rounded to `decimals` decimals (halfway
// values of the exact binary value go to the even digit): 2.675 -> 2.67,
// -0.0004 at 3 decimals -> -0.0. NaN and infinities pass unchanged.
double round_to_decimals(double x, unsigned decimals);

}  // namespace pv
