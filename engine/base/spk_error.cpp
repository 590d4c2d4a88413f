/*
 * Turns each SpkError alternative into a one-line message by visiting the variant with a function
 * object that has one overload per failure kind.
 */
#include "engine/base/spk_error.hpp"

#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

struct SpkErrorText {
  std::string operator()(const SpkIo& e) const { return "SPK I/O error: " + e.text; }
  std::string operator()(const SpkMalformed& e) const {
    return "malformed SPK file: " + e.text;
  }
  std::string operator()(const SpkUnsupportedSegmentType& e) const {
    return "unsupported SPK segment type " + std::to_string(e.data_type);
  }
  std::string operator()(const SpkUnsupportedFrame& e) const {
    return "unsupported SPK frame " + std::to_string(e.frame);
  }
  // The ET is printed with one decimal through format_fixed, rounded ties to even, so 125000000.25
  // appears as 125000000.2.
  std::string operator()(const SpkNoCoverage& e) const {
    return "no SPK segment for " + std::to_string(e.center) + " -> " +
           std::to_string(e.target) + " covers ET " + format_fixed(e.et, 1) + " s";
  }
  std::string operator()(const SpkNoSegment& e) const {
    return "kernel has no segment for " + std::to_string(e.center) + " -> " +
           std::to_string(e.target);
  }
};

}  // namespace

std::string spk_error_message(const SpkError& error) {
  // std::visit needs an overload for every alternative, so a new SpkError kind does not compile
  // until SpkErrorText has one.
  return std::visit(SpkErrorText{}, error);
}

}  // namespace pv
