/*
 * Compares the emulated screen with a record of what the terminal shows and appends only the
 * sequences and glyphs that differ. Paint hides the cursor when needed, writes the changed cells,
 * then places the cursor and works out where the prompt will go. The record of cells, colours and
 * cursor must change together with the bytes appended, since later paints leave out what it says
 * is already there. RestoreSequence stands apart: it works from plain numbers alone, without the
 * renderer's state.
 */
#include "host/terminal_renderer.hpp"

#include <algorithm>
#include <cstring>

#include "emu/colour.hpp"
#include "emu/cp437.hpp"

namespace talovex {
namespace {

// A terminal's own bright foregrounds (90..97): bold would also thicken the glyphs.
constexpr int kSgrBrightForeground = 90;
// Blink off.
constexpr int kSgrSteady = 25;

struct Glyph {
  char bytes[4];
  std::uint8_t length;
};

const std::array<Glyph, 256>& Glyphs() {
  static const std::array<Glyph, 256> glyphs = [] {
    std::array<Glyph, 256> table{};
    for (int code = 0; code < 256; ++code) {
      std::string utf8;
      AppendUtf8(utf8, Cp437ToUnicode(static_cast<std::uint8_t>(code)));
      Glyph& g = table[static_cast<std::size_t>(code)];
      std::memcpy(g.bytes, utf8.data(), utf8.size());
      g.length = static_cast<std::uint8_t>(utf8.size());
    }
    return table;
  }();
  return glyphs;
}

// Takes n of zero or more. The digits come out lowest first and are copied back in reverse; the do
// loop runs once even for 0, which gives "0".
void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out.push_back(digits[--length]);
}

// A blank without a background colour shows nothing a prompt could cover.
bool ShowsSomething(const Cell& cell) {
  const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
  return !blank || BackgroundOf(cell.attr) != kBlack;
}

}  // namespace

// Colour 14 has the bright bit and gives 90 + 3 = 93, while colour 6 gives 30 + 3 = 33.
int ForegroundSgr(std::uint8_t colour) {
  return ((colour & kBrightBit) ? kSgrBrightForeground : kSgrForeground) + AnsiColour(colour);
}

int BackgroundSgr(std::uint8_t colour) { return kSgrBackground + AnsiColour(colour); }

TerminalRenderer::Look TerminalRenderer::LookOf(const CursorShape& shape) {
  if (!shape.Visible()) return Look::kHidden;
  // The BIOS's normal cursor is the bottom two scan lines; anything taller
  // is the large cursor.
  return shape.end - shape.start >= 3 ? Look::kBlock : Look::kUnderline;
}

// Cursor visibility and shape are kept, because only the content, colours and position are in
// doubt here.
void TerminalRenderer::Forget() {
  known_.reset();
  attr_.reset();
  cursor_column_.reset();
}

void TerminalRenderer::ForgetAll() {
  Forget();
  cursor_visible_.reset();
  cursor_shape_.reset();
}

void TerminalRenderer::MoveTo(std::string& out, int column, int row) {
  // An empty column equals no number, so an unknown position always sends the move.
  if (cursor_column_ == column && cursor_row_ == row) return;
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out.push_back(';');
  AppendNumber(out, column + 1);
  out.push_back('H');
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalRenderer::SetAttribute(std::string& out, std::uint8_t attr) {
  if (attr_ == attr) return;
  const std::uint8_t fg = ForegroundOf(attr);
  const std::uint8_t bg = BackgroundOf(attr);
  const bool blink = (attr & kBlinkBit) != 0;
  out += kSequenceStart;
  if (!attr_) {
    // Whatever the terminal had before (bold, underline, ...) goes first.
    AppendNumber(out, kSgrReset);
    out.push_back(';');
    AppendNumber(out, ForegroundSgr(fg));
    out.push_back(';');
    AppendNumber(out, BackgroundSgr(bg));
    if (blink) {
      out.push_back(';');
      AppendNumber(out, kSgrBlink);
    }
  } else {
    // Going from 0x1E to 0x4E changes only the background and sends 41. Since the attributes
    // differ, at least one part is written; an empty list before the m would reset everything.
    const char* separator = "";
    if (ForegroundOf(*attr_) != fg) {
      AppendNumber(out, ForegroundSgr(fg));
      separator = ";";
    }
    if (BackgroundOf(*attr_) != bg) {
      out += separator;
      AppendNumber(out, BackgroundSgr(bg));
      separator = ";";
    }
    if (((*attr_ & kBlinkBit) != 0) != blink) {
      out += separator;
      AppendNumber(out, blink ? kSgrBlink : kSgrSteady);
    }
  }
  out.push_back('m');
  attr_ = attr;
}

void TerminalRenderer::PaintCells(const Screen& screen, std::string& out, TerminalSize size) {
  const auto& glyphs = Glyphs();
  const int columns = std::min(size.columns, kColumns);
  const int rows = std::min(size.rows, kRows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * kColumns + c);
      const Cell& cell = screen.cells[i];
      if (!screen.drawn[i] || (known_[i] && shown_[i] == cell)) continue;
      MoveTo(out, c, r);
      SetAttribute(out, cell.attr);
      const Glyph& g = glyphs[cell.ch];
      out.append(g.bytes, g.length);
      shown_[i] = cell;
      known_.set(i);
      // The test uses the terminal's real width, not the clipped one: on a 100-column terminal the
      // cursor after column 79 is still known to be at 80.
      if (c + 1 < size.columns) {
        cursor_column_ = c + 1;
      } else {
        cursor_column_.reset();
      }
    }
  }
}

