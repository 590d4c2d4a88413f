// The engine's one error value. Every operation that can fail returns its
// result or an EngineErrorKind, which travels back unchanged to the caller.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/base/spk_error.hpp"

namespace pv {

// A date no loaded kernel can serve. `coverage` is the combined span of the
// loaded kernels, absent when none is loaded.
struct OutOfRange {
  double jd;
  std::optional<std::pair<double, double>> coverage;
};

struct InvalidInput {
  std::string message;
};

using EngineErrorKind = std::variant<OutOfRange, SpkError, InvalidInput>;

template <class T>
using Result = std::expected<T, EngineErrorKind>;

inline std::unexpected<EngineErrorKind> invalid_input(std::string message) {
  return std::unexpected<EngineErrorKind>(InvalidInput{std::move(message)});
}

inline std::unexpected<EngineErrorKind> kernel_fault(SpkError error) {
  return std::unexpected<EngineErrorKind>(std::move(error));
}

// A kernel read that failed or came up short (`Io`): unlike a body or a date
// the kernel lacks, it ends the call, so that no result is made from a file
// that can no longer be read.
inline bool is_read_failure(const SpkError& error) { return std::holds_alternative<SpkIo>(error); }
inline bool is_read_failure(const EngineErrorKind& error) {
  const auto* spk = std::get_if<SpkError>(&error);
  return spk && is_read_failure(*spk);
}

std::string engine_error_message(const EngineErrorKind& error);

}  // namespace pv
