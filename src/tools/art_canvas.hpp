// Drawing on an 80x25 PC text screen and writing it as a screen file that
// the program shows with its own console driver.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "emu/colour.hpp"
#include "emu/glyphs.hpp"
#include "emu/rect.hpp"
#include "emu/screen.hpp"
#include "emu/screen_file.hpp"

namespace talovex::art {

// The glyphs of a box's frame.
struct BoxGlyphs {
  char top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};
constexpr BoxGlyphs kSingleBox{glyph::kTopLeft,    glyph::kHorizontal, glyph::kTopRight,   glyph::kVertical,
                               glyph::kBottomLeft, glyph::kHorizontal, glyph::kBottomRight};
constexpr BoxGlyphs kDoubleBox{glyph::kDoubleTopLeft,    glyph::kDoubleHorizontal, glyph::kDoubleTopRight,
                               glyph::kDoubleVertical,   glyph::kDoubleBottomLeft, glyph::kDoubleHorizontal,
                               glyph::kDoubleBottomRight};

// A stable pseudo-random number for a place, so a picture is the same on
// every build.
constexpr std::uint32_t Noise(int x, int y, int salt = 0) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// A generator with a fixed seed: the art that draws on it comes out the
// same, byte for byte, on every build and every machine (xorshift32).
class Rng {
 public:
  explicit constexpr Rng(std::uint32_t seed) : state_(seed == 0 ? 1u : seed) {}
  constexpr std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // A whole number from 0 to n - 1.
  constexpr int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

// Coordinates are 1-based (column, row) as the console counts; anything
// outside the screen is clipped.
class Canvas {
 public:
  explicit Canvas(std::uint8_t attr = kDefaultAttribute) { Fill({1, 1, kColumns, kRows}, ' ', attr); }

  bool Inside(int col, int row) const { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }
  const Cell& At(int col, int row) const { return screen_.At(col - 1, row - 1); }
  std::uint8_t Background(int col, int row) const {
    return Inside(col, row) ? BackgroundOf(At(col, row).attr) : std::uint8_t{kBlack};
  }

  void Put(int col, int row, char ch, std::uint8_t attr) {
    if (Inside(col, row)) screen_.At(col - 1, row - 1) = Cell{static_cast<std::uint8_t>(ch), attr};
  }
  // Changes the foreground and glyph, keeping the background already there.
  void PutOver(int col, int row, char ch, std::uint8_t fg) {
    if (Inside(col, row)) Put(col, row, ch, Attribute(fg, Background(col, row)));
  }
  void Text(int col, int row, std::string_view text, std::uint8_t attr) {
    for (const char ch : text) Put(col++, row, ch, attr);
  }
  void Centre(int left, int right, int row, std::string_view text, std::uint8_t attr) {
    Text(left + (right - left + 1 - static_cast<int>(text.size())) / 2, row, text, attr);
  }
  void Fill(const Rect& area, char ch, std::uint8_t attr) {
    for (int r = area.top; r <= area.bottom; ++r)
      for (int c = area.left; c <= area.right; ++c) Put(c, r, ch, attr);
  }
  void Box(const Rect& frame, const BoxGlyphs& box, std::uint8_t attr) {
    for (int c = frame.left + 1; c < frame.right; ++c) {
      Put(c, frame.top, box.top, attr);
      Put(c, frame.bottom, box.bottom, attr);
    }
    for (int r = frame.top + 1; r < frame.bottom; ++r) {
      Put(frame.left, r, box.side, attr);
      Put(frame.right, r, box.side, attr);
    }
    Put(frame.left, frame.top, box.top_left, attr);
    Put(frame.right, frame.top, box.top_right, attr);
    Put(frame.left, frame.bottom, box.bottom_left, attr);
    Put(frame.right, frame.bottom, box.bottom_right, attr);
  }

  // Half-block pixels: pixel row y is the upper (even) or lower (odd) half of
  // screen row y / 2 + 1. A colour of -1 leaves the half as it is.
  void Pixel(int x, int y, int colour);

  const Screen& screen() const { return screen_; }

 private:
  // The colour a half of a cell shows now.
  int HalfColour(int col, int row, bool upper) const;
  Screen screen_;
};

// How a canvas becomes a screen file.
struct Encoding {
  // Clear the screen first, in the attribute of the bottom right cell, which
  // is then never written: a glyph there would scroll the screen.
  bool clear = true;
  // Rows below this one are not written, so whatever the screen shows there
  // stays.
  int last_row = kRows;
  // The picture's name in its SAUCE record, at most 35 characters.
  std::string_view title = "TaloVex screen";
};

// The screen file, as every screen file is written (emu/screen_file.hpp),
// with "TaloVex" as the author in its SAUCE record.
std::string EncodeScreenFile(const Canvas& canvas, const Encoding& encoding = {});

// ---------------------------------------------------------------------------

inline int Canvas::HalfColour(int col, int row, bool upper) const {
  const Cell& cell = At(col, row);
  const int fg = ForegroundOf(cell.attr);
  const int bg = BackgroundOf(cell.attr);
  switch (static_cast<char>(cell.ch)) {
    case glyph::kFullBlock: return fg;
    case glyph::kUpperHalfBlock: return upper ? fg : bg;
    case glyph::kLowerHalfBlock: return upper ? bg : fg;
    default: return bg;
  }
}

inline void Canvas::Pixel(int x, int y, int colour) {
  const int col = x;
  const int row = y / 2 + 1;
  if (colour < 0 || !Inside(col, row)) return;
  const bool upper = (y % 2) == 0;
  const auto top = static_cast<std::uint8_t>(upper ? colour : HalfColour(col, row, true));
  const auto bottom = static_cast<std::uint8_t>(upper ? HalfColour(col, row, false) : colour);
  const auto dark = [](std::uint8_t half) { return !(half & kBrightBit); };
  if (top == bottom) {
    if (dark(top)) {
      Put(col, row, ' ', Attribute(kBlack, top));
    } else {
      Put(col, row, glyph::kFullBlock, Attribute(top, kBlack));
    }
    return;
  }
  // The background holds only the dark eight: the bright half goes in front.
  if (dark(bottom)) {
    Put(col, row, glyph::kUpperHalfBlock, Attribute(top, bottom));
  } else if (dark(top)) {
    Put(col, row, glyph::kLowerHalfBlock, Attribute(bottom, top));
  } else {
    Put(col, row, upper ? glyph::kUpperHalfBlock : glyph::kLowerHalfBlock,
        Attribute(static_cast<std::uint8_t>(colour), upper ? bottom : top));
  }
}

inline std::string EncodeScreenFile(const Canvas& canvas, const Encoding& encoding) {
  // The day the art was drawn; a fixed date keeps the files the same on
  // every build.
  constexpr std::string_view kDate = "20261222";
  constexpr std::size_t kTitleLimit = 35;
  if (encoding.title.size() > kTitleLimit)
    throw std::invalid_argument("SAUCE title longer than 35 characters: " + std::string(encoding.title));
  const Sauce sauce{.title = std::string(encoding.title), .author = "TaloVex", .date = std::string(kDate)};
  return talovex::EncodeScreenFile(canvas.screen(),
                                   {.clear = encoding.clear, .last_row = encoding.last_row, .sauce = sauce});
}

}  // namespace talovex::art
