#include "screens/style_chooser.hpp"

#include <optional>

#include "console/screen_helpers.hpp"
#include "emu/glyphs.hpp"
#include "emu/keyboard.hpp"

namespace talovex {
namespace {

// An arrow moves the frame one place along its axis of the grid, and from
// either end round to the other.
struct ArrowMove {
  std::uint8_t scan_code;
  int across;  // places to the right
  int down;    // places down
};

constexpr std::array<ArrowMove, 4> kArrowMoves = {{
    {.scan_code = scan::kLeft, .across = -1, .down = 0},
    {.scan_code = scan::kRight, .across = 1, .down = 0},
    {.scan_code = scan::kDown, .across = 0, .down = 1},
    {.scan_code = scan::kUp, .across = 0, .down = -1},
}};

std::optional<ArrowMove> ArrowFor(std::uint8_t scan_code) {
  for (const ArrowMove& move : kArrowMoves)
    if (move.scan_code == scan_code) return move;
  return std::nullopt;
}

// The place an arrow leads to from place `at` (from 0).
std::size_t Moved(std::size_t at, const ArrowMove& move) {
  const int col = static_cast<int>(at) % kStyleGridColumns;
  const int row = static_cast<int>(at) / kStyleGridColumns;
  const int new_col = (col + move.across + kStyleGridColumns) % kStyleGridColumns;
  const int new_row = (row + move.down + kStyleGridRows) % kStyleGridRows;
  return static_cast<std::size_t>(new_row * kStyleGridColumns + new_col);
}

void Put(Console& console, int col, int row, char ch, int count = 1) {
  console.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
  console.WriteRepeated(ch, count);
}

void DrawFrameAt(Console& console, const Rect& at, bool draw) {
  DrawFrame(console, at, draw ? kFrameDrawn : kFrameErased, draw);
}

}  // namespace

void DrawFrame(Console& console, const Rect& frame, ColourPair colours, bool draw) {
  console.SetColors(colours);
  const char line = draw ? glyph::kHorizontal : glyph::kLightShade;
  const char side = draw ? glyph::kVertical : glyph::kLightShade;
  const int width = frame.right - frame.left;
  Put(console, frame.left, frame.top, line, width);
  Put(console, frame.left, frame.bottom, line, width);
  for (int r = frame.top; r <= frame.bottom; ++r) {
    Put(console, frame.left, r, side);
    Put(console, frame.right, r, side);
  }
  // Erasing needs no corners: the sides have already covered them.
  if (!draw) return;
  Put(console, frame.left, frame.top, glyph::kTopLeft);
  Put(console, frame.left, frame.bottom, glyph::kBottomLeft);
  Put(console, frame.right, frame.top, glyph::kTopRight);
  Put(console, frame.right, frame.bottom, glyph::kBottomRight);
}

LayoutStyle ChooseStyle(Program& program) {
  Console& console = program.console;
  ShowAnsFile(console, program.OwnFile("MENUS.ANS"));
  std::size_t at = 0;
  DrawFrameAt(console, kStylePositions[at], true);
  for (;;) {
    const std::uint8_t code = console.ReadKeyRaw();
    if (code == kEnter) break;
    if (code != 0) continue;
    const std::optional<ArrowMove> move = ArrowFor(console.ReadKeyRaw());
    if (!move) continue;
    DrawFrameAt(console, kStylePositions[at], false);
    at = Moved(at, *move);
    DrawFrameAt(console, kStylePositions[at], true);
  }
  return kAllLayoutStyles[at];
}

}  // namespace talovex
