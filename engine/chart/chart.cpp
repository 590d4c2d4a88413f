/*
 * Builds one chart from a request in a fixed order of steps. compute_sky resolves the zodiac and
 * ayanamsa, samples the body positions at the request's UT Julian day, computes the house cusps
 * from that sample's sidereal time, and places the bodies and the two angles. compute_chart merges
 * the orb settings, runs compute_sky, then fills the chart from its points: aspects, fixed stars,
 * lots, temperament, lunar status, receptions, antiscia and the optional Chinese calendar. The
 * first step that fails makes the whole call fail with that step's error. The JSON writers emit
 * the chart's keys in one fixed order.
 */
#include "engine/chart/chart.hpp"

#include <algorithm>
#include <array>

#include "engine/base/angles.hpp"
#include "engine/astronomy/body_positions.hpp"
#include "engine/chart/dignities.hpp"
#include "engine/base/text.hpp"
#include "engine/chinese/calendar.hpp"

namespace pv {
namespace {

// Every point a chart can hold; those missing are its unavailable bodies.
constexpr std::array<std::string_view, 16> kChartPointNames = {
    "Sun",     "Moon",   "Mercury",    "Venus",      "Mars",   "Jupiter",
    "Saturn",  "Uranus", "Neptune",    "Pluto",      "North Node", "South Node",
    "Chiron",  "Lilith", "Ascendant",  "Midheaven"};

// Trims and lower-cases the text, so " Sidereal " counts as sidereal; any other text gives a
// tropical chart.
bool is_sidereal_zodiac(std::string_view zodiac_type) {
  return unicode_lower(trim_unicode_space(zodiac_type)) == "sidereal";
}

// A linear scan where the first point with the name wins; the pointer stays valid only while the
// vector is not resized.
const ChartPlanet* find_point(const std::vector<ChartPlanet>& points, std::string_view name) {
  for (const ChartPlanet& p : points)
    if (p.name == name) return &p;
  return nullptr;
}

// Lists the names in kChartPointNames that the chart lacks, sorted by text rather than in table
// order: a chart without Chiron and Lilith gives ["Chiron", "Lilith"].
std::vector<std::string_view> unavailable_bodies(const std::vector<ChartPlanet>& points) {
  std::vector<std::string_view> missing;
  for (std::string_view name : kChartPointNames)
    if (!find_point(points, name)) missing.push_back(name);
  std::sort(missing.begin(), missing.end());
  return missing;
}

// Conditions of the classical planets and the chart's sect; both need the
// Sun and the Ascendant.
std::optional<std::string_view> fill_conditions(std::vector<ChartPlanet>& points,
                                                DignityScheme scheme) {
  const ChartPlanet* sun = find_point(points, "Sun");
  const ChartPlanet* ascendant = find_point(points, "Ascendant");
  // Without both points, no condition is written and the sect stays absent.
  if (!sun || !ascendant) return std::nullopt;
  const double sun_longitude = sun->ecliptic_longitude;
  const double ascendant_longitude = ascendant->ecliptic_longitude;
  // Every point gets a condition against the same two longitudes, including the Sun and the
  // Ascendant themselves.
  for (ChartPlanet& p : points)
    p.condition = planet_condition(p.name, p.ecliptic_longitude, p.speed, sun_longitude,
                                   ascendant_longitude, scheme);
  return sect_word(is_diurnal_chart(sun_longitude, ascendant_longitude));
}

}  // namespace

Result<Sky> compute_sky(const KernelSet& kernels, const ChartRequest& request) {
  // The ayanamsa is computed even for a tropical chart, because the precession rate is reported
  // either way; only the offset is zero.
  const bool sidereal = is_sidereal_zodiac(request.zodiac_type);
  const Ayanamsa& row = find_ayanamsa(request.ayanamsa);
  const double jd = moment_to_julian_day(request.moment);
  // Passing the row's key, not the request's text, makes ayanamsa_at find the same row again,
  // including the galcent_0sag fallback for unknown text.
  AyanamsaValue ayanamsa = ayanamsa_at(jd, row.key);
  const double offset = sidereal ? ayanamsa.value : 0.0;

  auto positions = body_positions(kernels, jd, offset);
  if (!positions) return std::unexpected(std::move(positions.error()));

  // The first sample of the positions is the chart moment itself, so its
  // apparent sidereal time is the chart's.
  const HouseSystem system = house_system_index(request.house_system);
  // The same offset is used for the bodies, so cusps and bodies share one zodiac.
  const HouseCusps cusps = house_cusps(jd, positions->gast_hours, request.latitude,
                                       request.longitude, system, offset);

  std::vector<SkyPoint> points;
  // The two extra slots are for the Ascendant and the Midheaven, which build_planet_points
  // appends.
  points.reserve(positions->bodies.size() + 2);
  for (const BodyPosition& b : positions->bodies)
    points.push_back(SkyPoint{std::string(b.name), b.longitude, b.speed, b.retrograde});

  return Sky{std::move(ayanamsa),
             cusps,
             house_cusp_records(cusps.cusp),
             build_planet_points(std::move(points), cusps),
             sidereal ? "sidereal" : "tropical",
             row.key,
             jd,
             sidereal};
}

std::vector<ChartPlanet> build_planet_points(std::vector<SkyPoint> points,
                                             const HouseCusps& cusps) {
  points.push_back(SkyPoint{"Ascendant", cusps.ascendant, 0.0, false});
  points.push_back(SkyPoint{"Midheaven", cusps.midheaven, 0.0, false});
  return chart_planet_of(points, cusps.cusp);
}

Result<Chart> compute_chart(const KernelSet& kernels, const ChartRequest& request) {
  // The settings are merged before any ephemeris work, so a bad orb setting fails the call early.
  auto orb_settings = merge_orb_settings(request.orb_settings);
  if (!orb_settings) return std::unexpected(std::move(orb_settings.error()));
  const DignityScheme scheme = parse_dignity_scheme(request.dignity_scheme);
  auto sky = compute_sky(kernels, request);
  if (!sky) return std::unexpected(std::move(sky.error()));

  Chart chart;
  chart.planets = std::move(sky->planets);
  // Conditions are written into chart.planets before any later technique reads those points.
  chart.sect = fill_conditions(chart.planets, scheme);

  std::vector<PointLongitude> point_list;
  std::vector<PointEntry> entries;
  point_list.reserve(chart.planets.size());
  entries.reserve(chart.planets.size());
  for (const ChartPlanet& p : chart.planets) {
    point_list.push_back(PointLongitude{p.name, p.ecliptic_longitude});
    entries.push_back(PointEntry{p.name, p.ecliptic_longitude, p.speed});
  }

  auto aspects = chart_aspects(point_list, *orb_settings);
  if (!aspects) return std::unexpected(std::move(aspects.error()));
  chart.aspects = std::move(*aspects);
  const auto star_orb = fixed_star_orb_setting(*orb_settings);
  if (!star_orb) return std::unexpected(std::move(star_orb.error()));
  // point_list includes the Ascendant and the Midheaven, so stars are tested against the angles
  // too.
  FixedStarContacts stars = fixed_star_contacts(sky->julian_day, sky->cusps.cusp, point_list,
                                                *star_orb, sky->is_sidereal,
                                                sky->ayanamsa.value);
  chart.fixed_stars = std::move(stars.stars);
  // The star contacts are appended after the point aspects, so temperament and receptions below
  // see both kinds.
  chart.aspects.insert(chart.aspects.end(), std::make_move_iterator(stars.contacts.begin()),
                       std::make_move_iterator(stars.contacts.end()));

  chart.arabic_parts = compute_arabic_parts(point_list, sky->cusps.cusp);
  chart.temperament = compute_temperament(chart.planets, chart.aspects);
  chart.lunar_status = compute_lunar_status(chart.planets);
  chart.receptions = chart_receptions(entries, chart.aspects, scheme);
  chart.antiscia = antiscia_contacts(chart.planets);
  chart.unavailable_bodies = unavailable_bodies(chart.planets);
  chart.house_system = request.house_system;
  // A tropical chart leaves all four ayanamsa fields empty, while precession_rate_arcsec_yr is set
  // in both zodiacs.
  if (sky->is_sidereal) {
    chart.ayanamsa = sky->ayanamsa.key;
    chart.ayanamsa_name = sky->ayanamsa.name;
    chart.ayanamsa_value = sky->ayanamsa.value;
    chart.ayanamsa_formatted = sky->ayanamsa.formatted;
  }
  // This move is safe only because the aspect and star steps above have finished reading the
  // settings.
  chart.orb_settings = std::move(*orb_settings);
  chart.houses = std::move(sky->houses);
  chart.precession_rate_arcsec_yr = sky->ayanamsa.precession_rate;
  chart.zodiac_type = sky->zodiac_type;
  chart.dignity_scheme = dignity_scheme_word(scheme);
  // Computed last and only on request; if it fails, the finished chart is discarded.
  if (request.chinese_calendar) {
    auto calendar = compute_chinese_calendar(kernels, request.moment);
    if (!calendar) return std::unexpected(std::move(calendar.error()));
    chart.chinese_calendar = std::move(*calendar);
  }
  return chart;
}

Result<Chart> chart_with_planetary_hours(const KernelSet& kernels, const ChartRequest& request) {
  auto chart = compute_chart(kernels, request);
  // A chart error is returned unchanged, and the sun times are not looked up.
  if (!chart) return chart;
  const auto times = sun_times(kernels, request.moment, request.latitude, request.longitude);
  if (!times) return std::unexpected(times.error());
  // planetary_hour gets the sun times of the moment and place together with the moment itself.
  chart->planetary_hours = planetary_hour(*times, request.moment);
  return chart;
}

// Writes only keys, with no enclosing braces, so a caller can add its own keys to the same object;
// planetary_hours and chinese_calendar are written only when present.
void chart_fields_to_json(JsonWriter& w, const Chart& chart) {
  w.field("house_system", chart.house_system);
  w.field("zodiac_type", chart.zodiac_type);
  w.field("ayanamsa", chart.ayanamsa);
  w.field("ayanamsa_name", chart.ayanamsa_name);
  w.field("ayanamsa_value", chart.ayanamsa_value);
  w.field("ayanamsa_formatted", chart.ayanamsa_formatted);
  w.field("precession_rate_arcsec_yr", chart.precession_rate_arcsec_yr);
  w.key("orb_settings");
  w.object(chart.orb_settings);
  w.list_field("planets", chart.planets);
  w.key("unavailable_bodies");
  w.begin_array();
  for (std::string_view name : chart.unavailable_bodies) w.string(name);
  w.end_array();
  w.list_field("houses", chart.houses);
  w.list_field("aspects", chart.aspects);
  w.list_field("fixed_stars", chart.fixed_stars);
  w.list_field("arabic_parts", chart.arabic_parts);
  w.key("temperament");
  write_json(w, chart.temperament);
  w.key("lunar_status");
  lunar_status_to_json(w, chart.lunar_status);
  w.field("sect", chart.sect);
  w.field("dignity_scheme", chart.dignity_scheme);
  w.list_field("receptions", chart.receptions);
  w.list_field("antiscia", chart.antiscia);
  if (chart.planetary_hours) {
    w.key("planetary_hours");
    write_json(w, *chart.planetary_hours);
  }
  if (chart.chinese_calendar) {
    w.key("chinese_calendar");
    chinese_calendar_to_json(w, *chart.chinese_calendar);
  }
}

// The standalone form: the same keys as chart_fields_to_json, wrapped in one object.
void chart_to_json(JsonWriter& w, const Chart& chart) {
  w.begin_object();
  chart_fields_to_json(w, chart);
  w.end_object();
}

}  // namespace pv
