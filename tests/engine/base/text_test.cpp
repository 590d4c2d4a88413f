/*
 * Tests three UTF-8 helpers. unicode_lower applies full lower-case mapping, so output and input
 * may differ in byte length; trim_unicode_space strips Unicode white space from both ends;
 * decode_utf8 reads one code point at a byte position and moves the position past it. In the cases
 * shown, ill-formed bytes pass through lowering and trimming unchanged, while decoding reports
 * them as U+FFFD and steps one byte.
 */
#include "engine/base/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

// One table row: what labels the row in failure output, in holds the input bytes and out the
// expected bytes, which are compared exactly.
struct LowerCase {
  const char* what;
  std::string in;
  std::string out;
};

// Expected forms from Python 3.13 str.lower (Unicode 15.1).
TEST(UnicodeLower, FullLowerCasing) {
  const LowerCase cases[] = {
      {"ASCII", "LaHiRi_2000", "lahiri_2000"},
      {"Latin-1", "\xC3\x80\xC3\x89\xC3\x9E\xC3\x9F", "\xC3\xA0\xC3\xA9\xC3\xBE\xC3\x9F"},  // ÀÉÞß
      {"Latin Extended-A", "\xC4\x80\xC5\x81\xC5\xB8", "\xC4\x81\xC5\x82\xC3\xBF"},       // ĀŁŸ
      {"Latin Extended-B", "\xC7\x85\xC8\xA0", "\xC7\x86\xC6\x9E"},                       // ǅȠ
      {"capital I with dot above", "\xC4\xB0", "i\xCC\x87"},
      {"Greek", "\xCE\x91\xCE\xA3\xCE\x86", "\xCE\xB1\xCF\x83\xCE\xAC"},                 // ΑΣΆ
      {"Cyrillic", "\xD0\x81\xD0\x96\xD1\xA0", "\xD1\x91\xD0\xB6\xD1\xA1"},               // ЁЖѠ
      {"Kelvin sign", "\xE2\x84\xAA", "k"},
      {"Angstrom sign", "\xE2\x84\xAB", "\xC3\xA5"},
      {"fullwidth", "\xEF\xBC\xA1", "\xEF\xBD\x81"},                                        // Ａ
      {"Deseret", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                                  // U+10400
      {"Georgian Mtavruli", "\xE1\xB2\x90", "\xE1\x83\x90"},                                // U+1C90
      {"unchanged", "\xE2\x99\x88 already lower \xC3\x9F", "\xE2\x99\x88 already lower \xC3\x9F"},
      {"ill-formed bytes kept", "A\xFF\xC3", "a\xFF\xC3"},
      {"empty", "", ""},
  };
  // All rows run inside one test, so c.what is streamed to show which row failed.
  for (const LowerCase& c : cases) EXPECT_EQ(unicode_lower(c.in), c.out) << c.what;
}

TEST(TrimUnicodeSpace, BothEnds) {
  EXPECT_EQ(trim_unicode_space("  lahiri\t\n"), "lahiri");
  // NO-BREAK SPACE, IDEOGRAPHIC SPACE, NEXT LINE.
  EXPECT_EQ(trim_unicode_space("\xC2\xA0\xE3\x80\x80x y\xC2\x85"), "x y");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x83"), "");
  EXPECT_EQ(trim_unicode_space(""), "");
  // A zero-width space is not white space.
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
  // A trailing ill-formed byte is kept.
  EXPECT_EQ(trim_unicode_space(" x\x80"), "x\x80");
}

TEST(DecodeUtf8, RejectsIllFormedSequences) {
  // Every ill-formed case expects U+FFFD with an advance of one byte, so a caller looping on
  // decode_utf8 resumes at the very next byte.
  struct Case {
    std::string text;
    char32_t cp;
    std::size_t advance;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x99\x88", 0x2648, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC0\x80", 0xFFFD, 1},          // overlong
      {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1},  // beyond U+10FFFF
      {"\xE2\x99", 0xFFFD, 1},          // truncated
      {"\x80", 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    // pos is passed by reference and starts at 0 for each case, so its final value is the number
    // of bytes consumed.
    std::size_t pos = 0;
    EXPECT_EQ(decode_utf8(c.text, pos), c.cp) << c.text;
    EXPECT_EQ(pos, c.advance) << c.text;
  }
}

}  // namespace
}  // namespace pv
