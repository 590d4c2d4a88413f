#include "engine/chart/planet_condition.hpp"

#include "engine/base/json.hpp"

namespace pv {

void write_json(JsonWriter& w, const SignLords& lords) {
  w.begin_object();
  w.field("domicile", lords.domicile);
  w.field("exaltation", lords.exaltation);
  w.key("triplicity");
  w.begin_array();
  for (std::string_view name : lords.triplicity) w.string(name);
  w.end_array();
  w.field("bound", lords.bound);
  w.field("face", lords.face);
  w.end_object();
}

void write_json(JsonWriter& w, const EssentialDignity& dignity) {
  w.begin_object();
  w.field("domicile", dignity.domicile);
  w.field("exaltation", dignity.exaltation);
  w.field("triplicity", dignity.triplicity);
  w.field("bound", dignity.bound);
  w.field("face", dignity.face);
  w.field("detriment", dignity.detriment);
  w.field("fall", dignity.fall);
  w.field("peregrine", dignity.peregrine);
  w.field("score", dignity.score);
  w.key("lords");
  write_json(w, dignity.lords);
  w.end_object();
}

void write_json(JsonWriter& w, const PlanetCondition& condition) {
  w.begin_object();
  w.key("essential");
  write_json(w, condition.essential);
  w.field("sect", condition.sect);
  w.field("in_sect", condition.in_sect);
  w.field("above_horizon", condition.above_horizon);
  w.field("solar_phase", condition.solar_phase);
  w.field("orientality", condition.orientality);
  w.field("motion", condition.motion);
  w.end_object();
}

void write_json(JsonWriter& w, const NamedCondition& named) {
  w.begin_object();
  w.field("name", named.name);
  w.key("condition");
  write_json(w, named.condition);
  w.end_object();
}

}  // namespace pv
