// The style chooser: a frame moved over the four previews of MENUS.ANS.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"
#include "emu/colour.hpp"
#include "emu/rect.hpp"
#include "menus/menu_kind.hpp"
#include "run/program.hpp"

namespace talovex {

// The frame over MENUS.ANS, and the shade its cells get when it moves on:
// the style picture is painted with that shade under every frame position,
// so erasing a frame leaves the picture intact.
inline constexpr ColourPair kFrameDrawn{kWhite, kBrown};
inline constexpr ColourPair kFrameErased{kLightGrey, kBrown};

// Frame position n is layout style n: a 2x2 grid over MENUS.ANS.
inline constexpr std::array<Rect, 4> kStylePositions = {{
    {.left = 9, .top = 2, .right = 40, .bottom = 12},
    {.left = 42, .top = 2, .right = 72, .bottom = 12},
    {.left = 9, .top = 13, .right = 40, .bottom = 23},
    {.left = 42, .top = 13, .right = 72, .bottom = 23},
}};

// Draws a single-line frame on the edges of `frame` (columns and rows from
// 1), or erases one by painting its cells with shade.
void DrawFrame(Console& console, const Rect& frame, ColourPair colours, bool draw);
// Shows MENUS.ANS and returns the style under the frame when Enter is pressed.
LayoutStyle ChooseStyle(Program& program);

}  // namespace talovex
