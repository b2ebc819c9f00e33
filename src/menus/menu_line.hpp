// Menu source lines: how one line becomes a menu entry, and level numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "menus/menu_item.hpp"

namespace talovex {

enum class LineLayout : std::uint8_t {
  Keyed,     // key, description, level
  Door,      // two characters dropped; description, (dropped), level
  Question,  // description, level
  Whole,     // the whole line is the description; level 0
};

MenuItem SplitMenuLine(std::string_view line, LineLayout layout);
// Decimal or $hexadecimal, optional sign, leading blanks; anything else is 0.
// The low 16 bits of the value, as a signed number.
std::int16_t ParseLevelNumber(std::string_view text);

}  // namespace talovex
