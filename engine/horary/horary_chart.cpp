#include "engine/horary/horary_chart.hpp"

#include <cmath>
#include <utility>

#include "engine/base/angles.hpp"
#include "engine/base/json.hpp"
#include "engine/base/time.hpp"
#include "engine/chart/dignities.hpp"
#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

struct TriplicityRulers {
  std::string_view element;
  std::string_view day;
  std::string_view night;
};

constexpr std::array<TriplicityRulers, 4> kTriplicityRulers{{
    {"Fire", "Sun", "Jupiter"},
    {"Earth", "Venus", "Moon"},
    {"Air", "Saturn", "Mercury"},
    {"Water", "Venus", "Mars"},
}};

struct ModernRuler {
  std::string_view sign;
  std::string_view ruler;
};

constexpr std::array<ModernRuler, 3> kModernRulers{{
    {"Scorpio", "Pluto"},
    {"Aquarius", "Uranus"},
    {"Pisces", "Neptune"},
}};

// The Via Combusta, 15 Libra to 15 Scorpio.
constexpr double kViaCombustaStart = 195.0;
constexpr double kViaCombustaEnd = 225.0;

struct AscendantPlace {
  std::string_view sign = "Aries";
  std::int64_t degree = 0;
  std::int64_t minute = 0;
};

const ChartPlanet* find_point(std::span<const ChartPlanet> points, std::string_view name) {
  for (const ChartPlanet& p : points)
    if (p.name == name) return &p;
  return nullptr;
}

// The Ascendant point, else the first cusp, else 0 Aries.
AscendantPlace ascendant_place(const Chart& chart) {
  if (const ChartPlanet* asc = find_point(chart.planets, "Ascendant"))
    return {asc->sign, asc->degree, asc->minute};
  if (!chart.houses.empty()) {
    const HouseCusp& first = chart.houses.front();
    return {first.sign, first.degree, first.minute};
  }
  return {};
}

std::string_view modern_ruler(std::string_view sign, std::string_view traditional) {
  for (const ModernRuler& m : kModernRulers)
    if (m.sign == sign) return m.ruler;
  return traditional;
}

std::string_view triplicity_ruler(std::string_view sign, bool is_day) {
  const std::string_view element = sign_element(sign).value_or("Fire");
  for (const TriplicityRulers& t : kTriplicityRulers)
    if (t.element == element) return is_day ? t.day : t.night;
  return is_day ? kTriplicityRulers[0].day : kTriplicityRulers[0].night;
}

std::string degree_text(std::int64_t degree) { return std::to_string(degree) + "\u00B0"; }

// The strictures of a chart whose Moon point is `moon`, in the order they
// are tested; the Saturn and Moon tests read the first point of the name.
std::vector<Stricture> strictures_of(const Chart& chart, const AscendantPlace& asc,
                                     const ChartPlanet& moon, const MoonStatus& moon_status,
                                     std::string_view asc_ruler) {
  std::vector<Stricture> list;
  const std::string asc_text = degree_text(asc.degree) + " " + std::string(asc.sign);
  if (asc.degree < 3) {
    list.push_back({"Ascendant is very early (" + asc_text +
                        "): The question may be premature, or circumstances are still developing.",
                    "EARLY_ASC", "warning"});
  } else if (asc.degree > 26) {
    list.push_back({"Ascendant is very late (" + asc_text +
                        "): The situation has already been decided or is out of the querent's "
                        "control.",
                    "LATE_ASC", "warning"});
  }
  if (const ChartPlanet* saturn = find_point(chart.planets, "Saturn")) {
    if (saturn->house == 7) {
      list.push_back({"Saturn in the 7th House: Astrologer's judgment may be challenged or the "
                      "matter may be difficult to judge clearly.",
                      "SATURN_IN_7TH", "info"});
    } else if (saturn->house == 1) {
      list.push_back(
          {"Saturn in the 1st House: Querent may be obstructed, anxious, or facing delays.",
           "SATURN_IN_1ST", "warning"});
    }
  }
  if (moon_status.void_of_course) {
    list.push_back({"Moon is Void of Course: Nothing will come of the matter in question, or no "
                    "immediate action will yield changes.",
                    "MOON_VOC", "info"});
  }
  const double moon_longitude = normalize_degrees(moon.ecliptic_longitude);
  if (moon_longitude >= kViaCombustaStart && moon_longitude < kViaCombustaEnd) {
    list.push_back({"Moon in the Via Combusta (15\u00B0 Libra to 15\u00B0 Scorpio): the matter is "
                    "troubled and its outcome uncertain.",
                    "MOON_VIA_COMBUSTA", "warning"});
  }
  // The degree and sign shown on the Moon point (minutes rounded, carried).
  if (moon.degree > 26) {
    list.push_back({"Moon in the last degrees of " + std::string(moon.sign) + " (" +
                        degree_text(moon.degree) + "): she has little left to do in her sign.",
                    "MOON_LATE_DEGREES", "info"});
  }
  const ChartPlanet* ruler = find_point(chart.planets, asc_ruler);
  const ChartPlanet* sun = find_point(chart.planets, "Sun");
  if (ruler && sun &&
      solar_phase_of(ruler->name, ruler->ecliptic_longitude, sun->ecliptic_longitude) ==
          "combust") {
    list.push_back({"The lord of the Ascendant (" + std::string(asc_ruler) +
                        ") is combust: the querent is fearful, overpowered or without hope.",
                    "ASC_RULER_COMBUST", "warning"});
  }
  return list;
}

}  // namespace

