// Text from a file as it can stand in a message line: the control
// characters written as \xNN, so nothing in it acts on the terminal and a
// tab or a CR in a configuration line can be seen. The controls are the
// bytes below the blank, DEL, and the C1 controls a terminal may act on: a
// byte 0x80..0x9F that is not part of a UTF-8 character (an 8-bit terminal
// reads 0x9B as CSI), the UTF-8 characters U+0080..U+009F, and the UTF-8
// marks that change the direction of the text after them (U+061C, U+200E,
// U+200F, U+202A..U+202E, U+2066..U+2069), each byte of them escaped. Every
// other byte stays as it is, UTF-8 and code page 437 alike.
#pragma once

#include <string>
#include <string_view>

namespace talovex {

std::string Printable(std::string_view text);

}  // namespace talovex
