// What DOS takes as a line and as a letter: a line of text holds at most 255
// characters, and letter case is folded for the letters A to Z alone, whatever
// a byte above 127 may show in code page 437.
#pragma once

#include <cstddef>

namespace talovex {

inline constexpr std::size_t kLineLimit = 255;

constexpr char AsciiUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }
constexpr char AsciiLower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

}  // namespace talovex