void TerminalRenderer::PlaceCursor(const Screen& screen, std::string& out, TerminalSize size) {
  const bool on_terminal = screen.column < size.columns && screen.row < size.rows;
  const Look look = on_terminal ? LookOf(screen.shape) : Look::kHidden;
  if (look == Look::kHidden) {
    // An unknown visibility also differs from false, so the first hide is sent.
    if (cursor_visible_ != false) out += "\x1b[?25l";
    cursor_visible_ = false;
    return;
  }
  MoveTo(out, screen.column, screen.row);
  if (cursor_shape_ != look) out += look == Look::kBlock ? "\x1b[2 q" : "\x1b[4 q";
  cursor_shape_ = look;
  if (cursor_visible_ != true) out += "\x1b[?25h";
  cursor_visible_ = true;
}

void TerminalRenderer::Paint(const Screen& screen, std::string& out, TerminalSize size) {
  if (!touched_ && screen.drawn.none()) return;
  touched_ = true;
  // A cursor about to disappear goes before the cells are written, so it is
  // not seen running over them.
  if (LookOf(screen.shape) == Look::kHidden && cursor_visible_ != false) {
    out += "\x1b[?25l";
    cursor_visible_ = false;
  }
  PaintCells(screen, out, size);
  PlaceCursor(screen, out, size);
  exit_row_ = ExitRow(screen);
  // Exit row 25 on a 25-row terminal asks for the column on row 24; exit row 0 asks for row -1,
  // which gives column 0.
  exit_column_ = ExitColumn(screen, std::min(exit_row_, size.rows) - 1);
}

int TerminalRenderer::ExitRow(const Screen& screen) const {
  const int row = screen.row;
  // Scans from the bottom up to the cursor's row: text on row 9 with the cursor on row 1 gives 10.
  for (int r = kRows - 1; r >= row; --r) {
    for (int c = 0; c < kColumns; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * kColumns + c);
      if (known_[i] && ShowsSomething(shown_[i])) return r + 1;
    }
  }
  return row;
}

int TerminalRenderer::ExitColumn(const Screen& screen, int row) const {
  if (row < 0 || row >= kRows) return 0;
  if (screen.row == row) return screen.column;
  for (int c = kColumns - 1; c >= 0; --c) {
    const std::size_t i = static_cast<std::size_t>(row * kColumns + c);
    if (known_[i] && ShowsSomething(shown_[i])) return std::min(c + 1, kColumns - 1);
  }
  return 0;
}

// Formats into the caller's fixed buffer, without allocating, since a signal handler may call it.
// No zero byte ends the text, so the caller must use the length.
std::size_t RestoreSequence(char (&buffer)[kRestoreSequenceMax], RestorePlace place) noexcept {
  std::size_t length = 0;
  const auto put = [&](const char* text) {
    while (*text != '\0' && length < kRestoreSequenceMax) buffer[length++] = *text++;
  };
  const auto put_number = [&](int n) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0 && count < 11);
    while (count > 0 && length < kRestoreSequenceMax) buffer[length++] = digits[--count];
  };
  const int terminal_rows = std::max(place.terminal_rows, 1);
  const int exit_row = std::clamp(place.exit_row, 0, kRows);
  const bool below = exit_row >= terminal_rows;
  // CAN ends a sequence a signal may have cut in two.
  put("\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[");
  put_number(std::min(exit_row, terminal_rows - 1) + 1);
  put(";");
  // Exit row 24 and column 79 on 20 rows give 20;80, and the line end then scrolls the terminal up
  // by one.
  put_number(below ? std::clamp(place.exit_column, 0, kColumns - 1) + 1 : 1);
  put("H");
  if (below) put("\r\n");
  if (place.leave_alternate_screen) put(kLeaveAlternateScreen);
  return length;
}

}  // namespace talovex
