// Shows the emulated screen on a real terminal: from the cells to the
// terminal's escape sequences. Only cells are ever sent, so nothing the
// program writes to its console (an art file's own sequences included) can
// reach the terminal as a sequence.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "emu/screen.hpp"

namespace talovex {

// The part of the terminal the screen is shown on: its top-left corner, at
// most 80x25. A smaller terminal shows what fits.
struct TerminalSize {
  int columns = kColumns;
  int rows = kRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The PC colours as the terminal's colour numbers.
int ForegroundSgr(std::uint8_t colour);  // 0..15 -> 30..37, 90..97
int BackgroundSgr(std::uint8_t colour);  // 0..7 -> 40..47

class TerminalRenderer {
 public:
  // Appends to out what brings the terminal from what it shows (as far as
  // this renderer knows it) to the screen. Cells never drawn since start-up
  // are left as the terminal showed them; nothing at all is sent until the
  // program has drawn something.
  void Paint(const Screen& screen, std::string& out, TerminalSize size = {});
  // The terminal's content is no longer known (its size changed): the next
  // paint sends every drawn cell again.
  void Forget();
  // The terminal was given back meanwhile (the process stopped and went on):
  // the cursor's look is sent again too.
  void ForgetAll();

  // Whether anything has been sent to the terminal.
  bool touched() const { return touched_; }
  // The zero-based row where the shell's prompt belongs once the program
  // ends: at or below the cursor, and below every row showing something. 25
  // is the row under the screen.
  int exit_row() const { return exit_row_; }
  // The zero-based column where the prompt goes when the exit row is below
  // the terminal: behind the text of the bottom row (or at the cursor, when
  // it stands there), so the picture is not scrolled up a row at the end.
  int exit_column() const { return exit_column_; }

 private:
  enum class Look : std::uint8_t { kHidden, kUnderline, kBlock };
  static Look LookOf(const CursorShape& shape);

  void PaintCells(const Screen& screen, std::string& out, TerminalSize size);
  void PlaceCursor(const Screen& screen, std::string& out, TerminalSize size);
  void MoveTo(std::string& out, int column, int row);
  void SetAttribute(std::string& out, std::uint8_t attr);
  int ExitRow(const Screen& screen) const;
  int ExitColumn(const Screen& screen, int row) const;

  std::array<Cell, kCells> shown_{};
  std::bitset<kCells> known_;         // cells whose shown_ is what the terminal shows
  std::optional<std::uint8_t> attr_;  // the terminal's current colours, when known
  // The terminal's cursor when known; none after writing into its last
  // column, where terminals differ.
  std::optional<int> cursor_column_;
  int cursor_row_ = 0;
  std::optional<bool> cursor_visible_;
  std::optional<Look> cursor_shape_;  // kUnderline or kBlock
  bool touched_ = false;
  int exit_row_ = 0;
  int exit_column_ = 0;
};

// Where the screen is given back.
struct RestorePlace {
  int exit_row = 0;     // TerminalRenderer::exit_row
  int exit_column = 0;  // TerminalRenderer::exit_column
  int terminal_rows = kRows;
  bool leave_alternate_screen = false;
};

// The terminal's alternate screen, where the terminal has one (a terminal
// without one ignores the mode): entered clear, with the cursor saved, and
// left with the shell's text and cursor back.
inline constexpr const char* kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";

// The bytes that give the terminal back: any sequence cut short by a signal
// cancelled, colours reset, the cursor visible in the terminal's own shape,
// and the cursor on the exit row at column 1, or, when the exit row is below
// the terminal, a line end behind the last row's text, so the prompt starts
// a fresh line; then the alternate screen left when it was shown (the same
// bytes do for a terminal that has none). Writes into buffer and returns the
// length; safe in a signal handler.
inline constexpr std::size_t kRestoreSequenceMax = 64;
std::size_t RestoreSequence(char (&buffer)[kRestoreSequenceMax], RestorePlace place) noexcept;

}  // namespace talovex
