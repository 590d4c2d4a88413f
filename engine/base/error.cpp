/*
 * Turns an EngineErrorKind into its message by visiting the variant with EngineErrorText, which
 * has one overload for each alternative; the Julian days in the date message go through
 * format_fixed with 1 as its second argument.
 */
#include "engine/base/error.hpp"

#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

struct EngineErrorText {
  std::string operator()(const OutOfRange& e) const {
    // An empty coverage means no kernel is loaded, so this message names no span.
    if (!e.coverage)
      return "JD " + format_fixed(e.jd, 1) + " cannot be computed: no ephemeris loaded";
    return "JD " + format_fixed(e.jd, 1) + " is outside the loaded ephemeris coverage (JD " +
           format_fixed(e.coverage->first, 1) + " to " + format_fixed(e.coverage->second, 1) +
           ")";
  }
  // A read that failed while computing names its file, as the loader does.
  std::string operator()(const SpkError& e) const {
    const auto* io = std::get_if<SpkIo>(&e);
    // Only an Io error with a non-empty path gets the path and a colon in front; every other
    // kernel error keeps the bare spk_error_message text.
    if (io && !io->path.empty()) return io->path + ": " + spk_error_message(e);
    return spk_error_message(e);
  }
  std::string operator()(const InvalidInput& e) const { return "invalid input: " + e.message; }
};

}  // namespace

std::string engine_error_message(const EngineErrorKind& error) {
  return std::visit(EngineErrorText{}, error);
}

}  // namespace pv
