// Writes the seed corpora of the fuzz targets with the project's own
// writers: kernels from the test SPK writer (synthetic segments in both byte
// orders, a chained summary list, an unevaluable type, a real two-day copy
// of the DE405 excerpt), JSON from the engine's writers (a chart and its
// planet list, the default orb settings, a Chinese calendar) beside small
// hand-written chart dicts and election criteria, and UTC texts from
// format_iso8601 beside the reader's edge cases.
//
//   fuzz_seeds <corpus folder>   (writes <folder>/<target>/<seed>)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/time.hpp"
#include "engine/chart/chart.hpp"
#include "engine/chart/orbs.hpp"
#include "engine/chinese/calendar_records.hpp"
#include "tests/tools/ephemeris_fixtures.hpp"
#include "tests/tools/spk_writer.hpp"

namespace {

namespace fs = std::filesystem;
using pv::testing::TestKernel;
using pv::testing::TestSegment;

// The corpus folder. main sets it before any generator runs, and every seed path is built under
// it.
fs::path g_root;

// Each seed goes to <root>/<target>/<name>, and the target's folder is created first. Opening
// without append truncates, so rerunning replaces earlier seeds of the same name.
void write_seed(std::string_view target, std::string_view name, std::string_view bytes) {
  const fs::path dir = g_root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_kernel(std::string_view name, const TestKernel& kernel) {
  const std::vector<std::uint8_t> bytes = pv::testing::write_spk(kernel);
  write_seed("spk", name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Type 2 builds a Moon segment (target 301 about 3) with three coefficient sets per record. Any
// other type builds a Sun segment (10 about 0) with six sets. Each record spans one day, and the
// first starts one day before the zero epoch.
TestSegment chebyshev_segment(std::int32_t type, int records, int coefficients) {
  TestSegment s;
  s.target = type == 2 ? 301 : 10;
  s.center = type == 2 ? 3 : 0;
  s.data_type = type;
  s.name = type == 2 ? "seed moon" : "seed sun";
  s.init = -86400.0;
  s.intlen = 86400.0;
  s.start_et = s.init;
  // The records cover the span exactly; three records run from -86400 to 172800.
  s.end_et = s.init + records * s.intlen;
  const int sets = type == 2 ? 3 : 6;
  for (int k = 0; k < records; ++k) {
    // Each record begins with its midpoint and half-length: record 0 has midpoint -43200 and
    // radius 43200.
    std::vector<double> record{s.init + (k + 0.5) * s.intlen, 0.5 * s.intlen};
    // The coefficients fall as 1000/(c+1) and are shifted by k, so no two records are equal.
    for (int c = 0; c < sets * coefficients; ++c) record.push_back(1000.0 / (c + 1) + k);
    s.records.push_back(record);
  }
  return s;
}

void kernel_seeds() {
  TestKernel two;
  // The first is a three-record type 2 segment with 3 coefficients per set, the second a
  // two-record type 3 segment with 2.
  two.segments = {chebyshev_segment(2, 3, 3), chebyshev_segment(3, 2, 2)};
  write_kernel("two_segments_little", two);
  // The settings accumulate, so the third seed is big-endian as well as having format_word turned
  // off.
  two.little_endian = false;
  write_kernel("two_segments_big", two);
  two.format_word = false;
  write_kernel("two_segments_no_format_word", two);

  TestKernel chained;
  // Two summaries per record over five segments spread them across three chained summary records.
  chained.summaries_per_record = 2;
  for (int i = 0; i < 5; ++i) {
    // Coefficient counts of 1 to 5 and targets 100 to 104 keep the five segments distinct.
    TestSegment s = chebyshev_segment(2, 2, 1 + i);
    s.target = 100 + i;
    chained.segments.push_back(s);
  }
  write_kernel("chained_summaries", chained);

  TestKernel other;
  TestSegment odd;
  // This segment carries eight raw words instead of records and sits beside an ordinary type 2
  // segment.
  odd.data_type = 21;
  odd.name = "seed type 21";
  odd.start_et = 0.0;
  odd.end_et = 86400.0;
  odd.raw_words = {1, 2, 3, 4, 5, 6, 7, 8};
  other.segments = {odd, chebyshev_segment(2, 1, 1)};
  write_kernel("type_21_and_type_2", other);

  // A kernel with no segments at all.
  write_kernel("no_segments", TestKernel{});

  // A record too long for the reader's stack buffer (1,100 words).
  TestKernel long_record;
  // 366 coefficients in each of 3 sets, plus the two header words, give the 1,100-word record.
  long_record.segments = {chebyshev_segment(2, 1, 366)};
  write_kernel("long_record", long_record);

  // Enough distinct records for one call's record store to grow.
  TestKernel many;
  // 64 segments match the count the spk target evaluates; targets 1000 to 1063 each get three
  // records, 192 records in all.
  for (int i = 0; i < 64; ++i) {
    TestSegment s = chebyshev_segment(2, 3, 1);
    s.target = 1000 + i;
    many.segments.push_back(s);
  }
  write_kernel("many_segments", many);

  // Every segment of the real kernel, cut to the records around two days.
  const pv::Kernel excerpt = pv::testing::excerpt_kernel();
  // The excerpt is cut to the records covering Julian days 2451545 to 2451547.
  write_kernel("de405_two_days", pv::testing::copy_records(excerpt.spk, 2451545.0, 2451547.0));
}

void json_seeds() {
  // The same default orb text seeds both the json and the orbs targets.
  const std::string orbs = pv::write_json(pv::JsonValue{pv::default_orb_settings()});
  write_seed("json", "default_orb_settings", orbs);
  write_seed("orbs", "default_orb_settings", orbs);

  pv::ChartRequest request;
  request.moment = *pv::parse_iso8601("2024-03-20T12:00:00Z");
  request.latitude = 51.5074;
  request.longitude = -0.1278;
  // If the chart cannot be computed from the excerpt kernels, the chart, chart_dict and planets
  // seeds are all skipped.
  const auto chart = pv::chart_with_planetary_hours(pv::testing::excerpt_kernel_set(), request);
  if (chart) {
    std::string text;
    pv::JsonWriter w(text);
    pv::chart_to_json(w, *chart);
    write_seed("json", "chart_london_2024", text);
    write_seed("chart_dict", "chart_london_2024", text);
    // The chart's planet list, and a pair of lists with orb settings.
    const auto read = pv::read_json(text);
    // The planet list is taken by reading the written chart back, so the planets seeds hold
    // exactly the engine's own text.
    const pv::JsonValue* planets = read ? read->as_object()->find("planets") : nullptr;
    if (planets) {
      const std::string list = pv::write_json(*planets);
      write_seed("planets", "chart_planets", list);
      // A three-element array matches the planets target's three-part form: the chart's list, a
      // list whose longitudes are a text and a bool, and orb settings.
      write_seed("planets", "pair_with_orbs",
                 "[" + list + R"(, [{"name": "Sun", "ecliptic_longitude": "10_0.5"}, )"
                 R"({"name": "Moon", "ecliptic_longitude": true}], {"method": "moiety_traditional"}])");
    }
  }
  // A hand-made dict with houses 40 and -3, a null arabic_parts, one aspect and a single house
  // cusp.
  write_seed("chart_dict", "small_chart",
             R"({"planets": [{"name": "Sun", "ecliptic_longitude": 100.0, "house": 10, "speed": 1.0}, )"
             R"({"name": "Ascendant", "ecliptic_longitude": 190.0}, {"name": "Moon", )"
             R"("ecliptic_longitude": 5, "house": 40}], "aspects": [{"body1": "Sun", "body2": "Moon", )"
             R"("aspect_type": "Square"}], "fixed_stars": [{"house": -3}], "arabic_parts": null, )"
             R"("houses": [{"house": 1, "longitude": 190.0}]})");
  // The edge cases here are negative zero, a subnormal, 2^63 (one past the int64 maximum),
  // surrogate-pair escapes and a repeated key "a".
  write_seed("json", "scalars_and_escapes",
             R"([null, true, false, 0, -0.0, 1e-320, 9223372036854775808, 1.5e300, )"
             R"("\u00e9\ud83d\ude00\n\"\\\/", {"a": {"b": [[], {}]}, "a": 2}])");

  // Wrong value types, an unknown aspect name and padded texts with underscores are aimed at
  // lenient_number.
  write_seed("orbs", "tables_and_method",
             R"({"method": 3, "include_chiron": true, "aspect_orbs": {"Square": 5, )"
             R"("Trine": "wide", "Extra": 1}, "planet_orbs": {"Sun": " 1_5 ", "Moon": true}, )"
             R"("fixed_star_orb": " 2_0 "})");
  // Infinities, NaN and a leading-dot number, all given as texts.
  write_seed("orbs", "special_numbers",
             R"({"method": "moiety_aspect_weighted", "aspect_orbs": {"Conjunction": "-inf", )"
             R"("Sextile": "nan", "Quincunx": ".5e1"}, "fixed_star_orb": "+Infinity"})");
  write_seed("orbs", "wrong_table_type", R"({"planet_orbs": [], "fixed_star_orb": null})");
  // This is not JSON, so read_json refuses it, but the orbs target still reads the whole text as
  // one lenient number.
  write_seed("orbs", "lenient_text", " -1_000.25E-2 ");
}

void criteria_seeds() {
  // Local hours wrap past midnight (22 to 3), one offset entry omits seconds, and max_results is
  // zero.
  write_seed("criteria", "object_form",
             R"({"purpose": "travel", "avoid_void_moon": true, "avoid_mercury_retrograde": null, )"
             R"("daytime_only": true, "local_hours": {"from": 22, "to": 3}, "utc_offsets": [)"
             R"({"from": "2024-03-31T01:00:00Z", "minutes": 120}, {"from": "2024-10-27T01:00Z", )"
             R"("minutes": 60}], "step_minutes": 2, "min_score": 150, "max_results": 0, )"
             R"("natal": [{"name": "Sun", "ecliptic_longitude": 280.5}]})");
  // The same kind of fields given by position, in the array form.
  write_seed("criteria", "array_form",
             R"(["partnership", false, true, null, false, [9, 17], [["2024-01-01T00:00", -300]], )"
             R"(15, 55.5, 5, []])");
  write_seed("criteria", "null", "null");
}

void calendar_seeds() {
  // Written through the engine's own writer, so the object_form seed is exactly the text the
  // writer produces.
  const pv::ChineseCalendar calendar{
      -13.948116041235462,
      {pv::SolarTerm{"lichun", 315, true, "2024-02-04T08:27:08+00:00"},
       pv::SolarTerm{"yushui", 330, false, "2024-02-19T04:13:00+00:00"},
       pv::SolarTerm{"jingzhe", 345, true, "2024-03-05T02:22:00+00:00"},
       pv::SolarTerm{"chunfen", 0, false, "2024-03-20T03:06:00+00:00"}},
      {pv::LunarMonth{2023, 12, false, "2024-01-11", 30},
       pv::LunarMonth{2024, 1, false, "2024-02-10", 29},
       pv::LunarMonth{2024, 2, false, "2024-03-10", 30}}};
  std::string text;
  pv::JsonWriter w(text);
  pv::chinese_calendar_to_json(w, calendar);
  write_seed("calendar", "object_form", text);
  // A hand-written positional form whose second month has its boolean set to true, unlike every
  // month in the object form.
  write_seed("calendar", "array_form",
             R"([-13.9, [["lichun", 315, true, "2024-02-04T08:27:08+00:00"], )"
             R"(["jingzhe", 345, true, "2024-03-05T02:22:00+00:00"]], )"
             R"([[2024, 1, false, "2024-02-10", 29], [2024, 2, true, "2024-03-10", 30]]])");
}

void utc_seeds() {
  int i = 0;
  // Five moments, one of them before zero, written with format_iso8601 so each seed is the
  // writer's own text.
  for (const pv::Moment m : {pv::Moment{0}, pv::Moment{-1}, pv::Moment{946728000000000},
                             pv::Moment{946728000500000}, pv::Moment{253402300799999999}})
    write_seed("utc", "written_" + std::to_string(i++), pv::format_iso8601(m));
  // The reader's edge cases: a space separator, missing seconds, a leading sign with single-digit
  // fields and seven fractional digits, February 30, an explicit offset and a very large year.
  const char* texts[] = {"2024-03-01 12:00",          "2024-03-01T12:00:00Z",
                         "+2024-3-1T1:2:3.1234567",   "2024-02-30T00:00",
                         "2024-03-01T12:00:00+01:00", "2147483647-12-31T23:59:59.999999"};
  i = 0;
  for (const char* t : texts) write_seed("utc", "text_" + std::to_string(i++), t);
}

}  // namespace

// Exactly one argument, the corpus folder, is required; wrong usage exits with 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  g_root = argv[1];
  kernel_seeds();
  json_seeds();
  criteria_seeds();
  calendar_seeds();
  utc_seeds();
  return 0;
}
