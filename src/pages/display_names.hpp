// Which kind of menu and which security level a display file holds, told by
// its name the way the composers form it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "menus/menu_kind.hpp"

namespace talovex {

struct DisplayFileRole {
  std::optional<MenuKind> kind;  // none: not a menu display file
  std::string level_text;        // the level line the name was made from
  bool shared = false;           // the ALL name, or the one file of its kind
};

// By the name alone, without regard to letter case, as the BBS finds files.
DisplayFileRole RoleOfDisplayFile(std::string_view file_name);

// The menu's own title without its colon: "MAIN MENU", "Door MENU", ...
std::string KindTitle(MenuKind kind);

}  // namespace talovex
