#include "screens/style_chooser.hpp"

#include <array>
#include <optional>

#include "console/screen_helpers.hpp"

namespace talovex {
namespace {

constexpr std::uint8_t kHorizontal = 0xC4;
constexpr std::uint8_t kVertical = 0xB3;
constexpr std::uint8_t kShade = 0xB0;

struct FramePosition {
  std::int16_t left, top, right, bottom;
  friend bool operator==(const FramePosition&, const FramePosition&) = default;
};

// Frame position n is layout style n: a 2x2 grid over MENUS.ANS.
constexpr std::array<FramePosition, 4> kStylePositions = {{
    {9, 2, 40, 12},
    {42, 2, 72, 12},
    {9, 13, 40, 23},
    {42, 13, 72, 23},
}};

// One edge of the frame moving by `step`; leaving first..last it wraps to the
// other end. Each edge is tested by itself, so a left edge moves by 33 and a
// right edge by 32 and both still land on the grid.
struct EdgeMove {
  std::int16_t FramePosition::*edge;
  std::int16_t step;
  std::int16_t first;
  std::int16_t last;
};

struct ArrowMove {
  std::uint8_t scan_code;
  std::array<EdgeMove, 2> edges;
};

constexpr std::array<ArrowMove, 4> kArrowMoves = {{
    {0x4B, {{{&FramePosition::left, -33, 9, 42}, {&FramePosition::right, -32, 40, 72}}}},   // Left
    {0x4D, {{{&FramePosition::left, 33, 9, 42}, {&FramePosition::right, 32, 40, 72}}}},     // Right
    {0x50, {{{&FramePosition::top, 11, 2, 13}, {&FramePosition::bottom, 11, 12, 23}}}},     // Down
    {0x48, {{{&FramePosition::top, -11, 2, 13}, {&FramePosition::bottom, -11, 12, 23}}}},   // Up
}};

void MoveEdge(FramePosition& at, const EdgeMove& move) {
  std::int16_t& edge = at.*move.edge;
  edge = static_cast<std::int16_t>(edge + move.step);
  if (move.step < 0 && edge < move.first) edge = move.last;
  if (move.step > 0 && edge > move.last) edge = move.first;
}

std::optional<ArrowMove> ArrowFor(std::uint8_t scan_code) {
  for (const ArrowMove& move : kArrowMoves)
    if (move.scan_code == scan_code) return move;
  return std::nullopt;
}

void Put(Console& console, std::int16_t col, std::int16_t row, std::uint8_t ch, int count = 1) {
  console.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
  console.WriteRepeated(ch, count);
}

void DrawFrameAt(Console& console, const FramePosition& at, bool draw) {
  if (draw) {
    DrawFrame(console, at.left, at.top, at.right, at.bottom, 15, 6, true);
  } else {
    DrawFrame(console, at.left, at.top, at.right, at.bottom, 7, 6, false);
  }
}

LayoutStyle StyleAt(const FramePosition& at) {
  for (std::size_t i = 0; i < kStylePositions.size(); ++i)
    if (kStylePositions[i] == at) return static_cast<LayoutStyle>(i + 1);
  return 1;  // every move lands on the grid
}

}  // namespace

void DrawFrame(Console& console, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::uint8_t fg, std::uint8_t bg, bool draw) {
  console.SetColors(fg, bg);
  const std::uint8_t line = draw ? kHorizontal : kShade;
  const std::uint8_t side = draw ? kVertical : kShade;
  Put(console, left, top, line, right - left);
  Put(console, left, bottom, line, right - left);
  for (std::int16_t r = top; r <= bottom; ++r) {
    Put(console, left, r, side);
    Put(console, right, r, side);
  }
  // Erasing needs no corners: the sides have already covered them.
  if (!draw) return;
  Put(console, left, top, 0xDA);
  Put(console, left, bottom, 0xC0);
  Put(console, right, top, 0xBF);
  Put(console, right, bottom, 0xD9);
}

LayoutStyle ChooseStyle(Program& program) {
  Console& console = program.console;
  ShowAnsFile(console, program.OwnFile("MENUS.ANS"));
  FramePosition at = kStylePositions[0];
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
