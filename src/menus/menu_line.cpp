/*
 * Cuts a menu source line into its fields and makes a MenuItem of them. SplitMenuLine has
 * SplitMenuLineFields take the fields off the front in the order the layout's row in kLayouts
 * gives, then shortens key and description and has ParseLevelNumber read the level. Bad input is
 * not reported: missing text becomes empty and an unreadable level becomes 0.
 */
#include "menus/menu_line.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace talovex {
namespace {

constexpr std::size_t kKeyLimit = 1;
constexpr std::size_t kDescriptionLimit = 80;

enum class Field : std::uint8_t { Key, Description, Level, Dropped };

struct LayoutRow {
  LineLayout layout;
  std::size_t dropped_first;  // characters removed before the first field
  std::size_t field_count;
  std::array<Field, 3> fields;
};

// Whole is not split: the line is the Description.
constexpr std::array<LayoutRow, 4> kLayouts = {{
    {LineLayout::Keyed, 0, 3, {Field::Key, Field::Description, Field::Level}},
    {LineLayout::Door, 2, 3, {Field::Description, Field::Dropped, Field::Level}},
    {LineLayout::Question, 0, 2, {Field::Description, Field::Level, Field::Dropped}},
    {LineLayout::Whole, 0, 0, {Field::Dropped, Field::Dropped, Field::Dropped}},
}};

// The table is read by position: row n must be layout n.
constexpr bool RowsInLayoutOrder() {
  for (std::size_t i = 0; i < kLayouts.size(); ++i)
    if (static_cast<std::size_t>(kLayouts[i].layout) != i) return false;
  return true;
}
static_assert(RowsInLayoutOrder());

// The text up to the first comma; the rest loses it and the comma. Once no
// comma is left there are no more fields.
std::optional<std::string_view> TakeField(std::optional<std::string_view>& rest) {
  if (!rest) return std::nullopt;
  const std::size_t comma = rest->find(',');
  const std::string_view field = rest->substr(0, comma);
  // A comma at the very end leaves an empty rest, not none, so one more empty field follows.
  rest = comma == std::string_view::npos ? std::nullopt : std::optional(rest->substr(comma + 1));
  return field;
}

int DigitValue(char ch, bool hex) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (!hex) return -1;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

MenuLineFields SplitMenuLineFields(std::string_view line, LineLayout layout) {
  MenuLineFields fields;
  if (layout == LineLayout::Whole) {
    fields.description = line;
    return fields;
  }
  const LayoutRow& row = kLayouts[static_cast<std::size_t>(layout)];
  // The min keeps substr from throwing on a line shorter than the count. For Door, "A,Chess,X,50"
  // loses "A,", then gives the description "Chess", drops "X" and takes "50" as the level.
  std::optional<std::string_view> rest = line.substr(std::min(row.dropped_first, line.size()));
  for (std::size_t n = 0; n < row.field_count; ++n) {
    const std::optional<std::string_view> field = TakeField(rest);
    switch (row.fields[n]) {
      case Field::Key: fields.key = field.value_or(std::string_view{}); break;
      case Field::Description: fields.description = field.value_or(std::string_view{}); break;
      case Field::Level: fields.level = field; break;
      case Field::Dropped: break;
    }
  }
  return fields;
}

MenuItem SplitMenuLine(std::string_view line, LineLayout layout) {
  const MenuLineFields fields = SplitMenuLineFields(line, layout);
  MenuItem item;
  item.Key = std::string(fields.key.substr(0, kKeyLimit));
  item.Description = std::string(fields.description.substr(0, kDescriptionLimit));
  item.RequiredLevel = fields.level ? ParseLevelNumber(*fields.level) : 0;
  return item;
}

// Leading spaces, one sign and then a "$" for hexadecimal are accepted, in that order. Any other
// character that is not a digit makes the result 0, a trailing space included.
std::int16_t ParseLevelNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  if (at == text.size()) return 0;

  // Decimal text must fit the signed 32-bit range, hexadecimal any 32 bits.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  std::uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], hex);
    if (digit < 0) return 0;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the 64-bit magnitude cannot overflow however long the text is.
    if (magnitude > limit) return 0;
  }
  std::uint32_t value = static_cast<std::uint32_t>(magnitude);
  if (negative) value = 0u - value;
  // Only the low 16 bits count: "40000" gives -25536 and "$FFFF" gives -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace talovex
