// The emulated 80x25 PC colour text screen: cells of (character, attribute) and
// a cursor. Display page 0 of the video adapter, as the DOS console driver and
// the video BIOS see it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "emu/colour.hpp"

namespace talovex {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCells = kColumns * kRows;

// Light grey on black: the screen at start-up and after an SGR reset.
inline constexpr std::uint8_t kDefaultAttribute = Attribute(kLightGrey, kBlack);

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = kDefaultAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Start and end scan line of the cursor inside a character cell. A start line
// below the end line shows no cursor (the BIOS's "hidden" shape 0x14/0x00).
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool Visible() const { return start <= end; }
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

inline constexpr CursorShape kNormalCursor{6, 7};
inline constexpr CursorShape kLargeCursor{1, 8};
inline constexpr CursorShape kHiddenCursor{0x14, 0x00};

struct Screen {
  std::array<Cell, kCells> cells{};
  int column = 0;  // cursor, zero-based
  int row = 0;
  CursorShape shape = kNormalCursor;
  // Cells the program has drawn since start-up. A terminal host paints only
  // these, so text written over the sysop's shell stays over it.
  std::bitset<kCells> drawn;
  // Rows the console driver has scrolled the screen up by, and the times it
  // has cleared it (ESC[J), since start-up.
  std::uint32_t scrolls = 0;
  std::uint32_t clears = 0;

  Cell& At(int col, int r) { return cells[static_cast<std::size_t>(r * kColumns + col)]; }
  const Cell& At(int col, int r) const { return cells[static_cast<std::size_t>(r * kColumns + col)]; }
  void Put(int col, int r, Cell c) {
    At(col, r) = c;
    drawn.set(static_cast<std::size_t>(r * kColumns + col));
  }

  // Row r (zero-based) as its 80 character bytes, for readable test failures.
  std::string RowText(int r) const;
  // Row r's attributes as 80 two-digit hex numbers separated by blanks.
  std::string RowAttributes(int r) const;
};

}  // namespace talovex
