#include "engine/base/pyfloat.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <system_error>

namespace pv {

std::string format_fixed(double x, int decimals) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[400];  // the widest double in fixed notation has 309 integer digits
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return std::string(buf, buf);  // beyond 60-odd decimals only
  return std::string(buf, end);
}

void append_shortest(std::string& out, double x) {
  if (x == 0.0) {
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = p;
  while (e < end && *e != 'e') ++e;
  char digits[20];
  int n = 0;
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits[n++] = *q;
  int exponent = 0;
  const char* exponent_text = e + 1;
  if (*exponent_text == '+') ++exponent_text;  // from_chars reads no plus sign
  std::from_chars(exponent_text, end, exponent);

  const double magnitude = std::fabs(x);
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(n));
    } else if (exponent + 1 >= n) {
      out.append(digits, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
      out += ".0";
    } else {
      out.append(digits, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out.append(digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, static_cast<std::size_t>(n - 1));
  }
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exponent));
}

namespace {

// round_to_decimals without the text round trip, for the common case of few
// decimals and moderate magnitudes. x * 10^n is split exactly into its
// rounded product y and the product's error e (an fma), the integer nearest
// to y + e is found with ties to even, and that integer divided by 10^n is
// the correctly rounded quotient, i.e. the float nearest to the decimal.
// Returns false when the case is not covered.
bool round_fast(double x, unsigned decimals, double& out) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals >= std::size(kPowers)) return false;
  const double p = kPowers[decimals];
  const double ax = std::fabs(x);
  const double y = ax * p;
  // Below 2^50 the fraction of y is exact and |e| <= 1/16. e is read only
  // when y >= 1/4, where x is far from underflow and e is exact.
  if (!(y < 0x1p50)) return false;
  const double e = std::fma(ax, p, -y);
  const double n = std::floor(y);
  const double f = y - n;  // exact; the true fraction is f + e, in (-1/16, 17/16)
  bool up;
  if (f < 0.25) {
    up = false;
  } else if (f > 0.75) {
    up = true;
  } else {
    const double h = f - 0.5;  // exact (Sterbenz)
    up = h > -e || (h == -e && (static_cast<std::int64_t>(n) & 1) != 0);
  }
  out = std::copysign((n + (up ? 1.0 : 0.0)) / p, x);
  return true;
}

}  // namespace

double round_to_decimals(double x, unsigned decimals) {
  if (!std::isfinite(x)) return x;
  if (double fast; round_fast(x, decimals, fast)) return fast;
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed,
                                       static_cast<int>(decimals));
  if (ec != std::errc{}) return x;
  double result = x;
  std::from_chars(buf, end, result);
  return result;
}

}  // namespace pv
