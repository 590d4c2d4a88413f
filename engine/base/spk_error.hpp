// The failures of the DAF/SPK reader and their texts.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace pv {

// A file operation that failed or a read that came up short. `path` names
// the kernel file when the failure met an open one (empty when a file could
// not be opened: its opener names the path itself).
struct SpkIo {
  std::string text;
  std::string path{};
};
struct SpkMalformed {
  std::string text;
};
struct SpkUnsupportedSegmentType {
  std::int32_t data_type;
};
// A segment whose states are given in another frame than J2000 (code 1).
struct SpkUnsupportedFrame {
  std::int32_t frame;
};
struct SpkNoCoverage {
  std::int32_t center;
  std::int32_t target;
  double et;  // TDB seconds past J2000
};
struct SpkNoSegment {
  std::int32_t center;  // always 0: the chain search starts at the barycentre
  std::int32_t target;
};

using SpkError = std::variant<SpkIo, SpkMalformed, SpkUnsupportedSegmentType, SpkUnsupportedFrame,
                              SpkNoCoverage, SpkNoSegment>;

std::string spk_error_message(const SpkError& error);

}  // namespace pv
