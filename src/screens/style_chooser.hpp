// The style chooser: a frame moved over the four previews of MENUS.ANS.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "emu/colour.hpp"
#include "emu/rect.hpp"
#include "menus/menu_kind.hpp"
#include "run/program.hpp"

namespace talovex {

// Draws a single-line frame on the edges of `frame` (columns and rows from
// 1), or erases one by painting its cells with shade.
void DrawFrame(Console& console, const Rect& frame, ColourPair colours, bool draw);
// Shows MENUS.ANS and returns the style under the frame when Enter is pressed.
LayoutStyle ChooseStyle(Program& program);

}  // namespace talovex