std::vector<std::string_view> sign_names_of_longitudes(std::span<const double> longitudes) {
  std::vector<std::string_view> names;
  names.reserve(longitudes.size());
  for (const double longitude : longitudes) {
    const double l = normalize_degrees(longitude);
    // The quotient is whole already; rounding only removes floating error.
    const double q = std::round((l - std::fmod(l, 30.0)) / 30.0);
    const std::size_t index = std::isfinite(q) ? static_cast<std::size_t>(q) % 12 : 0;
    names.push_back(zodiac_signs[index].name);
  }
  return names;
}

Result<HoraryResult> compute_horary(const KernelSet& kernels, const ChartRequest& request,
                                    std::optional<std::uint8_t> quesited_house) {
  auto chart = chart_with_planetary_hours(kernels, request);
  if (!chart) return std::unexpected(std::move(chart.error()));
  const PlanetaryHours hours = *chart->planetary_hours;
  return horary_of_chart(kernels, std::move(*chart), hours, moment_to_julian_day(request.moment),
                         quesited_house);
}

Result<HoraryResult> horary_of_chart(const KernelSet& kernels, Chart chart,
                                     const PlanetaryHours& hours, double julian_day,
                                     std::optional<std::uint8_t> quesited_house) {
  const ChartPlanet* moon = find_point(chart.planets, "Moon");
  if (moon == nullptr) return invalid_input("chart has no Moon");

  HoraryResult result{std::move(chart), {}};
  Chart& c = result.chart;
  HoraryData& data = result.horary_data;
  c.planetary_hours = hours;
  data.planetary_hours = hours;

  const AscendantPlace asc = ascendant_place(c);
  data.ascendant_sign = asc.sign;
  data.traditional_asc_ruler = domicile_ruler(asc.sign).value_or("Mars");
  data.modern_asc_ruler = modern_ruler(asc.sign, data.traditional_asc_ruler);

  // The chart's point list moved with it, so the Moon stays where it was.
  data.moon_status = moon_course(*moon, c.planets);
  data.strictures = strictures_of(c, asc, *moon, data.moon_status, data.traditional_asc_ruler);

  std::vector<double> cusp_longitudes;
  cusp_longitudes.reserve(c.houses.size());
  for (const HouseCusp& cusp : c.houses) cusp_longitudes.push_back(cusp.ecliptic_longitude);
  const std::vector<std::string_view> cusp_signs = sign_names_of_longitudes(cusp_longitudes);

  // The offset only shifts the station search's longitudes; its speeds do
  // not depend on it.
  const double offset = c.ayanamsa_value.value_or(0.0);
  auto judgment = horary_judgment(kernels, julian_day, offset, c.planets, cusp_signs, asc.sign,
                                  quesited_house, c.receptions);
  if (!judgment) return std::unexpected(std::move(judgment.error()));
  data.judgment = std::move(*judgment);

  const std::string_view hour_ruler = data.planetary_hours.hour_ruler;
  data.is_radical = hour_ruler == data.traditional_asc_ruler ||
                    hour_ruler == triplicity_ruler(asc.sign, data.planetary_hours.is_day);
  data.ascendant_degree = std::to_string(asc.degree) + "\u00B0 " + std::to_string(asc.minute) +
                          "' " + std::string(asc.sign);
  return result;
}

void stricture_to_json(JsonWriter& w, const Stricture& s) {
  w.begin_object();
  w.field("code", s.code);
  w.field("severity", s.severity);
  w.field("message", s.message);
  w.end_object();
}

void horary_data_to_json(JsonWriter& w, const HoraryData& data) {
  w.begin_object();
  w.key("planetary_hours");
  write_json(w, data.planetary_hours);
  w.field("ascendant_sign", data.ascendant_sign);
  w.field("ascendant_degree", data.ascendant_degree);
  w.field("traditional_asc_ruler", data.traditional_asc_ruler);
  w.field("modern_asc_ruler", data.modern_asc_ruler);
  w.field("is_radical", data.is_radical);
  w.list_field("strictures", data.strictures);
  w.key("moon_status");
  write_json(w, data.moon_status);
  w.key("judgment");
  write_json(w, data.judgment);
  w.end_object();
}

void horary_result_to_json(JsonWriter& w, const HoraryResult& result) {
  w.begin_object();
  chart_fields_to_json(w, result.chart);
  w.key("horary_data");
  horary_data_to_json(w, result.horary_data);
  w.end_object();
}

}  // namespace pv
