/*
 * Tests the JSON reader and writer. read_json returns either a value or an error text naming the
 * line and column. Objects keep first-seen key order, and a repeated key overwrites its earlier
 * slot. Integer literals stay int64 or uint64 whenever they fit. JsonKeyIndex sets members on an
 * existing object with the same replace-in-place rule. write_json and JsonWriter emit compact
 * text: commas are inserted by the writer, NaN and empty optionals become null, and doubles take
 * the shortest form.
 */
#include "engine/base/json.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pv {
namespace {

TEST(JsonReader, KeepsKeyOrderAndIntegers) {
  // One overflowing number makes the whole parse fail, not just that member.
  const auto v = read_json(R"({"b": 5, "a": [1.5, -2, true, null, "x\u00e9\ud83d\ude00"], "c": 1e400000})");
  // 1e400000 overflows: refused.
  EXPECT_FALSE(v.has_value());
  // "b" appears twice, so 7 replaces 5 at position 0 and there are two members.
  const auto w = read_json(R"({"b": 5, "a": [1.5, -2, true, null, "x\u00e9\ud83d\ude00"], "b": 7})");
  ASSERT_TRUE(w.has_value()) << w.error();
  const JsonObject& o = *w->as_object();
  ASSERT_EQ(o.members.size(), 2u);
  // A repeated key replaces the value in place.
  EXPECT_EQ(o.members[0].key, "b");
  EXPECT_EQ(std::get<std::int64_t>(o.members[0].value.data), 7);
  const JsonArray& a = *o.members[1].value.as_array();
  EXPECT_EQ(std::get<double>(a[0].data), 1.5);
  EXPECT_EQ(std::get<std::int64_t>(a[1].data), -2);
  // The surrogate pair combines into one four-byte UTF-8 character, after the two-byte é.
  EXPECT_EQ(*a[4].as_string(), "x\xc3\xa9\xf0\x9f\x98\x80");
}

// Past the few members that are scanned, keys are hashed: order and the
// in-place replacement of a repeated key must not change at that point.
TEST(JsonReader, LargeObjectsKeepOrderAndReplaceInPlace) {
  // The sizes sit around the point where lookup switches from scanning to hashing, plus one very
  // large object.
  for (const int n : {15, 16, 17, 40, 100000}) {
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Every tenth key again, with its value negated, and the first key last.
    for (int i = 0; i < n; i += 10) text += "\"k" + std::to_string(i) + "\":" + std::to_string(-i) + ",";
    // k0 returns last with a string; it must overwrite slot 0, not move to the end.
    text += "\"k0\":\"last\"}";
    const auto v = read_json(text);
    ASSERT_TRUE(v.has_value()) << v.error();
    const JsonObject& o = *v->as_object();
    ASSERT_EQ(o.members.size(), static_cast<std::size_t>(n)) << n;
    for (int i = 1; i < n; ++i) {
      ASSERT_EQ(o.members[i].key, "k" + std::to_string(i));
      // Every tenth key was repeated with its value negated, so k10 holds -10 while k11 holds 11.
      ASSERT_EQ(std::get<std::int64_t>(o.members[i].value.data), i % 10 == 0 ? -i : i);
    }
    EXPECT_EQ(o.members[0].key, "k0");
    EXPECT_EQ(*o.members[0].value.as_string(), "last");
  }
}

TEST(JsonKeyIndex, SetsLikeTheObjectAcrossTheScanLimit) {
  JsonObject object;
  object.members.push_back({"first", JsonValue{std::int64_t{0}}});
  // The index writes into the object it was built on; the test reads object.members afterwards.
  JsonKeyIndex index(object);
  // The loop sets k0 to k19 twice, with i then i + 30, and k20 to k29 once. That leaves 30 keys
  // plus "first", 31 in all.
  for (int i = 0; i < 50; ++i) index.set("k" + std::to_string(i % 30), JsonValue{std::int64_t{i}});
  index.set("first", JsonValue{true});
  ASSERT_EQ(object.members.size(), 31u);
  EXPECT_EQ(*object.members[0].value.as_bool(), true);
  for (int k = 0; k < 30; ++k) {
    EXPECT_EQ(object.members[k + 1].key, "k" + std::to_string(k));
    EXPECT_EQ(std::get<std::int64_t>(object.members[k + 1].value.data), k < 20 ? k + 30 : k);
  }
}

// An integer literal stays an integer wherever signed or unsigned 64 bits
// hold it, and is written back as its digits; only a fraction, an exponent
// or an integer beyond 2^64 - 1 makes a float.
TEST(JsonReader, IntegersStayExactWithin64Bits) {
  // Cases in order: INT64_MAX, 2^63, UINT64_MAX, INT64_MIN, 2^64, one below INT64_MIN, an exponent
  // and a fraction. The first four stay integers.
  const char* text =
      "[9223372036854775807,9223372036854775808,18446744073709551615,-9223372036854775808,"
      "18446744073709551616,-9223372036854775809,1e19,18446744073709551615.0]";
  const auto v = read_json(text);
  ASSERT_TRUE(v.has_value());
  const JsonArray& a = *v->as_array();
  EXPECT_EQ(std::get<std::int64_t>(a[0].data), INT64_MAX);
  EXPECT_EQ(std::get<std::uint64_t>(a[1].data), 9223372036854775808u);
  EXPECT_EQ(std::get<std::uint64_t>(a[2].data), UINT64_MAX);
  EXPECT_EQ(std::get<std::int64_t>(a[3].data), INT64_MIN);
  EXPECT_EQ(std::get<double>(a[4].data), 18446744073709551616.0);
  // -9223372036854775809 has no exact double and lands on -2^63.
  EXPECT_EQ(std::get<double>(a[5].data), -9223372036854775808.0);
  EXPECT_EQ(std::get<double>(a[6].data), 1e19);
  EXPECT_EQ(std::get<double>(a[7].data), 18446744073709551616.0);
  // The nearest double of 2^64 - 1 is 2^64.
  EXPECT_EQ(a[2].as_number(), 18446744073709551616.0);
  // Integers come back as their digits. The floats take the shortest exponent form because they
  // are at or above 1e16.
  EXPECT_EQ(write_json(*v),
            "[9223372036854775807,9223372036854775808,18446744073709551615,-9223372036854775808,"
            "1.8446744073709552e+19,-9.223372036854776e+18,1e+19,1.8446744073709552e+19]");
}

struct BadJson {
  std::string text;
  std::string message;
};

TEST(JsonReader, ErrorsNameLineAndColumn) {
  // Columns count from 1 at the offending character; empty input reports column 0. Each array or
  // object opened counts one level of nesting. Here 127 levels pass and the 128th bracket fails.
  // In the mixed case the object is level 101, and the final bracket at column 105 + 27 = 132
  // reaches level 128.
  const BadJson cases[] = {
      {R"({"a": NaN})", "expected value at line 1 column 7"},
      {"[1,\n Infinity]", "expected value at line 2 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1] 2", "trailing characters at line 1 column 5"},
      {R"(["\ud800"])", "unexpected end of hex escape at line 1 column 8"},
      {R"(["\udc00x"])", "lone leading surrogate in hex escape at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {std::string(127, '[') + std::string(127, ']'), ""},
      {std::string(128, '[') + std::string(128, ']'),
       "recursion limit exceeded at line 1 column 128"},
      {std::string(100, '[') + "{\"k\":" + std::string(27, '['),
       "recursion limit exceeded at line 1 column 132"},
      {"{\"k\":1", "EOF while parsing an object at line 1 column 6"},
  };
  for (const BadJson& c : cases) {
    const auto v = read_json(c.text);
    // An empty message marks input that must parse.
    if (c.message.empty()) {
      EXPECT_TRUE(v.has_value()) << c.text;
    } else {
      ASSERT_FALSE(v.has_value()) << c.text;
      EXPECT_EQ(v.error(), c.message);
    }
  }
}

TEST(JsonWriter, CommasEscapesFloatsAndNull) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.field("a", 1.0);
  // '/' and non-ASCII é go out unescaped; only the quote, the backslash and control characters are
  // escaped.
  w.field("q", std::string_view("\"\\\n\x01/é"));
  w.field("nan", std::nan(""));
  w.field("none", std::optional<double>{});
  w.key("list");
  w.begin_array();
  w.integer(5);
  w.begin_object();
  w.end_object();
  w.number(1e-7);
  w.end_array();
  w.field("t", true);
  w.end_object();
  EXPECT_EQ(out, R"({"a":1.0,"q":"\"\\\n\u0001/é","nan":null,"none":null,"list":[5,{},1e-7],"t":true})");
}

TEST(JsonWriter, EveryEscapeAmongPlainRuns) {
  struct Case {
    std::string_view text;
    const char* json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"\r\t\b\f", R"("\r\t\b\f")"},
      {std::string_view("a\0b", 3), R"("a\u0000b")"},
      {"\x1f\x7f\x20", "\"\\u001f\x7f \""},
      {"ab\"cd\\ef", R"("ab\"cd\\ef")"},
      {"\"lead and trail\"", R"("\"lead and trail\"")"},
      {"\xe2\x98\x89 Sun", "\"\xe2\x98\x89 Sun\""},
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter(out).string(c.text);
    EXPECT_EQ(out, c.json) << c.json;
  }
}

TEST(JsonWriter, ValueRoundTrip) {
  // Shows that member order, -0.0 and integer-versus-float forms all survive a read and write.
  const std::string text = R"({"z":[1,2.5,"s",null,false],"a":{"k":-0.0}})";
  const auto v = read_json(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(write_json(*v), text);
}

}  // namespace
}  // namespace pv
