// Derived (turned) charts and their tables. Expected values are the house
// arithmetic of turned charts (radix house R becomes house 1) worked out by
// hand, and the texts and cases given with the rules.
#include "engine/chart/derived_chart.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/chart/derived_tables.hpp"
#include "tests/tools/json_fixtures.hpp"

namespace pv {
namespace {

using testing::json;
using testing::message_of;

// Looks up a member and records a test failure when it is absent, returning a static null value so
// the test goes on without dereferencing a null pointer.
const JsonValue& at(const JsonValue& v, std::string_view key) {
  const JsonValue* found = v.as_object()->find(key);
  EXPECT_NE(found, nullptr) << key;
  static const JsonValue missing;
  return found ? *found : missing;
}

// Indexes an array value; the caller must pass an array and an index within it.
const JsonValue& at(const JsonValue& v, std::size_t i) { return (*v.as_array())[i]; }

TEST(DerivedTables, WholeSignHousesAndTexts) {
  // derived_house_cusps(0, 12) gives whole-sign houses 30 degrees apart from 0 Aries, so house 5
  // begins at 120, in Leo.
  const auto houses = derived_house_cusps(0, 12);
  ASSERT_EQ(houses.size(), 12u);
  EXPECT_EQ(write_json(houses[4]),
            R"({"house_number":5,"degree":120,"minute":0,"sign":"Leo","sign_symbol":"♌",)"
            R"("ecliptic_longitude":120.0})");

  // Row 7 lists the meanings of the houses of a chart turned to radix house 7: its house 1 is the
  // partner, and its house 7, the partner's partner, is the native.
  const auto row7 = house_meanings_row(7);
  EXPECT_EQ(row7[0].en, "Partner, Spouse or Business Associate");
  EXPECT_EQ(row7[0].it, "Partner, Coniuge o Socio");
  EXPECT_EQ(row7[6].en, "Partner's Partner (The Native)");
  EXPECT_EQ(row7[6].it, "Partner del Partner (Il Nativo)");
  EXPECT_EQ(house_meanings_row(12)[11].en, "Deepest Karma & Ultimate Transcendence");
  EXPECT_EQ(root_house_theme(5).en, "Children & Creativity");
  EXPECT_EQ(root_house_theme(10).it, "Madre, Carriera & Successo");

  // The map keys houses 1 to 12 as text, and each value is an object of English and Italian
  // labels; an empty row gives an empty map.
  const JsonObject map = bilingual_label_map(row7, 0);
  ASSERT_EQ(map.members.size(), 12u);
  EXPECT_EQ(map.members[0].key, "1");
  EXPECT_EQ(map.members[11].key, "12");
  EXPECT_EQ(write_json(JsonValue{map.members[6].value}),
            R"j({"en":"Partner's Partner (The Native)","it":"Partner del Partner (Il Nativo)"})j");
  EXPECT_TRUE(bilingual_label_map({}, 0).members.empty());
}

// radix_house_of(d, root) counts d - 1 houses on from root, and derived_house_of(h, root) counts
// back. Radix 4 from root 5 is 4 - 5 = -1, which is 11 modulo 12, so derived house 12. The loop
// checks that the two functions are inverses over all 144 pairs.
TEST(DerivedHouses, Arithmetic) {
  EXPECT_EQ(radix_house_of(1, 5), 5u);
  EXPECT_EQ(radix_house_of(8, 5), 12u);
  EXPECT_EQ(radix_house_of(9, 5), 1u);
  EXPECT_EQ(derived_house_of(4, 5), 12u);
  EXPECT_EQ(derived_house_of(2, 5), 10u);
  for (unsigned root = 1; root <= 12; ++root)
    for (unsigned d = 1; d <= 12; ++d) EXPECT_EQ(derived_house_of(radix_house_of(d, root), root), d);
  // Absurd house numbers stay in range without overflow.
  // -2^63 is 4 modulo 12 and 2^63 - 1 is 7.
  EXPECT_EQ(derived_house_of(std::numeric_limits<std::int64_t>::min(), 12), 5u);
  EXPECT_EQ(derived_house_of(std::numeric_limits<std::int64_t>::max(), 1), 7u);
  EXPECT_EQ(derived_house_of(-1, 1), 11u);
}

// Planets are checked before fixed_stars, and a value that is not a list is quoted as JSON in the
// message. A null fixed_stars passes, so the last case fails on arabic_parts.
TEST(DerivedChart, Refusals) {
  const struct {
    const char* what;
    const char* chart;
    const char* message;
  } cases[] = {
      {"not an object", "[]", "base chart must be an object"},
      {"a planet that is text, before malformed stars", R"({"planets":["Sun"],"fixed_stars":5})",
       "planets entries must be objects"},
      {"stars as a number", R"({"fixed_stars":5})", "fixed_stars must be a list, got 5"},
      {"stars as an object", R"({"planets":{"a":1},"fixed_stars":{"a":"b"}})",
       R"(fixed_stars must be a list, got {"a":"b"})"},
      {"lots as text", R"({"arabic_parts":"x"})", R"(arabic_parts must be a list, got "x")"},
      {"a star that is no object", R"({"fixed_stars":[1]})", "fixed_stars entries must be objects"},
      {"a lot that is no object", R"({"fixed_stars":null,"arabic_parts":[[]]})",
       "arabic_parts entries must be objects"},
  };
  for (const auto& c : cases) {
    const auto result = compute_derived_chart(json(c.chart), 3, std::nullopt);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(message_of(result.error()), c.message) << c.what;
  }
}

TEST(DerivedChart, RootOutOfRangeIsHouseOne) {
  // Roots 0, 13 and -7 all act as root 1, so every radix house keeps its number and the generated
  // name uses the house 1 theme.
  for (std::int64_t root : {0, 13, -7}) {
    const auto result = compute_derived_chart(
        json(R"({"planets":[{"name":"Sun","house":4},{"name":"Ascendant","house":12},)"
             R"({"name":"Midheaven","house":9},{"name":"Moon"}]})"),
        root, std::nullopt);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(write_json(at(*result, "derived_house")), "1");
    EXPECT_EQ(*at(*result, "user_name").as_string(), "Radix Chart [Derived H1 - Self & Vitality]");
    const JsonValue& houses = at(*result, "houses");
    for (std::size_t i = 0; i < 12; ++i)
      EXPECT_EQ(write_json(at(at(houses, i), "radix_house_number")), std::to_string(i + 1));
    const JsonValue& planets = at(*result, "planets");
    // A planet that has a house gets the derived number in place, with radix_house appended after
    // it.
    EXPECT_EQ(write_json(at(planets, 0)), R"({"name":"Sun","house":4,"radix_house":4})");
    // Angles take the whole-sign cusps of houses 1 and 10 (no houses given).
    EXPECT_EQ(write_json(at(planets, 1)),
              R"({"name":"Ascendant","house":1,"radix_house":12,"sign":"Aries",)"
              R"("sign_symbol":"♈","degree":0,"minute":0,"ecliptic_longitude":0.0})");
    EXPECT_EQ(write_json(at(at(planets, 2), "house")), "10");
    // A planet with no house counts as radix house 1 and gets radix_house before house, both 1 at
    // root 1.
    EXPECT_EQ(write_json(at(planets, 3)), R"({"name":"Moon","radix_house":1,"house":1})");
  }
}

TEST(DerivedChart, HouseNumbersOfPlanets) {
  // With root 5, house 7.9 is cut to 7, giving derived house 3. Text or null reads as radix 1,
  // giving 9. -1e300 is held to the smallest 64-bit integer, giving 12. radix_house keeps the
  // given value as it was.
  const auto result = compute_derived_chart(
      json(R"({"planets":[{"name":"A","house":7.9},{"name":"B","house":"7"},)"
           R"({"name":"C","house":-1e300},{"name":"D","house":null}],)"
           R"("fixed_stars":[{"name":"Ascendant","house":2}],"arabic_parts":null})"),
      5, std::nullopt);
  ASSERT_TRUE(result.has_value());
  const JsonValue& planets = at(*result, "planets");
  EXPECT_EQ(write_json(at(planets, 0)), R"({"name":"A","house":3,"radix_house":7.9})");
  EXPECT_EQ(write_json(at(planets, 1)), R"({"name":"B","house":9,"radix_house":"7"})");
  EXPECT_EQ(write_json(at(at(planets, 2), "house")), std::to_string(derived_house_of(
                                                         std::numeric_limits<std::int64_t>::min(), 5)));
  EXPECT_EQ(write_json(at(planets, 3)), R"({"name":"D","house":9,"radix_house":null})");
  // Stars named like an angle get no special treatment.
  EXPECT_EQ(write_json(at(*result, "fixed_stars")),
            R"([{"name":"Ascendant","house":10,"radix_house":2}])");
  // A null arabic_parts is written as an empty list.
  EXPECT_EQ(write_json(at(*result, "arabic_parts")), "[]");
}

TEST(DerivedChart, SourceHouses) {
  // Thirteen houses are used whole; of two numbered 3 the first counts; an
  // entry that is not an object reads as an empty house.
  std::string houses = "[";
  // House 4 is numbered 3, which makes a duplicate 3 and no 4; the trailing 7 is the thirteenth
  // entry.
  for (int i = 1; i <= 12; ++i)
    houses += R"({"house_number":)" + std::to_string(i == 4 ? 3 : i) + R"(,"sign":"S)" +
              std::to_string(i) + R"(","extra":1},)";
  houses += R"(7])";
  const auto result = compute_derived_chart(json(R"({"houses":)" + houses + "}"), 3, "Mine");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*at(*result, "user_name").as_string(), "Mine");
  const JsonValue& derived = at(*result, "houses");
  EXPECT_EQ(*at(at(derived, 0), "sign").as_string(), "S3");  // the first numbered 3
  // No house is numbered 4: position 3 of the list stands for it.
  EXPECT_EQ(*at(at(derived, 1), "sign").as_string(), "S4");
  // A sign name the table does not know gets an empty symbol. Missing degree fields are written as
  // 0 or null depending on the field. The meanings are those of derived house 1 from radix 3.
  EXPECT_EQ(write_json(at(derived, 0)),
            R"({"house_number":1,"radix_house_number":3,"sign":"S3","sign_symbol":"",)"
            R"("degree":0,"minute":0,"ecliptic_longitude":0.0,"symbolic_degree":null,)"
            R"("degree_symbol":null,"degree_symbols":null,)"
            R"("meaning_en":"Sibling, Relative or Neighbor",)"
            R"j("meaning_it":"Fratello/Sorella, Parente o Vicino","derived_label":"House 1 (Radix 3)"})j");
  // root_cusp copies the house number and sign and leaves the absent degree fields null.
  EXPECT_EQ(write_json(at(at(*result, "derived_data"), "root_cusp")),
            R"({"house_number":3,"sign":"S3","degree":null,"minute":null,"ecliptic_longitude":null})");

  // Eleven houses are replaced by the whole-sign houses from 0 Aries.
  const auto short_list = compute_derived_chart(
      json(R"({"houses":[{},{},{},{},{},{},{},{},{},{},{}]})"), 2, std::nullopt);
  ASSERT_TRUE(short_list.has_value());
  EXPECT_EQ(*at(at(at(*short_list, "houses"), 0), "sign").as_string(), "Taurus");
}

