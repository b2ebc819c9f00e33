// Which kind of menu and which security level a display file holds, told by
// its name the way the composers form it.
#pragma once

#include <compare>
#include <cstddef>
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

// Where a display file stands in the BBS's menu order: by kind as the
// sysop's list has them (Main Menu first, files of no kind last), then by
// level in numeric order, the shared file of a kind after its levels.
struct MenuOrder {
  std::size_t kind = 0;
  bool shared = false;
  int level = 0;
  std::string level_text;
  friend auto operator<=>(const MenuOrder&, const MenuOrder&) = default;
};
MenuOrder MenuOrderOf(const DisplayFileRole& role);

// The menu's own title without its colon: "MAIN MENU", "Door MENU", ...
std::string KindTitle(MenuKind kind);

}  // namespace talovex
