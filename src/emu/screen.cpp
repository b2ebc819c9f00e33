#include "emu/screen.hpp"

namespace talovex {

std::string Screen::RowText(int r) const {
  std::string text;
  text.reserve(kColumns);
  for (int c = 0; c < kColumns; ++c) text.push_back(static_cast<char>(At(c, r).ch));
  return text;
}

std::string Screen::RowAttributes(int r) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string dump;
  for (int c = 0; c < kColumns; ++c) {
    if (c > 0) dump.push_back(' ');
    dump.push_back(kHex[At(c, r).attr >> 4]);
    dump.push_back(kHex[At(c, r).attr & 15]);
  }
  return dump;
}

}  // namespace talovex