// An empty or falsy user_name (null, false, 0, empty text, list or object) falls back to Radix
// Chart. Any other value is kept as JSON in derived_from_name and written into the generated name
// as text, without quotes for a string.
TEST(DerivedChart, NamesAndFallbacks) {
  const struct {
    const char* what;
    const char* user_name;
    const char* derived_from_name;
    const char* generated;
  } cases[] = {
      {"null", "null", R"("Radix Chart")", "Radix Chart [Derived H5 - Children & Creativity]"},
      {"false", "false", R"("Radix Chart")", "Radix Chart [Derived H5 - Children & Creativity]"},
      {"zero", "0", R"("Radix Chart")", "Radix Chart [Derived H5 - Children & Creativity]"},
      {"empty text", R"("")", R"("Radix Chart")", "Radix Chart [Derived H5 - Children & Creativity]"},
      {"empty list", "[]", R"("Radix Chart")", "Radix Chart [Derived H5 - Children & Creativity]"},
      {"empty object", "{}", R"("Radix Chart")", "Radix Chart [Derived H5 - Children & Creativity]"},
      {"a number", "42", "42", "42 [Derived H5 - Children & Creativity]"},
      {"a list", "[1,true]", "[1,true]", "[1,true] [Derived H5 - Children & Creativity]"},
      {"a text", R"("Ann")", R"("Ann")", "Ann [Derived H5 - Children & Creativity]"},
  };
  for (const auto& c : cases) {
    const auto result = compute_derived_chart(
        json(std::string(R"({"user_name":)") + c.user_name + "}"), 5, std::string());
    ASSERT_TRUE(result.has_value()) << c.what;
    EXPECT_EQ(write_json(at(*result, "derived_from_name")), c.derived_from_name) << c.what;
    EXPECT_EQ(*at(*result, "user_name").as_string(), c.generated) << c.what;
  }

  // A chart holding almost nothing still yields every top-level key, in a fixed order, filled with
  // defaults.
  const auto bare = compute_derived_chart(json(R"({"zodiac_type":"sidereal","id":null})"), 5,
                                          std::nullopt);
  ASSERT_TRUE(bare.has_value());
  std::vector<std::string> keys;
  for (const JsonMember& m : bare->as_object()->members) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "id", "chart_type", "user_name", "birth_datetime", "local_datetime",
                      "timezone", "timezone_offset", "timezone_abbr", "is_dst", "dst_offset",
                      "raw_offset", "house_system", "zodiac_type", "zodiac_type_label",
                      "ayanamsa", "ayanamsa_name", "ayanamsa_value", "ayanamsa_formatted",
                      "orb_settings", "coordinates", "planets", "houses", "aspects",
                      "fixed_stars", "arabic_parts", "temperament", "lunar_status",
                      "derived_from_id", "derived_from_name", "derived_house", "derived_data"}));
  EXPECT_EQ(*at(*bare, "zodiac_type").as_string(), "sidereal");
  EXPECT_EQ(*at(*bare, "zodiac_type_label").as_string(), "Tropical");
  EXPECT_EQ(write_json(at(*bare, "ayanamsa_formatted")), R"("")");
  // A missing offset defaults to +00:00, and a missing ayanamsa text to the empty string.
  EXPECT_EQ(write_json(at(*bare, "timezone_offset")), R"("+00:00")");
  const JsonValue& data = at(*bare, "derived_data");
  EXPECT_EQ(write_json(at(data, "root_house_theme")),
            R"({"name_en":"Children & Creativity","name_it":"Figli & Creatività"})");
  // derived_from_id copies the chart's id, which is null here.
  EXPECT_TRUE(at(data, "derived_from_id").is_null());
  EXPECT_EQ(at(data, "meanings").as_object()->members.size(), 12u);
}

}  // namespace
}  // namespace pv
