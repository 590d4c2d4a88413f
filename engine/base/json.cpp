/*
 * Reads JSON text into a JsonValue tree, and writes a tree back as text. Reader is a
 * recursive-descent parser over bytes: it records the first error with its line and column, and
 * then stops. It builds each object through a JsonKeyIndex, so a repeated key replaces the earlier
 * value in place and keeps the first key's position. JsonWriter appends to a caller's string and
 * tracks only whether a comma is due before the next item; write_json drives it over a whole tree.
 */
#include "engine/base/json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/base/pyfloat.hpp"

namespace pv {

// Linear scan in member order that returns the first member with an equal key, or null when none
// matches.
const JsonValue* JsonObject::find(std::string_view key) const {
  for (const JsonMember& m : members)
    if (m.key == key) return &m.value;
  return nullptr;
}

JsonValue* JsonObject::find(std::string_view key) {
  for (JsonMember& m : members)
    if (m.key == key) return &m.value;
  return nullptr;
}

// Replaces the value of an existing key and keeps that key's position; otherwise it appends. Each
// call scans all members.
void JsonObject::set(std::string key, JsonValue value) {
  if (JsonValue* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members.push_back(JsonMember{std::move(key), std::move(value)});
}

// positions_ holds member indices, hashed and compared through the members vector, so it can be
// searched by key text. Below kScanLimit members it stays empty and lookups scan instead. At or
// above kScanLimit, every existing index is inserted. The object must outlive the index, and its
// members must not be reordered while the index is used.
JsonKeyIndex::JsonKeyIndex(JsonObject& object)
    : object_(object), positions_(0, KeyHash{&object.members}, KeyEqual{&object.members}) {
  if (object_.members.size() < kScanLimit) return;
  for (std::size_t i = 0; i < object_.members.size(); ++i) positions_.insert(i);
}

void JsonKeyIndex::set(std::string key, JsonValue value) {
  std::vector<JsonMember>& members = object_.members;
  // Small objects use the plain scan. The insert that brings the size to exactly kScanLimit builds
  // the index over all members at once. A replaced key leaves the size unchanged, so indexing
  // waits for the next new key.
  if (members.size() < kScanLimit) {
    object_.set(std::move(key), std::move(value));
    if (members.size() == kScanLimit)
      for (std::size_t i = 0; i < members.size(); ++i) positions_.insert(i);
    return;
  }
  // A hit replaces the value at its original position, as JsonObject::set does. A miss appends and
  // indexes the new last position, so each index stays equal to its member's position.
  if (const auto hit = positions_.find(std::string_view(key)); hit != positions_.end()) {
    members[*hit].value = std::move(value);
    return;
  }
  members.push_back(JsonMember{std::move(key), std::move(value)});
  positions_.insert(members.size() - 1);
}

// Both integer kinds convert to the nearest double, so an integer above 2^53 may lose its low
// digits. Strings, booleans, null, arrays and objects give nullopt.
std::optional<double> JsonValue::as_number() const {
  if (const auto* i = std::get_if<std::int64_t>(&data)) return static_cast<double>(*i);
  if (const auto* u = std::get_if<std::uint64_t>(&data)) return static_cast<double>(*u);
  if (const auto* d = std::get_if<double>(&data)) return *d;
  return std::nullopt;
}

namespace {

// The top-level value is at depth 0, and each array or object is one deeper. At most 127
// containers nest; the 128th opening bracket fails before any recursion.
constexpr int kMaxDepth = 127;

// Recursive-descent reader over bytes. Positions in messages are 1-based
// byte columns of the offending character (0 past the end of an empty line).
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Whitespace is allowed before and after the single top-level value; anything else after it
  // fails at its first character.
  std::expected<JsonValue, std::string> document() {
    skip_blanks();
    JsonValue v;
    if (!value(v, 0)) return std::unexpected(error_);
    skip_blanks();
    if (pos_ < text_.size()) {
      fail_here("trailing characters");
      return std::unexpected(error_);
    }
    return v;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // peek does no bounds check, so every caller tests at_end first.
  char peek() const { return text_[pos_]; }

  void skip_blanks() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++pos_;
  }

  // Reports an error at byte index `index` (the character there, or the end).
  bool fail_at(std::size_t index, const char* message) {
    std::size_t line = 1, column = 0;
    const std::size_t stop = std::min(index + 1, text_.size());
    for (std::size_t i = 0; i < stop; ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    error_ = std::string(message) + " at line " + std::to_string(line) + " column " +
             std::to_string(column);
    return false;
  }
  bool fail_here(const char* message) { return fail_at(pos_, message); }
  bool fail_eof(const char* message) { return fail_at(text_.size(), message); }

  // Compares byte by byte, so the error points at the first differing byte or at the end when the
  // text stops early. Only on a full match does it advance and move v into out.
  bool literal(const char* word, JsonValue& out, JsonValue v) {
    const std::size_t n = std::strlen(word);
    for (std::size_t i = 0; i < n; ++i) {
      if (pos_ + i >= text_.size()) return fail_eof("EOF while parsing a value");
      if (text_[pos_ + i] != word[i]) return fail_at(pos_ + i, "expected ident");
    }
    pos_ += n;
    out = std::move(v);
    return true;
  }

  // The first byte picks the kind. Depth is checked before array or object is entered, so the
  // limit error points at the opening bracket.
  bool value(JsonValue& out, int depth) {
    if (at_end()) return fail_eof("EOF while parsing a value");
    switch (peek()) {
      case 'n': return literal("null", out, JsonValue{nullptr});
      case 't': return literal("true", out, JsonValue{true});
      case 'f': return literal("false", out, JsonValue{false});
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out.data = std::move(s);
        return true;
      }
      case '[':
        if (depth + 1 > kMaxDepth) return fail_here("recursion limit exceeded");
        return array(out, depth + 1);
      case '{':
        if (depth + 1 > kMaxDepth) return fail_here("recursion limit exceeded");
        return object(out, depth + 1);
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(out);
        return fail_here("expected value");
    }
  }

  // Entered on '['. An empty array returns at once. After a comma, a ']' is refused as a trailing
  // comma; a value followed by anything but ',' or ']' fails there.
  bool array(JsonValue& out, int depth) {
    ++pos_;
    JsonArray items;
    skip_blanks();
    if (!at_end() && peek() == ']') {
      ++pos_;
      out.data = std::move(items);
      return true;
    }
    for (;;) {
      skip_blanks();
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skip_blanks();
      if (at_end()) return fail_eof("EOF while parsing a list");
      if (peek() == ',') {
        ++pos_;
        skip_blanks();
        if (!at_end() && peek() == ']') return fail_here("trailing comma");
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        out.data = std::move(items);
        return true;
      }
      return fail_here("expected `,` or `]`");
    }
  }

  // Keys go through keys.set, so a duplicate key keeps its first position and takes the last
  // value. obj is moved into out only on success; a failure leaves out untouched.
  bool object(JsonValue& out, int depth) {
    ++pos_;
    JsonObject obj;
    JsonKeyIndex keys(obj);
    skip_blanks();
    if (!at_end() && peek() == '}') {
      ++pos_;
      out.data = std::move(obj);
      return true;
    }
    for (;;) {
      skip_blanks();
      if (at_end()) return fail_eof("EOF while parsing an object");
      if (peek() != '"') return fail_here("key must be a string");
      std::string key;
      if (!string(key)) return false;
      skip_blanks();
      if (at_end()) return fail_eof("EOF while parsing an object");
      if (peek() != ':') return fail_here("expected `:`");
      ++pos_;
      skip_blanks();
      JsonValue v;
      if (!value(v, depth)) return false;
      keys.set(std::move(key), std::move(v));
      skip_blanks();
      if (at_end()) return fail_eof("EOF while parsing an object");
      if (peek() == ',') {
        ++pos_;
        skip_blanks();
        if (!at_end() && peek() == '}') return fail_here("trailing comma");
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        out.data = std::move(obj);
        return true;
      }
      return fail_here("expected `,` or `}`");
    }
  }

  // Reads exactly four hex digits of either case, advancing past each one; a non-hex character
  // fails at that character.
  bool hex4(unsigned& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return fail_eof("EOF while parsing a string");
      const char c = peek();
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else return fail_here("invalid escape");
      out = out * 16 + d;
      ++pos_;
    }
    return true;
  }

  // Encodes one code point as UTF-8 in one to four bytes, chosen by its range. For example, 0xE9
  // becomes 0xC3 0xA9, and 0x1F600 becomes four bytes starting with 0xF0.
  static void append_utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // A "\u" escape, with a surrogate pair joined; a lone surrogate is refused.
  bool unicode_escape(std::string& s) {
    unsigned cp;
    if (!hex4(cp)) return false;
    // A low surrogate with no high one before it is refused, and the error points at its last hex
    // digit.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(pos_ - 1, "lone leading surrogate in hex escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
        return fail_at(pos_ - 1, "unexpected end of hex escape");
      pos_ += 2;
      unsigned low;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF)
        return fail_at(pos_ - 1, "lone leading surrogate in hex escape");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(s, cp);
    return true;
  }

