#include "engine/chart/receptions.hpp"

#include <array>
#include <cstdint>

#include "engine/base/angles.hpp"
#include "engine/base/json.hpp"
#include "engine/base/pyfloat.hpp"

namespace pv {
namespace {

// The points that take part in antiscia.
constexpr std::array<std::string_view, 9> antiscia_points{
    "Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Ascendant", "Midheaven"};

constexpr double antiscion_orb = 1.0;

// The domicile and exaltation bits of a list of dignity words.
constexpr std::uint8_t rulership_flags = 0b11;

bool holds_rulership(const DignityWords& words) { return (words.flags & rulership_flags) != 0; }

bool takes_part_in_antiscia(std::string_view name) {
  for (std::string_view n : antiscia_points) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace

std::vector<Reception> chart_receptions(std::span<const PointEntry> points,
                                        AspectLookup aspects, DignityScheme scheme) {
  // The first point of each classical planet, in Chaldean order, with the
  // dignity words of every planet at its place.
  struct Candidate {
    std::size_t planet;  // position in the Chaldean order
    const PointEntry* point;
    std::array<DignityWords, chaldean_order.size()> held_here;
  };
  std::array<Candidate, chaldean_order.size()> candidates;
  std::size_t n = 0;
  for (std::size_t k = 0; k < chaldean_order.size(); ++k) {
    for (const PointEntry& p : points) {
      if (p.name == chaldean_order[k]) {
        candidates[n++] = {k, &p, dignities_of_planets_at(p.longitude, scheme)};
        break;
      }
    }
  }

  std::vector<Reception> out;
  for (std::size_t i = 0; i < n; ++i) {
    const Candidate& received = candidates[i];
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;  // the candidates' names differ by construction
      const Candidate& receiver = candidates[j];
      const DignityWords& held = received.held_here[receiver.planet];
      if (held.empty()) continue;
      // Only domicile and exaltation, held on both sides, make a reception
      // mutual; triplicity, bound and face never do.
      const bool mutual =
          holds_rulership(held) && holds_rulership(receiver.held_here[received.planet]);
      const auto aspect = aspects.find(aspects.context, received.point->name, receiver.point->name);
      if (!aspect && !mutual) continue;
      Reception r;
      r.planet = received.point->name;
      r.receiver = receiver.point->name;
      r.dignities = held;
      r.mutual = mutual;
      if (aspect) r.aspect = std::string(*aspect);
      out.push_back(std::move(r));
    }
  }
  return out;
}

std::vector<AntiscionContact> antiscia_contacts(std::span<const ChartPlanet> points) {
  std::vector<AntiscionContact> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!takes_part_in_antiscia(points[i].name)) continue;
    const double l = points[i].ecliptic_longitude;
    const struct {
      std::string_view kind;
      double value;
    } reflections[] = {{"antiscion", normalize_degrees(180.0 - l)},
                       {"contra_antiscion", normalize_degrees(360.0 - l)}};
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      if (!takes_part_in_antiscia(points[j].name)) continue;
      for (const auto& reflection : reflections) {
        // A longitude that is not a number makes no contact.
        const double orb = separation_degrees(reflection.value, points[j].ecliptic_longitude);
        if (orb <= antiscion_orb) {
          out.push_back({points[i].name, points[j].name, reflection.kind, round_to_decimals(orb, 2)});
        }
      }
    }
  }
  return out;
}

void reception_to_json(JsonWriter& w, const Reception& r) {
  w.begin_object();
  w.field("planet", r.planet);
  w.field("receiver", r.receiver);
  w.key("dignities");
  w.begin_array();
  for (std::string_view word : r.dignities) w.string(word);
  w.end_array();
  w.field("mutual", r.mutual);
  w.field("aspect", r.aspect);
  w.end_object();
}

void antiscion_contact_to_json(JsonWriter& w, const AntiscionContact& c) {
  w.begin_object();
  w.field("body1", c.body1);
  w.field("body2", c.body2);
  w.field("kind", c.kind);
  w.field("orb", c.orb);
  w.end_object();
}

}  // namespace pv
