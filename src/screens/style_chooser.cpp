#include "screens/style_chooser.hpp"

#include <optional>

#include "console/screen_helpers.hpp"
#include "emu/glyphs.hpp"
#include "emu/keyboard.hpp"

namespace talovex {
namespace {

// One edge of the frame moving by `step`; leaving first..last it wraps to the
// other end. Each edge is tested by itself, so a left edge moves by 33 and a
// right edge by 32 and both still land on the grid.
struct EdgeMove {
  int Rect::*edge;
  int step;
  int first;
  int last;
};

struct ArrowMove {
  std::uint8_t scan_code;
  std::array<EdgeMove, 2> edges;
};

// An edge steps from the first place of the grid to the one across (right of
// it, or below it) and wraps round from either end.
constexpr EdgeMove Across(int Rect::*edge, const Rect& first, const Rect& across, int direction) {
  return {edge, direction * (across.*edge - first.*edge), first.*edge, across.*edge};
}

constexpr std::array<ArrowMove, 4> kArrowMoves = [] {
  const Rect& first = kStylePositions[0];
  const Rect& right = kStylePositions[1];
  const Rect& below = kStylePositions[2];
  return std::array<ArrowMove, 4>{{
      {scan::kLeft, {{Across(&Rect::left, first, right, -1), Across(&Rect::right, first, right, -1)}}},
      {scan::kRight, {{Across(&Rect::left, first, right, 1), Across(&Rect::right, first, right, 1)}}},
      {scan::kDown, {{Across(&Rect::top, first, below, 1), Across(&Rect::bottom, first, below, 1)}}},
      {scan::kUp, {{Across(&Rect::top, first, below, -1), Across(&Rect::bottom, first, below, -1)}}},
  }};
}();

void MoveEdge(Rect& at, const EdgeMove& move) {
  int& edge = at.*move.edge;
  edge += move.step;
  if (move.step < 0 && edge < move.first) edge = move.last;
  if (move.step > 0 && edge > move.last) edge = move.first;
}

std::optional<ArrowMove> ArrowFor(std::uint8_t scan_code) {
  for (const ArrowMove& move : kArrowMoves)
    if (move.scan_code == scan_code) return move;
  return std::nullopt;
}

void Put(Console& console, int col, int row, char ch, int count = 1) {
  console.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
  console.WriteRepeated(ch, count);
}

void DrawFrameAt(Console& console, const Rect& at, bool draw) {
  DrawFrame(console, at, draw ? kFrameDrawn : kFrameErased, draw);
}

LayoutStyle StyleAt(const Rect& at) {
  for (std::size_t i = 0; i < kStylePositions.size(); ++i)
    if (kStylePositions[i] == at) return static_cast<LayoutStyle>(i + 1);
  return 1;  // every move lands on the grid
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
  Rect at = kStylePositions[0];
  DrawFrameAt(console, at, true);
  for (;;) {
    const std::uint8_t code = console.ReadKeyRaw();
    if (code == kEnter) break;
    if (code != 0) continue;
    const std::optional<ArrowMove> move = ArrowFor(console.ReadKeyRaw());
    if (!move) continue;
    DrawFrameAt(console, at, false);
    for (const EdgeMove& edge : move->edges) MoveEdge(at, edge);
    DrawFrameAt(console, at, true);
  }
  return StyleAt(at);
}

}  // namespace talovex
