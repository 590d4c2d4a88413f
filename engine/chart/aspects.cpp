#include "engine/chart/aspects.hpp"

#include <cmath>
#include <unordered_map>

#include "engine/base/angles.hpp"
#include "engine/base/pyfloat.hpp"

namespace pv {

namespace {

constexpr double kDefaultAspectOrb = 8.0;
constexpr double kDefaultPlanetOrb = 5.0;

bool is_node_pair(std::string_view a, std::string_view b) {
  return (a == "North Node" && b == "South Node") || (a == "South Node" && b == "North Node");
}

enum class OrbMethod { plain, moiety_hybrid, moiety_traditional, moiety_aspect_weighted };

// One orb setting read with lenient_number ahead of the walk. A value that
// does not read keeps a pointer to itself, so that the walk can fail with its
// text exactly when it reaches the setting, as a walk reading it there would.
struct OrbValue {
  double value;
  const JsonValue* unreadable;
};

OrbValue read_orb(const JsonValue* v, double fallback) {
  if (v == nullptr) return {fallback, nullptr};
  const Result<double> x = lenient_number(*v);
  if (!x) return {0.0, v};
  return {*x, nullptr};
}

OrbValue read_orb(const JsonObject* table, std::string_view key, double fallback) {
  return read_orb(table ? table->find(key) : nullptr, fallback);
}

std::unexpected<EngineErrorKind> unreadable_error(const OrbValue& orb) {
  return std::unexpected(lenient_number(*orb.unreadable).error());
}

// The settings one walk reads, looked up once per search instead of once per
// row and pair.
struct AspectOrbs {
  OrbMethod method;
  std::array<OrbValue, aspect_rows.size()> aspect;  // the aspect orb c of each row
  std::array<bool, aspect_rows.size()> listed;      // aspect_orbs holds the row's name
  const JsonObject* planet_orbs;
};

OrbMethod method_of(const OrbSettings& settings) {
  const JsonValue* v = settings.find("method");
  const std::string* text = v ? v->as_string() : nullptr;
  if (text == nullptr) return OrbMethod::plain;
  if (*text == "moiety_hybrid") return OrbMethod::moiety_hybrid;
  if (*text == "moiety_traditional") return OrbMethod::moiety_traditional;
  if (*text == "moiety_aspect_weighted") return OrbMethod::moiety_aspect_weighted;
  return OrbMethod::plain;
}

const JsonObject* table_of(const OrbSettings& settings, std::string_view key) {
  const JsonValue* v = settings.find(key);
  return v ? v->as_object() : nullptr;
}

AspectOrbs resolve_orbs(const OrbSettings& settings) {
  AspectOrbs orbs;
  orbs.method = method_of(settings);
  const JsonObject* aspect_orbs = table_of(settings, "aspect_orbs");
  for (std::size_t i = 0; i < aspect_rows.size(); ++i) {
    orbs.aspect[i] = read_orb(aspect_orbs, aspect_rows[i].name, kDefaultAspectOrb);
    orbs.listed[i] = aspect_orbs != nullptr && aspect_orbs->find(aspect_rows[i].name) != nullptr;
  }
  orbs.planet_orbs = table_of(settings, "planet_orbs");
  return orbs;
}

// A point's planet orb; only the moiety methods read it.
OrbValue planet_orb(const AspectOrbs& orbs, std::string_view name) {
  if (orbs.method == OrbMethod::plain) return {kDefaultPlanetOrb, nullptr};
  return read_orb(orbs.planet_orbs, name, kDefaultPlanetOrb);
}

// The planet orbs of a whole list of points. A search looks up every point's
// name, so past a few dozen members the table's names are hashed once:
// n points against k names then cost O(n + k) rather than O(n k). The first
// member of a name wins, as in JsonObject::find.
class PlanetOrbLookup {
 public:
  explicit PlanetOrbLookup(const AspectOrbs& orbs) : orbs_(orbs) {
    const JsonObject* table = orbs.planet_orbs;
    if (orbs.method == OrbMethod::plain || table == nullptr ||
        table->members.size() <= kScanLimit)
      return;
    index_.reserve(table->members.size());
    for (const JsonMember& m : table->members) index_.try_emplace(m.key, &m.value);
  }

  OrbValue operator()(std::string_view name) const {
    if (index_.empty()) return planet_orb(orbs_, name);
    const auto hit = index_.find(name);
    return read_orb(hit == index_.end() ? nullptr : hit->second, kDefaultPlanetOrb);
  }

 private:
  // Up to this many members a scan is cheaper than hashing; the default
  // table has sixteen.
  static constexpr std::size_t kScanLimit = 32;

