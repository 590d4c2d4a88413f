// Receptions between the classical planets (one planet standing where
// another holds dignity, reported when the two aspect each other or the
// reception is mutual) and antiscia (contacts by reflection across the
// solstitial and equinoctial axes).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chart/chart_points.hpp"
#include "engine/chart/dignities.hpp"

namespace pv {

class JsonWriter;

// A chart point as the reception rule reads it.
struct PointEntry {
  std::string_view name;
  double longitude;  // degrees
  double speed;      // degrees per day
};

struct Reception {
  std::string planet;    // the received planet
  std::string receiver;  // the planet holding dignity at the received planet's place
  DignityWords dignities;  // never empty
  bool mutual = false;     // by domicile or exaltation on both sides
  std::optional<std::string> aspect;  // the aspect type between the two, if any
};

struct AntiscionContact {
  std::string body1;
  std::string body2;
  std::string_view kind;  // "antiscion" or "contra_antiscion"
  double orb;             // degrees, rounded to 2 decimals
};

// Finds the aspect type between two named points, in either order, or none.
struct AspectLookup {
  const void* context;
  std::optional<std::string_view> (*find)(const void* context, std::string_view a,
                                          std::string_view b);
};

// The receptions among the first point of each classical planet, by the
// received planet in Chaldean order, then by the receiver in the same order;
// a mutual pair is listed twice, once from each side.
std::vector<Reception> chart_receptions(std::span<const PointEntry> points,
                                        AspectLookup aspects, DignityScheme scheme);

// The same over any list of aspect records with `body1`, `body2` and
// `aspect_type` members (the chart's aspects, or aspects read back from a
// chart): the first aspect between the two planets, in either order, counts.
template <class AspectList>
std::vector<Reception> chart_receptions(std::span<const PointEntry> points,
                                        const AspectList& aspects, DignityScheme scheme) {
  AspectLookup lookup{
      &aspects,
      [](const void* context, std::string_view a,
         std::string_view b) -> std::optional<std::string_view> {
        for (const auto& x : *static_cast<const AspectList*>(context)) {
          const std::string_view b1 = x.body1, b2 = x.body2;
          if ((b1 == a && b2 == b) || (b1 == b && b2 == a)) return std::string_view(x.aspect_type);
        }
        return std::nullopt;
      }};
  return chart_receptions(points, lookup, scheme);
}

// The antiscion (180 - L) and contra-antiscion (360 - L) contacts within
// 1 degree among the seven planets and the two angles, each pair once with
// the earlier point of the chart first.
std::vector<AntiscionContact> antiscia_contacts(std::span<const ChartPlanet> points);

// Objects with the keys in field order; a missing aspect is null.
void reception_to_json(JsonWriter& w, const Reception& reception);
void antiscion_contact_to_json(JsonWriter& w, const AntiscionContact& contact);
inline void write_json(JsonWriter& w, const Reception& r) { reception_to_json(w, r); }
inline void write_json(JsonWriter& w, const AntiscionContact& c) { antiscion_contact_to_json(w, c); }

}  // namespace pv
