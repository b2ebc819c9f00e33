// The style chooser: a frame moved over the four previews of MENUS.ANS.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "menus/menu_kind.hpp"
#include "run/program.hpp"

namespace talovex {

// Draws a single-line frame whose right side stands on column `right`, or
// erases one by painting its cells with shade.
void DrawFrame(Console& console, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::uint8_t fg, std::uint8_t bg, bool draw);
// Shows MENUS.ANS and returns the style under the frame when Enter is pressed.
LayoutStyle ChooseStyle(Program& program);

}  // namespace talovex
