/*
 * Formats doubles as text and rounds them through decimal text. format_fixed prints a fixed number
 * of decimals. append_shortest lays out the shortest round-trip digits as a plain decimal between
 * 1e-5 and 1e16 and in scientific form elsewhere. round_to_decimals rounds by printing in fixed
 * form and reading the text back.
 */
#include "pyfloat.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace pv {

std::string format_fixed(double x, int decimals) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buf[400];  // the widest double in fixed notation has 309 integer digits
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  // An error gives an empty string rather than a partial one.
  if (ec != std::errc{}) return std::string(buf, buf);  // beyond 60-odd decimals only
  return std::string(buf, end);
}

// Zero keeps its sign, and every plain-decimal result ends with at least one fractional digit.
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
  // Twenty places are enough, since a double needs at most 17 significant digits to round-trip.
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
    // For example, 0.00123 has digits "123" and exponent -3, which gives "0." then two zeros then
    // "123".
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
  // For example, 1e20 gives "1e+20" and 1.5e-7 gives "1.5e-7"; the exponent is not zero-padded.
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, static_cast<std::size_t>(n - 1));
  }
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(exponent));
}

// Rounding follows the exact binary value of x. Non-finite input, or text that does not fit,
// returns x unchanged.
double round_to_decimals(double x, unsigned decimals) {
  if (!std::isfinite(x)) return x;
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed,
                                       static_cast<int>(decimals));
  if (ec != std::errc{}) return x;
  double result = x;
  std::from_chars(buf, end, result);
  return result;
}

}  // namespace pv