  // Bytes other than the quote, the backslash and control characters are copied unchanged; no
  // UTF-8 decoding is done here.
  bool string(std::string& s) {
    ++pos_;  // opening quote
    for (;;) {
      if (at_end()) return fail_eof("EOF while parsing a string");
      const char c = peek();
      if (c == '"') {
        ++pos_;
        return true;
      }
      // A raw byte below 0x20, such as a literal newline or tab, must be escaped inside a string.
      if (static_cast<unsigned char>(c) < 0x20)
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
      if (c != '\\') {
        s += c;
        ++pos_;
        continue;
      }
      ++pos_;
      if (at_end()) return fail_eof("EOF while parsing a string");
      const char e = peek();
      ++pos_;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u':
          if (!unicode_escape(s)) return false;
          break;
        // Any other escape letter fails, and the error points at that letter.
        default: return fail_at(pos_ - 1, "invalid escape");
      }
    }
  }

  // JSON number grammar; an integer that fits signed or unsigned 64 bits
  // stays an integer, anything else becomes the nearest double.
  bool number(JsonValue& out) {
    // Checks the grammar before converting. A leading '+' is refused, as is any digit after a
    // leading 0. At least one digit must follow '.' and the exponent sign. The span scanned here
    // is exactly what gets converted.
    const std::size_t start = pos_;
    bool integral = true;
    if (peek() == '-') ++pos_;
    if (at_end()) return fail_eof("EOF while parsing a value");
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return fail_here("invalid number");
    }
    if (!at_end() && peek() == '.') {
      integral = false;
      ++pos_;
      if (at_end()) return fail_eof("EOF while parsing a value");
      if (!(peek() >= '0' && peek() <= '9')) return fail_here("invalid number");
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (at_end()) return fail_eof("EOF while parsing a value");
      if (!(peek() >= '0' && peek() <= '9')) return fail_here("invalid number");
      while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // An integer is tried as int64 and then as uint64. So 18446744073709551615 stays exact, while
    // 18446744073709551616 and -9223372036854775809 fall through to double.
    if (integral) {
      std::int64_t i;
      const auto [end, ec] = std::from_chars(first, last, i);
      if (ec == std::errc{} && end == last) {
        out.data = i;
        return true;
      }
      std::uint64_t u;
      const auto [u_end, u_ec] = std::from_chars(first, last, u);
      if (u_ec == std::errc{} && u_end == last) {
        out.data = u;
        return true;
      }
    }
    // On overflow or underflow, from_chars reports out of range, and strtod then tells the two
    // apart. An infinity is refused; an underflow keeps strtod's tiny or zero result. For example,
    // 1e400 fails and 1e-400 becomes 0.
    double d = 0.0;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves d untouched on overflow and on underflow alike.
      d = std::strtod(std::string(first, last).c_str(), nullptr);
      if (std::isinf(d)) return fail_at(pos_ - 1, "number out of range");
    }
    out.data = d;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

