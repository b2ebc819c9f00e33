// The preview's names of the program's files, and names matched as DOS
// matches them (dos/dos_path.hpp): without regard to letter case.
#pragma once

#include <array>
#include <string_view>

#include "dos/dos_path.hpp"
#include "menus/style_layout.hpp"

namespace talovex {

// The program's own screen files, in its current directory: the title
// screen, the style chooser's picture and a template for each style.
inline constexpr std::array<std::string_view, 2 + kStyleCount> kProgramScreenFiles = [] {
  std::array<std::string_view, 2 + kStyleCount> names{"TALOVEX.ANS", "MENUS.ANS"};
  for (const LayoutStyle style : kAllLayoutStyles) names[1 + style] = TemplateNameOf(style);
  return names;
}();

bool EndsWithIgnoringCase(std::string_view text, std::string_view end);
// The file name part of a BBS path in DOS form ("DISPLAY\\MAIN" gives "MAIN").
std::string_view DosBaseName(std::string_view dos_path);

}  // namespace talovex
