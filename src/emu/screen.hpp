// The emulated 80x25 PC colour text screen: cells of (character, attribute) and
// a cursor. Display page 0 of the video adapter, as the DOS console driver and
// the video BIOS see it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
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

// Bits [from, to) of a word.
constexpr std::uint64_t WordBits(int from, int to) {
  if (from >= to) return 0;
  const std::uint64_t ones = to - from == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to - from)) - 1;
  return ones << from;
}

// A set of cells, kept a row at a time so that a run of a row is set with a
// mask or two and rows are moved whole.
class CellSet {
 public:
  bool operator[](std::size_t cell) const { return test(cell); }
  bool test(std::size_t cell) const {
    const Row& row = rows_[cell / kColumns];
    const std::size_t col = cell % kColumns;
    return ((row[col / 64] >> (col % 64)) & 1) != 0;
  }
  void set(std::size_t cell) {
    const std::size_t col = cell % kColumns;
    rows_[cell / kColumns][col / 64] |= std::uint64_t{1} << (col % 64);
  }
  void set() { rows_.fill(kWholeRow); }
  // Columns [first, end) of row r.
  void SetRun(int r, int first, int end) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    const Row& to_end = kColumnsBefore[static_cast<std::size_t>(end)];
    const Row& to_first = kColumnsBefore[static_cast<std::size_t>(first)];
    row[0] |= to_end[0] & ~to_first[0];
    row[1] |= to_end[1] & ~to_first[1];
  }
  void SetRow(int r) { rows_[static_cast<std::size_t>(r)] = kWholeRow; }
  // Rows move up by `rows`; those that leave the top come in at the bottom.
  void RotateRows(int rows) { std::rotate(rows_.begin(), rows_.begin() + rows, rows_.end()); }

  bool none() const { return count() == 0; }
  bool any() const { return !none(); }
  void reset() { rows_.fill({}); }
  bool all() const { return count() == static_cast<std::size_t>(kCells); }
  std::size_t count() const {
    std::size_t n = 0;
    for (const Row& row : rows_) n += static_cast<std::size_t>(std::popcount(row[0]) + std::popcount(row[1]));
    return n;
  }
  friend bool operator==(const CellSet&, const CellSet&) = default;

 private:
  using Row = std::array<std::uint64_t, 2>;  // columns 0-63, then 64-79
  static_assert(kColumns > 64 && kColumns <= 128);
  static constexpr Row kWholeRow = {WordBits(0, 64), WordBits(0, kColumns - 64)};
  // Columns [0, c) for each c: a run is a difference of two, with no branch
  // on where it lies, for the short runs of art above all.
  static constexpr std::array<Row, kColumns + 1> kColumnsBefore = [] {
    std::array<Row, kColumns + 1> table{};
    for (int c = 0; c <= kColumns; ++c)
      table[static_cast<std::size_t>(c)] = {WordBits(0, std::min(c, 64)), WordBits(0, std::max(c, 64) - 64)};
    return table;
  }();
  std::array<Row, kRows> rows_{};
};

struct Screen {
  std::array<Cell, kCells> cells{};
  int column = 0;  // cursor, zero-based
  int row = 0;
  CursorShape shape = kNormalCursor;
  // Cells the program has drawn since start-up. A terminal host paints only
  // these, so text written over the sysop's shell stays over it.
  CellSet drawn;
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
