// Where a menu page's pieces stand and in which colours, per kind and style.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "menus/menu_kind.hpp"

namespace talovex {

// The builder's status line, centred on this row below the captured ones:
// the sysop sees it while a page is built, a caller never does.
inline constexpr int kStatusRow = 24;

struct StyleLayout {
  std::uint8_t TitleColumn;
  std::uint8_t TitleRow;
  std::uint8_t TitleFg;
  std::uint8_t TitleBg;  // also behind the BBS name
  std::uint8_t NameFg;
  std::uint8_t TextFg;  // brackets and plain descriptions
  std::uint8_t TextBg;
  std::uint8_t KeyFg;  // the key or the item number
  std::uint8_t KeyBg;
  std::uint8_t HighlightFg;  // descriptions that mention "Sysop"
  std::uint8_t HighlightBg;
  std::uint8_t LeftColumn;  // opening bracket of a left-column item
  std::uint8_t FirstRow;
  std::uint8_t RowLimit;  // the row below the last item row
  std::uint8_t RightColumn;
  std::uint8_t AltTextFg;  // file areas only: marked areas
  std::uint8_t AltTextBg;

  // Entries read per page, drawn or not: two per item row.
  int PageCapacity() const { return 2 * (RowLimit - FirstRow); }
};

// The style is 1..kStyleCount; a value outside is taken as the nearest style.
StyleLayout LookupStyleLayout(MenuKind kind, LayoutStyle style);

// The template a style paints its pages on: MENU1.ANS to MENU4.ANS.
inline std::string TemplateName(LayoutStyle style) { return "MENU" + std::to_string(style) + ".ANS"; }

// The same names made when the program is built, for the lists of the
// program's files: one digit a style.
static_assert(kLastStyle <= 9, "a template's name holds its style as one digit");
inline constexpr std::size_t kTemplateNameSize = sizeof("MENU1.ANS") - 1;
inline constexpr auto kTemplateNameChars = [] {
  std::array<std::array<char, kTemplateNameSize>, kStyleCount> names{};
  for (const LayoutStyle style : kAllLayoutStyles) {
    const std::string_view name = "MENU?.ANS";
    for (std::size_t i = 0; i < kTemplateNameSize; ++i) names[StyleIndex(style)][i] = name[i];
    names[StyleIndex(style)][4] = static_cast<char>('0' + style);
  }
  return names;
}();
constexpr std::string_view TemplateNameOf(LayoutStyle style) {
  return {kTemplateNameChars[StyleIndex(style)].data(), kTemplateNameSize};
}

}  // namespace talovex
