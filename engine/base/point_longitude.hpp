// A chart point reduced to what the aspect searches, lots and fixed stars
// need: its name and its ecliptic longitude.
#pragma once

#include <string>

namespace pv {

struct PointLongitude {
  std::string name;  // compared as an exact string ("Sun", "North Node", ...)
  double longitude;  // ecliptic longitude in degrees, as given (not normalised)
};

}  // namespace pv
