// Orb settings: the built-in default object, the merge of a caller's object
// over it, the forgiving number reader every orb value and planet longitude
// from JSON passes through, and the fixed-star orb.
#pragma once

#include <optional>

#include "engine/base/error.hpp"
#include "engine/base/json.hpp"

namespace pv {

// An insertion-ordered JSON object, looked up by key when a search needs a
// value: "method", the three include flags (carried and echoed only),
// "aspect_orbs", "planet_orbs", "fixed_star_orb".
using OrbSettings = JsonObject;

// A new default object, keys in their fixed order, every number a float.
OrbSettings default_orb_settings();

// The caller's value merged over the defaults. Nothing, a non-object or an
// empty object gives the defaults. Only "method", "fixed_star_orb" and the
// entries of "aspect_orbs" and "planet_orbs" are taken; the include flags stay
// false. Fails with "not a number: {}" (fixed-star orb) or
// "{} must be an object, got {}" (an orb table that is not an object).
Result<OrbSettings> merge_orb_settings(const JsonValue* user);
inline Result<OrbSettings> merge_orb_settings(const std::optional<JsonValue>& user) {
  return merge_orb_settings(user ? &*user : nullptr);
}

// A JSON value as a float: booleans as 0 and 1, numbers, and texts that are
// numbers once trimmed of white space, lower-cased and rid of underscores
// ("inf", "-infinity", "nan" and decimal literals such as "1.", ".5",
// "-2.5e-3"). Fails with "not a number: {}" holding the caller's text, or the
// compact JSON of a null, array or object.
Result<double> lenient_number(const JsonValue& value);

// The "fixed_star_orb" of a merged object read as a number; 1.5 when absent.
Result<double> fixed_star_orb_setting(const OrbSettings& settings);

}  // namespace pv
