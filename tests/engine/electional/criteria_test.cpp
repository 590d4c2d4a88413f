#include "engine/electional/criteria.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/json.hpp"

namespace pv {
namespace {

JsonValue json(std::string_view text) {
  auto v = read_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : JsonValue{};
}

Result<ResolvedCriteria> resolve_text(std::string_view text) {
  auto c = election_criteria_from_json(json(text));
  if (!c) return std::unexpected(std::move(c.error()));
  return resolve_election_criteria(*c);
}

std::string message_of(const EngineErrorKind& e) {
  const auto* invalid = std::get_if<InvalidInput>(&e);
  return invalid ? invalid->message : "not invalid input";
}

// The message of reading or resolving `text`, or "ok".
std::string outcome(std::string_view text) {
  auto r = resolve_text(text);
  return r ? "ok" : message_of(r.error());
}

std::string echo(const ResolvedCriteria& r) {
  std::string out;
  JsonWriter w(out);
  resolved_criteria_to_json(w, r);
  return out;
}

constexpr std::string_view kDefaultEcho =
    R"({"purpose":"general","avoid_void_moon":true,"avoid_mercury_retrograde":false,)"
    R"("avoid_venus_retrograde":false,"daytime_only":false,"local_hours":null,)"
    R"("step_minutes":10,"min_score":60.0,"max_results":20,"natal":false})";

TEST(ElectionCriteria, NullEmptyObjectAndDefaultsAgree) {
  for (std::string_view text : {"null", "{}", "[]"}) {
    auto r = resolve_text(text);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(echo(*r), kDefaultEcho) << text;
  }
  auto r = resolve_election_criteria(ElectionCriteria{});
  ASSERT_TRUE(r);
  EXPECT_EQ(echo(*r), kDefaultEcho);
}

struct ResolveCase {
  const char* what;
  const char* criteria;
  const char* echo_part;  // a part of the echo that must appear
};

// Expected values from the resolution rules: clamps and purpose defaults.
const ResolveCase resolve_cases[] = {
    {"travel avoids Mercury", R"({"purpose":"travel"})",
     R"("avoid_mercury_retrograde":true,"avoid_venus_retrograde":false)"},
    {"explicit flag stays", R"({"purpose":"travel","avoid_mercury_retrograde":false})",
     R"("avoid_mercury_retrograde":false)"},
    {"partnership avoids Venus only", R"({"purpose":"partnership"})",
     R"("avoid_mercury_retrograde":false,"avoid_venus_retrograde":true)"},
    {"contract avoids Mercury", R"({"purpose":"contract"})", R"("avoid_mercury_retrograde":true)"},
    {"launch avoids Mercury", R"({"purpose":"launch"})", R"("avoid_mercury_retrograde":true)"},
    {"one-key map purpose", R"({"purpose":{"launch":null}})", R"("purpose":"launch")"},
    {"wrapping hours", R"({"local_hours":{"from":22,"to":6}})", R"("local_hours":{"from":22,"to":6})"},
    {"whole day", R"({"local_hours":[0,24]})", R"("local_hours":{"from":0,"to":24})"},
    {"step below five", R"({"step_minutes":0})", R"("step_minutes":5)"},
    {"step above sixty", R"({"step_minutes":1000})", R"("step_minutes":60)"},
    {"no windows becomes one", R"({"max_results":0})", R"("max_results":1)"},
    {"many windows become fifty", R"({"max_results":500})", R"("max_results":50)"},
    {"largest u64", R"({"max_results":18446744073709551615})", R"("max_results":50)"},
    {"u64 above the signed range", R"({"max_results":9223372036854775808})", R"("max_results":50)"},
    {"negative score", R"({"min_score":-20})", R"("min_score":0.0)"},
    {"score above a hundred", R"({"min_score":250.5})", R"("min_score":100.0)"},
    {"empty natal list", R"({"natal":[]})", R"("natal":true)"},
    {"array form sets the purpose", R"(["health"])", R"("purpose":"health")"},
    {"full array form",
     R"(["career",false,true,true,true,[9,17],[],15,70,3,null])",
     R"({"purpose":"career","avoid_void_moon":false,"avoid_mercury_retrograde":true,)"
     R"("avoid_venus_retrograde":true,"daytime_only":true,"local_hours":{"from":9,"to":17},)"
     R"("step_minutes":15,"min_score":70.0,"max_results":3,"natal":false})"},
    {"offsets at the limits",
     R"({"utc_offsets":[{"from":"2024-01-01T00:00:00Z","minutes":1080},["2024-06-01T00:00:00",-1080]]})",
     R"("natal":false)"},
};

class ElectionCriteriaResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ElectionCriteriaResolveTest, Echo) {
  const ResolveCase& c = GetParam();
  auto r = resolve_text(c.criteria);
  ASSERT_TRUE(r) << message_of(r.error());
  EXPECT_NE(echo(*r).find(c.echo_part), std::string::npos) << echo(*r);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElectionCriteriaResolveTest, ::testing::ValuesIn(resolve_cases),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

struct RefusalCase {
  const char* what;
  const char* criteria;
  const char* message;
};

const RefusalCase refusal_cases[] = {
    {"capital purpose", R"({"purpose":"Travel"})",
     "election criteria: unknown variant `Travel`, expected one of `general`, `contract`, "
     "`partnership`, `travel`, `health`, `finance`, `launch`, `career`"},
    {"purpose of a number", R"({"purpose":3})",
     "election criteria: invalid type: integer `3`, expected string or map"},
    {"unknown field", R"({"purpose":"general","colour":"red"})",
     "election criteria: unknown field `colour`, expected one of `purpose`, `avoid_void_moon`, "
     "`avoid_mercury_retrograde`, `avoid_venus_retrograde`, `daytime_only`, `local_hours`, "
     "`utc_offsets`, `step_minutes`, `min_score`, `max_results`, `natal`"},
    {"not a record", R"("general")",
     "election criteria: invalid type: string \"general\", expected struct ElectionCriteria"},
    {"null flag", R"({"avoid_void_moon":null})",
     "election criteria: invalid type: null, expected a boolean"},
    {"text flag", R"({"daytime_only":"yes"})",
     "election criteria: invalid type: string \"yes\", expected a boolean"},
    {"retrograde flag of a number", R"({"avoid_venus_retrograde":1})",
     "election criteria: invalid type: integer `1`, expected a boolean"},
    {"twelve elements", R"(["general",true,null,null,false,null,[],10,60,20,null,1])",
     "election criteria: invalid length 12, expected fewer elements in array"},
    {"one-element hours", R"({"local_hours":[9]})",
     "election criteria: invalid length 1, expected struct HourRange with 2 elements"},
    {"hours with an extra key", R"({"local_hours":{"from":9,"to":17,"tz":1}})",
     "election criteria: unknown field `tz`, expected `from` or `to`"},
    {"hours missing to", R"({"local_hours":{"from":9}})",
     "election criteria: missing field `to`"},
    {"hour beyond a byte", R"({"local_hours":[9,256]})",
     "election criteria: invalid value: integer `256`, expected u8"},
    {"negative step", R"({"step_minutes":-1})",
     "election criteria: invalid value: integer `-1`, expected u32"},
    {"step beyond 32 bits", R"({"step_minutes":4294967296})",
     "election criteria: invalid value: integer `4294967296`, expected u32"},
    {"float step", R"({"step_minutes":10.0})",
     "election criteria: invalid type: floating point `10.0`, expected u32"},
    {"u64 overflow", R"({"max_results":18446744073709600000000})",
     "election criteria: invalid type: floating point `1.84467440737096e+22`, expected u64"},
    {"2^64 windows", R"({"max_results":18446744073709551616})",
     "election criteria: invalid type: floating point `1.8446744073709552e+19`, expected u64"},
    {"2^64 + 1 windows", R"({"max_results":18446744073709551617})",
     "election criteria: invalid type: floating point `1.8446744073709552e+19`, expected u64"},
    {"windows with an exponent", R"({"max_results":1e19})",
     "election criteria: invalid type: floating point `1e+19`, expected u64"},
    {"2^64 windows as a float", R"({"max_results":1.8446744073709552e+19})",
     "election criteria: invalid type: floating point `1.8446744073709552e+19`, expected u64"},
    {"step of 2^63", R"({"step_minutes":9223372036854775808})",
     "election criteria: invalid value: integer `9223372036854775808`, expected u32"},
    {"hour of 2^64 - 1", R"({"local_hours":[18446744073709551615,17]})",
     "election criteria: invalid value: integer `18446744073709551615`, expected u8"},
    {"offset minutes of 2^63", R"({"utc_offsets":[["2024-01-01T00:00:00",9223372036854775808]]})",
     "election criteria: invalid value: integer `9223372036854775808`, expected i32"},
    {"purpose of 2^63", R"({"purpose":9223372036854775808})",
     "election criteria: invalid type: integer `9223372036854775808`, expected string or map"},
    {"score of a text", R"({"min_score":"60"})",
     "election criteria: invalid type: string \"60\", expected f64"},
    {"null offsets", R"({"utc_offsets":null})",
     "election criteria: invalid type: null, expected a sequence"},
    {"offset with an extra key", R"({"utc_offsets":[{"from":"2024-01-01T00:00:00","minutes":60,"x":0}]})",
     "election criteria: unknown field `x`, expected `from` or `minutes`"},
    {"offset minutes beyond 32 bits", R"({"utc_offsets":[["2024-01-01T00:00:00",2147483648]]})",
     "election criteria: invalid value: integer `2147483648`, expected i32"},
    {"short offset", R"({"utc_offsets":[["2024-01-01T00:00:00"]]})",
     "election criteria: invalid length 1, expected struct UtcOffset with 2 elements"},
    {"natal of a map", R"({"natal":{"name":"Sun"}})",
     "election criteria: invalid type: map, expected a sequence"},
    {"natal point without a longitude", R"({"natal":[{"name":"Sun"}]})",
     "election criteria: missing field `ecliptic_longitude`"},
    {"natal longitude of a text", R"({"natal":[["Sun","10"]]})",
     "election criteria: invalid type: string \"10\", expected f64"},
    {"short natal point", R"({"natal":[["Sun"]]})",
     "election criteria: invalid length 1, expected struct NatalPoint with 2 elements"},
    {"hours of a text", R"({"local_hours":"9-17"})",
     "election criteria: invalid type: string \"9-17\", expected struct HourRange"},
    {"hours of a float", R"({"local_hours":[9.5,17]})",
     "election criteria: invalid type: floating point `9.5`, expected u8"},
    {"Mercury flag of a text", R"({"avoid_mercury_retrograde":"no"})",
     "election criteria: invalid type: string \"no\", expected a boolean"},
    {"offset of a number", R"({"utc_offsets":[60]})",
     "election criteria: invalid type: integer `60`, expected struct UtcOffset"},
    {"offset instant of a number", R"({"utc_offsets":[[20240101,60]]})",
     "election criteria: invalid type: integer `20240101`, expected a string"},
    {"offset missing minutes", R"({"utc_offsets":[{"from":"2024-01-01T00:00:00"}]})",
     "election criteria: missing field `minutes`"},
    {"windows of a text", R"({"max_results":"20"})",
     "election criteria: invalid type: string \"20\", expected u64"},
    {"natal point of a number", R"({"natal":[5]})",
     "election criteria: invalid type: integer `5`, expected struct NatalPoint"},
    {"natal name of a number", R"({"natal":[{"name":1,"ecliptic_longitude":2}]})",
     "election criteria: invalid type: integer `1`, expected a string"},
    {"purpose map of two keys", R"({"purpose":{"launch":null,"travel":null}})",
     "election criteria: invalid value: map, expected map with a single key"},
    {"purpose map with a value", R"({"purpose":{"launch":1}})",
     "election criteria: invalid type: integer `1`, expected unit variant"},
    {"array form field of the wrong type", R"(["general","yes"])",
     "election criteria: invalid type: string \"yes\", expected a boolean"},
    // The first failing element in document order ends the reading.
    {"first failure wins", R"({"step_minutes":"x","purpose":"nothing"})",
     "election criteria: invalid type: string \"x\", expected u32"},
    // Elements are read in order before a record's length is judged.
    {"bad field of a twelve-element array", R"(["general","yes",null,null,false,null,[],10,60,20,null,1])",
     "election criteria: invalid type: string \"yes\", expected a boolean"},
    {"bad hour of a one-element array", R"({"local_hours":[300]})",
     "election criteria: invalid value: integer `300`, expected u8"},
    {"three-element hours", R"({"local_hours":[9,17,1]})",
     "election criteria: invalid length 3, expected fewer elements in array"},
    {"bad hour of a three-element array", R"({"local_hours":[9,"x",1]})",
     "election criteria: invalid type: string \"x\", expected u8"},
    {"three-element offset", R"({"utc_offsets":[["2024-01-01T00:00:00",60,0]]})",
     "election criteria: invalid length 3, expected fewer elements in array"},
    {"three-element natal point", R"({"natal":[["Sun",10,0]]})",
     "election criteria: invalid length 3, expected fewer elements in array"},
    {"bad name of a one-element natal point", R"({"natal":[[1]]})",
     "election criteria: invalid type: integer `1`, expected a string"},
    // Resolution failures carry no prefix.
    {"hours equal", R"({"local_hours":[9,9]})",
     "local_hours needs 0 <= from <= 23, 1 <= to <= 24 and from != to"},
    {"hours from 24", R"({"local_hours":[24,2]})",
     "local_hours needs 0 <= from <= 23, 1 <= to <= 24 and from != to"},
    {"hours zero to zero", R"({"local_hours":[0,0]})",
     "local_hours needs 0 <= from <= 23, 1 <= to <= 24 and from != to"},
    {"hours to 25", R"({"local_hours":[3,25]})",
     "local_hours needs 0 <= from <= 23, 1 <= to <= 24 and from != to"},
    {"offset out of range before its text", R"({"utc_offsets":[["not a date",1081]]})",
     "UTC offset 1081 is out of range"},
    {"negative offset out of range", R"({"utc_offsets":[["2024-01-01T00:00:00",-1081]]})",
     "UTC offset -1081 is out of range"},
    {"offset with a bad date", R"({"utc_offsets":[["2024-13-01",60]]})",
     "utc_offsets: invalid UTC date-time: 2024-13-01"},
};

class ElectionCriteriaRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ElectionCriteriaRefusalTest, Message) {
  EXPECT_EQ(outcome(GetParam().criteria), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElectionCriteriaRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(ElectionCriteria, DuplicateFieldInTheTree) {
  // The text reader keeps one member per key; a tree built otherwise can
  // still hold a key twice.
  JsonValue v{JsonObject{}};
  v.as_object()->members.push_back({"purpose", JsonValue{std::string("travel")}});
  v.as_object()->members.push_back({"purpose", JsonValue{std::string("health")}});
  auto c = election_criteria_from_json(v);
  ASSERT_FALSE(c);
  EXPECT_EQ(message_of(c.error()), "election criteria: duplicate field `purpose`");
}

TEST(ElectionCriteria, NonFiniteScoreIsRefused) {
  ElectionCriteria c;
  c.min_score = std::numeric_limits<double>::quiet_NaN();
  auto r = resolve_election_criteria(c);
  ASSERT_FALSE(r);
  EXPECT_EQ(message_of(r.error()), "min_score must be a number");
  c.min_score = -std::numeric_limits<double>::infinity();
  EXPECT_FALSE(resolve_election_criteria(c));
}

TEST(ElectionCriteria, NatalPointsKeepExtraKeysOut) {
  auto r = resolve_text(
      R"({"natal":[{"name":"Sun","symbol":"x","ecliptic_longitude":12.5,"house":3},["Moon",7]]})");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->natal.size(), 2u);
  EXPECT_EQ(r->natal[0].name, "Sun");
  EXPECT_EQ(r->natal[0].ecliptic_longitude, 12.5);
  EXPECT_EQ(r->natal[1].name, "Moon");
  EXPECT_EQ(r->natal[1].ecliptic_longitude, 7.0);
}

TEST(ElectionCriteria, OffsetsSortStably) {
  auto r = resolve_text(
      R"({"utc_offsets":[["2024-06-01T00:00:00",120],["2024-01-01T00:00:00",60],)"
      R"(["2024-06-01T00:00:00Z",180]]})");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->utc_offsets.size(), 3u);
  EXPECT_EQ(r->utc_offsets[0].second, 60);
  EXPECT_EQ(r->utc_offsets[1].second, 120);
  EXPECT_EQ(r->utc_offsets[2].second, 180);
}

TEST(LocalTime, MinuteOfDay) {
  const Moment jan = *parse_iso8601("2024-01-01T00:00:00");
  const Moment jun = *parse_iso8601("2024-06-01T00:00:00");
  const std::vector<std::pair<Moment, std::int32_t>> offsets{{jan, 60}, {jun, 120}};
  const auto at = [&](std::string_view text) {
    return local_minute_of_day(*parse_iso8601(text), offsets);
  };
  EXPECT_EQ(at("2024-03-01T10:30:59"), 11u * 60 + 30);  // one hour east
  EXPECT_EQ(at("2024-06-01T00:00:00"), 2u * 60);        // the entry's own instant
  EXPECT_EQ(at("2023-12-31T23:30:00"), 30u);            // before every entry: the first
  EXPECT_EQ(at("2024-07-01T23:00:00"), 60u);            // past midnight
  EXPECT_EQ(local_minute_of_day(*parse_iso8601("2024-07-01T23:59:59.999999"), {}), 1439u);
  const std::vector<std::pair<Moment, std::int32_t>> west{{jan, -300}};
  EXPECT_EQ(local_minute_of_day(*parse_iso8601("2024-03-01T02:00:00"), west), 21u * 60);
  // Before 1970 the remainder is negative and gets a day added.
  EXPECT_EQ(local_minute_of_day(*parse_iso8601("1969-12-31T23:00:00"), {}), 23u * 60);
}

struct RangeEndMinuteCase {
  const char* name;
  Moment moment;
  std::int32_t offset_minutes;
  unsigned minute;
};

// Moments at the ends of the 64-bit range, whose local time lies past the
// range's end; expected: (moment + offset * 60e6) mod one day, in whole
// minutes, worked out in exact integers (INT64_MAX is 04:00:54.775807 of its
// day, INT64_MIN 19:59:05.224192 of its day).
constexpr RangeEndMinuteCase kRangeEndMinuteCases[] = {
    {"max_an_hour_east", INT64_MAX, 60, 300},
    {"max_eighteen_hours_east", INT64_MAX, 1080, 1320},
    {"max_eighteen_hours_west", INT64_MAX, -1080, 600},
    {"min_an_hour_west", INT64_MIN, -60, 1139},
    {"min_eighteen_hours_west", INT64_MIN, -1080, 119},
    {"min_eighteen_hours_east", INT64_MIN, 1080, 839},
};

TEST(LocalTime, MinuteOfDayAtTheEndsOfTheRange) {
  for (const RangeEndMinuteCase& c : kRangeEndMinuteCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::pair<Moment, std::int32_t>> offsets{{INT64_MIN, c.offset_minutes}};
    EXPECT_EQ(local_minute_of_day(c.moment, offsets), c.minute);
  }
}

TEST(LocalTime, InsideHours) {
  EXPECT_TRUE(inside_local_hours(9 * 60, {9, 17}));
  EXPECT_FALSE(inside_local_hours(17 * 60, {9, 17}));
  EXPECT_FALSE(inside_local_hours(9 * 60 - 1, {9, 17}));
  EXPECT_TRUE(inside_local_hours(23 * 60, {22, 6}));
  EXPECT_TRUE(inside_local_hours(5 * 60 + 59, {22, 6}));
  EXPECT_FALSE(inside_local_hours(6 * 60, {22, 6}));
  EXPECT_TRUE(inside_local_hours(0, {0, 24}));
  EXPECT_TRUE(inside_local_hours(1439, {0, 24}));
}

}  // namespace
}  // namespace pv