  const AspectOrbs& orbs_;
  std::unordered_map<std::string_view, const JsonValue*> index_;
};

// Walks the rows in table order; the first whose allowed orb reaches the
// deviation wins (a NaN orb or deviation never does).
Result<std::optional<AspectMatch>> walk_rows(const AspectOrbs& orbs, const OrbValue& p1,
                                             const OrbValue& p2, double separation) {
  for (std::size_t i = 0; i < aspect_rows.size(); ++i) {
    const AspectRow& row = aspect_rows[i];
    const OrbValue& c = orbs.aspect[i];
    if (c.unreadable) return unreadable_error(c);
    double allowed = c.value;
    if (orbs.method != OrbMethod::plain) {
      if (p1.unreadable) return unreadable_error(p1);
      if (p2.unreadable) return unreadable_error(p2);
      double t = (p1.value + p2.value) * 0.5;  // the moiety
      if (orbs.method == OrbMethod::moiety_hybrid) {
        if (c.value < t) t = c.value;
      } else if (orbs.method == OrbMethod::moiety_aspect_weighted) {
        // The conjunction orb k is the first row's c, read (and found
        // readable) before any later row is reached.
        const double k = orbs.aspect[0].value;
        if (orbs.listed[i] && k > 0.0)
          t = t * (c.value / k);
        else
          t = t * row.weight;
      }
      // Rounding to 2 decimals moves t by at most 0.005, so a deviation
      // clearly beyond t is no match whatever the rounding gives.
      if (std::fabs(separation - row.angle) > t + 0.01) continue;
      allowed = round_to_decimals(t, 2);
    }
    const double deviation = std::fabs(separation - row.angle);
    if (allowed >= deviation) return AspectMatch{&row, deviation, allowed};
  }
  return std::nullopt;
}

}  // namespace

Result<std::optional<AspectMatch>> find_aspect(const OrbSettings& settings,
                                               std::string_view name1, std::string_view name2,
                                               double separation) {
  const AspectOrbs orbs = resolve_orbs(settings);
  return walk_rows(orbs, planet_orb(orbs, name1), planet_orb(orbs, name2), separation);
}

Result<std::vector<Aspect>> chart_aspects(std::span<const PointLongitude> points,
                                          const OrbSettings& settings) {
  const AspectOrbs orbs = resolve_orbs(settings);
  const PlanetOrbLookup planet_orb_of(orbs);
  std::vector<OrbValue> point_orbs;
  point_orbs.reserve(points.size());
  for (const PointLongitude& p : points) point_orbs.push_back(planet_orb_of(p.name));

  std::vector<Aspect> aspects;
  aspects.reserve(4 * points.size());  // a chart of n points has about 2.5 n aspects
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const PointLongitude& a = points[i];
      const PointLongitude& b = points[j];
      if (is_node_pair(a.name, b.name)) continue;
      const double separation = separation_degrees(a.longitude, b.longitude);
      const Result<std::optional<AspectMatch>> match =
          walk_rows(orbs, point_orbs[i], point_orbs[j], separation);
      if (!match) return std::unexpected(match.error());
      if (!*match) continue;
      const AspectMatch& m = **match;
      aspects.emplace_back(a.name, b.name, m.row->name, m.row->symbol, m.row->angle,
                           round_to_decimals(m.deviation, 2),
                           round_to_decimals(m.allowed_orb, 2), m.row->is_major, true);
    }
  }
  return aspects;
}

Result<std::vector<CrossAspect>> find_cross_aspects(std::span<const PointLongitude> base,
                                                    std::span<const PointLongitude> overlay,
                                                    const JsonValue* orb_settings) {
  const Result<OrbSettings> settings = merge_orb_settings(orb_settings);
  if (!settings) return std::unexpected(settings.error());
  const AspectOrbs orbs = resolve_orbs(*settings);
  const PlanetOrbLookup planet_orb_of(orbs);
  std::vector<OrbValue> base_orbs;
  base_orbs.reserve(base.size());
  for (const PointLongitude& p : base) base_orbs.push_back(planet_orb_of(p.name));

  std::vector<CrossAspect> aspects;
  for (const PointLongitude& o : overlay) {
    const OrbValue overlay_orb = planet_orb_of(o.name);
    for (std::size_t j = 0; j < base.size(); ++j) {
      const PointLongitude& b = base[j];
      // A node with itself is still tried: a transit North Node aspects the
      // natal one.
      if (is_node_pair(o.name, b.name)) continue;
      const double separation = separation_degrees(o.longitude, b.longitude);
      const Result<std::optional<AspectMatch>> match =
          walk_rows(orbs, overlay_orb, base_orbs[j], separation);
      if (!match) return std::unexpected(match.error());
      if (!*match) continue;
      const AspectMatch& m = **match;
      aspects.emplace_back(o.name, "overlay", b.name, "base", m.row->name, m.row->symbol,
                           m.row->angle, round_to_decimals(m.deviation, 2),
                           round_to_decimals(m.allowed_orb, 2), m.row->is_major, true);
    }
  }
  return aspects;
}

void write_json(JsonWriter& w, const Aspect& a) {
  w.begin_object();
  w.field("body1", a.body1);
  w.field("body2", a.body2);
  w.field("aspect_type", a.aspect_type);
  w.field("symbol", a.symbol);
  w.field("angle", a.angle);
  w.field("orb", a.orb);
  w.field("max_orb", a.max_orb);
  if (a.is_major) w.field("is_major", *a.is_major);  // left out, not null, when absent
  w.field("is_applying", a.is_applying);
  w.end_object();
}

void write_json(JsonWriter& w, const CrossAspect& a) {
  w.begin_object();
  w.field("body1", a.body1);
  w.field("body1_source", a.body1_source);
  w.field("body2", a.body2);
  w.field("body2_source", a.body2_source);
  w.field("aspect_type", a.aspect_type);
  w.field("symbol", a.symbol);
  w.field("angle", a.angle);
  w.field("orb", a.orb);
  w.field("max_orb", a.max_orb);
  w.field("is_major", a.is_major);
  w.field("is_applying", a.is_applying);
  w.end_object();
}

}  // namespace pv
