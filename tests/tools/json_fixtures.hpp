// Small helpers for tests that feed the engine JSON values and read its
// invalid-input errors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"

namespace pv::testing {

// A JSON text the test writes; a text that does not read fails the test.
inline JsonValue json(std::string_view text) {
  auto v = read_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : JsonValue{};
}

// The message of an invalid-input error, or a marker for any other kind.
inline std::string message_of(const EngineErrorKind& e) {
  const auto* invalid = std::get_if<InvalidInput>(&e);
  return invalid ? invalid->message : "(not an invalid-input error)";
}

}  // namespace pv::testing
