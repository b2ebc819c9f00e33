#include "emu/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talovex {
namespace {

// All 256 codes in order, sixteen to a line; code 0 is a blank and 0xFF the
// no-break space.
const std::string kAllGlyphs =
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅ"
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩"
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(Cp437, EveryCodeHasItsGlyph) {
  std::string all;
  for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
  EXPECT_EQ(Cp437ToUtf8(all), kAllGlyphs);
}

TEST(Cp437, GlyphsMapBackToTheirCodes) {
  for (int code = 1; code < 256; ++code) {
    std::uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)), back)) << code;
    EXPECT_EQ(back, code);
  }
  std::uint8_t back = 0;
  EXPECT_TRUE(UnicodeToCp437(U' ', back));
  EXPECT_EQ(back, 0x20);
  EXPECT_FALSE(UnicodeToCp437(U'€', back));
}

TEST(Cp437, Utf8OfEveryLength) {
  struct Row {
    char32_t point;
    std::string utf8;
  };
  for (const Row& row :
       {Row{U'A', "A"}, Row{0xE9, "\xC3\xA9"}, Row{0x2588, "\xE2\x96\x88"}, Row{0x1F600, "\xF0\x9F\x98\x80"},
        Row{0xD800, "\xEF\xBF\xBD"}, Row{0x110000, "\xEF\xBF\xBD"}}) {
    std::string out;
    AppendUtf8(out, row.point);
    EXPECT_EQ(out, row.utf8) << std::hex << static_cast<unsigned>(row.point);
  }
}

}  // namespace
}  // namespace talovex
