// Menu source lines: how one line becomes a menu entry, and level numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "menus/menu_item.hpp"

namespace talovex {

enum class LineLayout : std::uint8_t {
  Keyed,     // key, description, level
  Door,      // two characters dropped; description, (dropped), level
  Question,  // description, level
  Whole,     // the whole line is the description; level 0
};

// A line cut at its commas into the fields its layout reads, as they stand:
// not yet cut to their lengths nor read as numbers.
struct MenuLineFields {
  std::string_view key;          // empty where the layout has none
  std::string_view description;  // the whole line for Whole
  // Absent where the layout has no level or the line too few commas for it
  // (the entry's level is then 0).
  std::optional<std::string_view> level;
};

MenuLineFields SplitMenuLineFields(std::string_view line, LineLayout layout);
// The entry a line gives: its fields cut to their lengths, its level read.
MenuItem SplitMenuLine(std::string_view line, LineLayout layout);
// Decimal or $hexadecimal, optional sign, leading blanks; anything else is 0.
// The low 16 bits of the value, as a signed number.
std::int16_t ParseLevelNumber(std::string_view text);

}  // namespace talovex