// The bytes a JSON text must escape: the control characters, the quote and
// the backslash.
constexpr std::array<bool, 256> kEscaped = [] {
  // Built at compile time: bytes 0x00 to 0x1F, '"' and '\\' are true. DEL and bytes of 0x80 and
  // above stay false and are written as they are.
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 0x20; ++c) escaped[c] = true;
  escaped['"'] = true;
  escaped['\\'] = true;
  return escaped;
}();

void escape_into(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs of bytes that need no escape are appended whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (!kEscaped[u]) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[u >> 4];
        out += kHex[u & 0xF];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

template <class Int>
void append_digits(std::string& out, Int v) {
  // 24 characters hold any 64-bit integer: at most 20 digits plus a sign.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

std::expected<JsonValue, std::string> read_json(std::string_view text) {
  return Reader(text).document();
}

// needs_comma_ is true after a finished value and false after an opening bracket or a key. So a
// comma falls only between siblings.
void JsonWriter::separate() {
  if (needs_comma_) out_ += ',';
}

void JsonWriter::open(char c) {
  separate();
  out_ += c;
  needs_comma_ = false;
}

void JsonWriter::close(char c) {
  out_ += c;
  needs_comma_ = true;
}

// The value follows the colon with no comma, so needs_comma_ is cleared after the key.
void JsonWriter::key(std::string_view name) {
  separate();
  escape_into(out_, name);
  out_ += ':';
  needs_comma_ = false;
}

void JsonWriter::null() {
  separate();
  out_ += "null";
  needs_comma_ = true;
}

void JsonWriter::boolean(bool v) {
  separate();
  out_ += v ? "true" : "false";
  needs_comma_ = true;
}

void JsonWriter::integer(std::int64_t v) {
  separate();
  append_digits(out_, v);
  needs_comma_ = true;
}

void JsonWriter::unsigned_integer(std::uint64_t v) {
  separate();
  append_digits(out_, v);
  needs_comma_ = true;
}

void JsonWriter::number(double v) {
  // NaN and the infinities are written as null, because JSON has no way to spell them.
  if (!std::isfinite(v)) return null();
  separate();
  append_shortest(out_, v);
  needs_comma_ = true;
}

void JsonWriter::string(std::string_view v) {
  separate();
  escape_into(out_, v);
  needs_comma_ = true;
}

// Writes any tree by visiting the held alternative, recursing through arrays and objects. Unlike
// Reader, it applies no depth limit.
void JsonWriter::value(const JsonValue& v) {
  struct Visit {
    JsonWriter& w;
    void operator()(std::nullptr_t) const { w.null(); }
    void operator()(bool b) const { w.boolean(b); }
    void operator()(std::int64_t i) const { w.integer(i); }
    void operator()(std::uint64_t u) const { w.unsigned_integer(u); }
    void operator()(double d) const { w.number(d); }
    void operator()(const std::string& s) const { w.string(s); }
    void operator()(const JsonArray& a) const {
      w.begin_array();
      for (const JsonValue& item : a) w.value(item);
      w.end_array();
    }
    void operator()(const JsonObject& o) const { w.object(o); }
  };
  std::visit(Visit{*this}, v.data);
}

// Members are written in their stored order through field.
void JsonWriter::object(const JsonObject& o) {
  begin_object();
  for (const JsonMember& m : o.members) field(m.key, m.value);
  end_object();
}

// Builds the text in a fresh string; only the writer's own calls add characters, so no whitespace
// is inserted between tokens.
std::string write_json(const JsonValue& value) {
  std::string out;
  JsonWriter(out).value(value);
  return out;
}

}  // namespace pv
