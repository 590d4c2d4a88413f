// The engine's JSON: an insertion-ordered value tree, its reader, and the
// writer that every result record uses.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace pv {

struct JsonValue;
struct JsonMember;

using JsonArray = std::vector<JsonValue>;

// Keys keep the order in which they were inserted; setting a key that is
// already present replaces its value in place. `find` and `set` scan the
// members; code that sets many keys goes through a JsonKeyIndex instead.
struct JsonObject {
  std::vector<JsonMember> members;

  // Declared here and defaulted below, once JsonMember is complete: the
  // vector's members may only be instantiated for a complete element type.
  JsonObject() = default;
  JsonObject(const JsonObject&);
  JsonObject(JsonObject&&) noexcept;
  JsonObject& operator=(const JsonObject&);
  JsonObject& operator=(JsonObject&&) noexcept;
  ~JsonObject();

  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);
  void set(std::string key, JsonValue value);
};

// An integer literal is kept exactly: as std::int64_t when it fits, else as
// std::uint64_t (only values above the signed range are held that way). A
// literal with a fraction or an exponent, or an integer beyond 64 unsigned
// bits, is a double.
struct JsonValue {
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, JsonArray,
               JsonObject>
      data = nullptr;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  const bool* as_bool() const { return std::get_if<bool>(&data); }
  const std::string* as_string() const { return std::get_if<std::string>(&data); }
  const JsonArray* as_array() const { return std::get_if<JsonArray>(&data); }
  const JsonObject* as_object() const { return std::get_if<JsonObject>(&data); }
  JsonObject* as_object() { return std::get_if<JsonObject>(&data); }
  // An integer or float as a double (an integer as its nearest double).
  std::optional<double> as_number() const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

inline JsonObject::JsonObject(const JsonObject&) = default;
inline JsonObject::JsonObject(JsonObject&&) noexcept = default;
inline JsonObject& JsonObject::operator=(const JsonObject&) = default;
inline JsonObject& JsonObject::operator=(JsonObject&&) noexcept = default;
inline JsonObject::~JsonObject() = default;

// Sets keys of one object in bulk, with the semantics of JsonObject::set
// (insertion order, a repeated key replaced in place) at constant cost per
// key: past a few members the keys are hashed, so filling or merging n keys
// costs O(n) rather than O(n^2). The object must change only through the
// index while the index lives.
class JsonKeyIndex {
 public:
  explicit JsonKeyIndex(JsonObject& object);
  void set(std::string key, JsonValue value);

 private:
  // Entries are member positions, hashed and compared by the member's key,
  // so nothing is copied and growth of the member vector moves nothing.
  struct KeyHash {
    const std::vector<JsonMember>* members;
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    std::size_t operator()(std::size_t i) const { return (*this)((*members)[i].key); }
  };
  struct KeyEqual {
    const std::vector<JsonMember>* members;
    using is_transparent = void;
    std::string_view key_of(std::string_view key) const { return key; }
    std::string_view key_of(std::size_t i) const { return (*members)[i].key; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return key_of(a) == key_of(b); }
  };
  // Below this many members a scan is cheaper than hashing.
  static constexpr std::size_t kScanLimit = 16;

  JsonObject& object_;
  std::unordered_set<std::size_t, KeyHash, KeyEqual> positions_;
};

// Reads one JSON text. A failure is "{message} at line {l} column {c}"; more
// than 127 nested arrays and objects are refused ("recursion limit exceeded").
std::expected<JsonValue, std::string> read_json(std::string_view text);

// Appends compact JSON to a text buffer. Commas are placed automatically:
// a key or value that follows a complete value gets one.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(std::string_view name);

  void null();
  void boolean(bool v);
  void integer(std::int64_t v);
  void unsigned_integer(std::uint64_t v);
  void number(double v);  // non-finite as null
  void string(std::string_view v);
  void value(const JsonValue& v);
  void object(const JsonObject& o);

  // One object member; a disengaged optional writes null.
  void field(std::string_view name, double v) {
    key(name);
    number(v);
  }
  void field(std::string_view name, std::int64_t v) {
    key(name);
    integer(v);
  }
  void field(std::string_view name, int v) {
    key(name);
    integer(v);
  }
  void field(std::string_view name, unsigned v) {
    key(name);
    integer(v);
  }
  void field(std::string_view name, bool v) {
    key(name);
    boolean(v);
  }
  void field(std::string_view name, std::string_view v) {
    key(name);
    string(v);
  }
  void field(std::string_view name, const char* v) {
    key(name);
    string(v);
  }
  void field(std::string_view name, const std::string& v) {
    key(name);
    string(v);
  }
  void field(std::string_view name, const JsonValue& v) {
    key(name);
    value(v);
  }
  // One member holding an array of records, each written by the record's
  // own write_json (found by argument-dependent lookup).
  template <class Items>
  void list_field(std::string_view name, const Items& items) {
    key(name);
    begin_array();
    for (const auto& item : items) write_json(*this, item);
    end_array();
  }
  // One member holding a record written by its own write_json, or null.
  template <class Record>
  void optional_record_field(std::string_view name, const std::optional<Record>& record) {
    key(name);
    if (record) {
      write_json(*this, *record);
    } else {
      null();
    }
  }
  template <class T>
  void field(std::string_view name, const std::optional<T>& v) {
    if (v) {
      field(name, *v);
    } else {
      key(name);
      null();
    }
  }

 private:
  void separate();
  void open(char c);
  void close(char c);

  std::string& out_;
  bool needs_comma_ = false;
};

// The compact JSON text of a value.
std::string write_json(const JsonValue& value);

}  // namespace pv
