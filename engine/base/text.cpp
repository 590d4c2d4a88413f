/*
 * Decodes, re-encodes, trims and lower-cases UTF-8 text. decode_utf8 is the shared decoder: the
 * trimming functions step through characters with it, and unicode_lower decodes each character,
 * maps it with simple_lower through a sorted table of code-point runs, and re-encodes it with
 * append_utf8. utf8_lossy validates on its own, so that a broken sequence of several bytes becomes
 * one U+FFFD rather than one per byte.
 */
#include "engine/base/text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pv {

namespace {

// Code points first..last, every stride-th, lower-case to cp + delta.
struct LowerRun {
  std::uint32_t first;
  std::uint32_t last;
  std::uint8_t stride;
  std::int32_t delta;
};

// The table must be sorted by first, with runs that do not overlap, because simple_lower
// binary-searches it on first.
constexpr LowerRun lower_runs[] = {
#include "engine/base/text_lowercase.inc"
};

constexpr char32_t replacement_char = 0xFFFD;

char32_t simple_lower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  // upper_bound finds the first run starting after cp, so only the run before it can hold cp. A
  // run {0x100, 0x12E, 2, 1} would map 0x102 to 0x103 and leave 0x101 unchanged, because its
  // offset from first is odd.
  const auto* it = std::upper_bound(std::begin(lower_runs), std::end(lower_runs), cp,
                                    [](char32_t c, const LowerRun& r) { return c < r.first; });
  if (it == std::begin(lower_runs)) return cp;
  const LowerRun& run = *(it - 1);
  if (cp > run.last || (cp - run.first) % run.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.delta);
}

}  // namespace

char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // Lead bytes C0, C1 and F5 to FF are refused outright, since they could only start overlong or
  // out-of-range sequences.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return replacement_char;
  }
  // The remaining length is checked before any continuation byte is read, so a sequence truncated
  // at the end never reads past the view.
  if (text.size() - pos < length) {
    ++pos;
    return replacement_char;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Every failure advances by one byte only, so decoding resumes at the next byte, which may
      // itself start a valid character.
      ++pos;
      return replacement_char;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return replacement_char;
  }
  pos += length;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_unicode_space(char32_t cp) {
  // The White_Space property of the Unicode character database.
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string_view trim_end_unicode_space(std::string_view text) {
  // Step back over continuation bytes to the start of the last character,
  // and drop it while it is white space.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    // Steps back at most three bytes, because a UTF-8 character has at most four.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4) {
      --start;
    }
    std::size_t next = start;
    const char32_t cp = decode_utf8(text, next);
    // If decoding from the found start does not end exactly at end (a stray continuation byte or
    // an invalid sequence), trimming stops and that tail is kept.
    if (next != end || !is_unicode_space(cp)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_unicode_space(decode_utf8(text, next))) break;
    begin = next;
  }
  return trim_end_unicode_space(text.substr(begin));
}

std::string unicode_lower(std::string_view text) {
  std::string out;
  // The reserve is only a hint: U+0130 takes two bytes in and three out.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(text, pos);
    // Tells a decode failure from a literal U+FFFD in the input: a real U+FFFD consumes three
    // bytes, while a failure consumes one byte of value 0x80 or more.
    if (cp == replacement_char && pos - start == 1 &&
        static_cast<unsigned char>(text[start]) >= 0x80) {
      out += text[start];  // not UTF-8: kept as it is
    } else if (cp == 0x130) {
      out += "i\xCC\x87";  // full mapping: i with combining dot above
    } else {
      append_utf8(out, simple_lower(cp));
    }
  }
  return out;
}

// UTF-8 with each maximal invalid subsequence replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      // These bounds narrow the second byte: E0 needs at least A0 (not overlong), ED at most 9F
      // (no surrogates), F0 at least 90, and F4 at most 8F (nothing above U+10FFFF).
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need && i + j < bytes.size(); ++j) {
      const auto c = static_cast<std::uint8_t>(bytes[i + j]);
      if (c < (j == 1 ? lo : 0x80) || c > (j == 1 ? hi : 0xBF)) break;
    }
    if (j > need) {
      out.append(bytes.data() + i, need + 1);
      i += need + 1;
    } else {
      // The lead byte and the j-1 continuation bytes that fitted become one U+FFFD, and scanning
      // resumes at the byte that broke the sequence: E2 82 41 gives U+FFFD then "A".
      out += kReplacement;
      i += j;
    }
  }
  return out;
}

}  // namespace pv
