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

// Frame position n is layout style n, on a grid over MENUS.ANS two places
// wide, read row by row: 1 top left, 2 top right, 3 below 1, ... A place to
// the right stands 33 columns on at its left edge but 32 at its right, so a
// frame on the right is one column narrower; a row down is 11 rows on.
inline constexpr int kStyleGridColumns = 2;
inline constexpr int kStyleGridRows = static_cast<int>((kStyleCount + kStyleGridColumns - 1) / kStyleGridColumns);
inline constexpr Rect kFirstStylePlace{.left = 9, .top = 2, .right = 40, .bottom = 12};
inline constexpr int kStyleLeftStep = 33;
inline constexpr int kStyleRightStep = 32;
inline constexpr int kStyleRowStep = 11;

inline constexpr std::array<Rect, kStyleCount> kStylePositions = [] {
  std::array<Rect, kStyleCount> places{};
  for (std::size_t i = 0; i < kStyleCount; ++i) {
    const int col = static_cast<int>(i) % kStyleGridColumns;
    const int row = static_cast<int>(i) / kStyleGridColumns;
    places[i] = {.left = kFirstStylePlace.left + col * kStyleLeftStep,
                 .top = kFirstStylePlace.top + row * kStyleRowStep,
                 .right = kFirstStylePlace.right + col * kStyleRightStep,
                 .bottom = kFirstStylePlace.bottom + row * kStyleRowStep};
  }
  return places;
}();
// The picture holds every place: a style more needs a new grid and a new
// MENUS.ANS.
static_assert(kStylePositions.back().bottom <= 23 && kStyleCount % kStyleGridColumns == 0,
              "every style needs a whole place of its own on the style chooser's picture");

// Draws a single-line frame on the edges of `frame` (columns and rows from
// 1), or erases one by painting its cells with shade.
void DrawFrame(Console& console, const Rect& frame, ColourPair colours, bool draw);
// Shows MENUS.ANS and returns the style under the frame when Enter is pressed.
LayoutStyle ChooseStyle(Program& program);

}  // namespace talovex
