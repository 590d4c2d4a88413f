// Unicode text helpers for reading option words: UTF-8 decoding, trimming of
// Unicode white space and full lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

// Decodes the UTF-8 character at text[pos] and advances pos past it. A byte
// that does not start a well-formed sequence (overlong, surrogate, beyond
// U+10FFFF, truncated) gives U+FFFD and advances by that one byte.
// Requires pos < text.size().
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// Whether a code point has the Unicode White_Space property.
bool is_unicode_space(char32_t cp);

// The text without Unicode white space at its end.
std::string_view trim_end_unicode_space(std::string_view text);

// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text);

// Full Unicode lower-casing: every code point's simple lower-case mapping
// (all of Unicode 15.1: Latin, Greek, Cyrillic, Armenian, Georgian, Cherokee,
// Glagolitic, Deseret, the fullwidth forms, the Kelvin and Angstrom signs ...),
// with the full mapping U+0130 -> "i" U+0307 in place of the simple one.
// Capital sigma always becomes U+03C3: the final-sigma rule, which depends on
// the neighbouring letters, is not applied. Bytes that are not well-formed
// UTF-8 are copied unchanged.
std::string unicode_lower(std::string_view text);

// Bytes read as UTF-8, each maximal invalid subsequence replaced by one
// U+FFFD (as file names and kernel segment names are shown).
std::string utf8_lossy(std::string_view bytes);

}  // namespace pv
