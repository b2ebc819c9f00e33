// Builds every display file of one kind of menu in one layout style.
#pragma once

#include "menus/menu_kind.hpp"
#include "run/program.hpp"

namespace talovex {

void ComposeMenu(Program& program, MenuKind kind, LayoutStyle style);

}  // namespace talovex
