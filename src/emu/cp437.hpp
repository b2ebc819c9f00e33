// Code page 437, the PC's character set, in Unicode: what a modern terminal
// or picture needs to show a character of the text screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talovex {

// The glyph the PC shows for a character code. The control codes 1..31 and
// 127 have their classic pictures (smileys, card suits, arrows); 0 shows as a
// blank, as on the screen.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 code whose glyph is this code point; nothing for a code
// point the PC cannot show. A blank maps to 0x20, never to 0.
bool UnicodeToCp437(char32_t point, std::uint8_t& code);

// Appends the UTF-8 form of a code point (a surrogate or a value beyond
// U+10FFFF becomes U+FFFD).
void AppendUtf8(std::string& out, char32_t point);

// Every byte as its code page 437 glyph, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace talovex
