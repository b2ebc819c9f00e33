#include "host/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "emu/ansi_driver.hpp"
#include "emu/cp437.hpp"
#include "emu/video_bios.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

const std::string kNormalCursorShown = "\x1b[4 q\x1b[?25h";

struct Painter : private DriverSink {
  Screen screen;
  TerminalRenderer renderer;
  AnsiDriver driver;
  // Console output, as the driver paints it.
  void Feed(std::string_view bytes) { driver.Feed(screen, bytes, *this); }
  std::string Paint(TerminalSize size = {}) {
    std::string out;
    renderer.Paint(screen, out, size);
    return out;
  }

 private:
  void Reply(std::string_view) override {}
  void Bell() override {}
};

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(test::Visible(actual), test::Visible(expected))

TEST(TerminalRenderer, NothingIsSentUntilSomethingIsDrawn) {
  Painter p;
  EXPECT_BYTES(p.Paint(), "");
  // Cells changed without being drawn (as no console output does) and a
  // hidden cursor still leave the terminal alone.
  p.screen.At(0, 0) = Cell{'X', 0x4F};
  HideCursor(p.screen);
  EXPECT_BYTES(p.Paint(), "");
  EXPECT_FALSE(p.renderer.touched());
}

TEST(TerminalRenderer, OnlyChangedCellsAndOnlyChangedColours) {
  Painter p;
  p.screen.Put(2, 3, Cell{'A', 0x1F});
  p.screen.column = 3;
  p.screen.row = 3;
  // The cursor already stands after the A: no move for it.
  EXPECT_BYTES(p.Paint(), "\x1b[4;3H\x1b[0;97;44mA" + kNormalCursorShown);
  EXPECT_BYTES(p.Paint(), "");

  p.screen.Put(2, 3, Cell{'B', 0x1F});
  p.screen.Put(10, 3, Cell{'C', 0x1E});
  EXPECT_BYTES(p.Paint(), "\x1b[4;3HB\x1b[4;11H\x1b[93mC\x1b[4;4H");

  // Neighbours are written in one run; each colour part is sent only when it
  // changes.
  p.screen.Put(20, 0, Cell{'x', 0x1E});
  p.screen.Put(21, 0, Cell{'y', 0x1E});
  p.screen.Put(22, 0, Cell{'z', 0x4E});
  p.screen.Put(23, 0, Cell{'w', 0x47});
  EXPECT_BYTES(p.Paint(), "\x1b[1;21Hxy\x1b[41mz\x1b[37mw\x1b[4;4H");
}

TEST(TerminalRenderer, ColoursOfTheSixteenAndBlink) {
  struct Row {
    std::uint8_t fg;
    int sgr;
  };
  for (const Row& row :
       {Row{0, 30}, Row{1, 34}, Row{2, 32}, Row{3, 36}, Row{4, 31}, Row{5, 35}, Row{6, 33}, Row{7, 37}, Row{8, 90},
        Row{9, 94}, Row{10, 92}, Row{11, 96}, Row{12, 91}, Row{13, 95}, Row{14, 93}, Row{15, 97}}) {
    EXPECT_EQ(ForegroundSgr(row.fg), row.sgr) << int{row.fg};
    if (row.fg < 8) {
      EXPECT_EQ(BackgroundSgr(row.fg), row.sgr + 10) << int{row.fg};
    }
  }
  Painter p;
  p.screen.Put(0, 0, Cell{'*', 0xCE});  // blinking yellow on red
  p.screen.Put(1, 0, Cell{'*', 0x4E});
  p.screen.Put(2, 0, Cell{'*', 0xCE});
  p.screen.column = 3;
  EXPECT_BYTES(p.Paint(), "\x1b[1;1H\x1b[0;93;41;5m*\x1b[25m*\x1b[5m*" + kNormalCursorShown);
}

TEST(TerminalRenderer, EveryCodeIsItsGlyphAndNeverAControl) {
  Painter p;
  for (int code = 0; code < 256; ++code)
    p.screen.Put(code % kColumns, code / kColumns, Cell{static_cast<std::uint8_t>(code), 0x07});
  p.screen.column = 16;
  p.screen.row = 3;
  std::string expected = "\x1b[1;1H\x1b[0;37;40m";
  for (int r = 0; r < 4; ++r) {
    if (r > 0) expected += "\x1b[" + std::to_string(r + 1) + ";1H";  // no trust in the terminal's wrap
    std::string codes;
    for (int code = r * kColumns; code < std::min(256, (r + 1) * kColumns); ++code)
      codes.push_back(static_cast<char>(code));
    expected += Cp437ToUtf8(codes);
  }
  EXPECT_BYTES(p.Paint(), expected + kNormalCursorShown);
}

TEST(TerminalRenderer, CursorShapeAndVisibility) {
  Painter p;
  p.screen.Put(0, 0, Cell{'a', 0x07});
  p.screen.column = 5;
  p.screen.row = 2;
  EXPECT_BYTES(p.Paint(), "\x1b[1;1H\x1b[0;37;40ma\x1b[3;6H" + kNormalCursorShown);
  SetCursorShape(p.screen, true);
  EXPECT_BYTES(p.Paint(), "\x1b[2 q");
  // A hidden cursor is hidden before the cells are written, and not moved.
  HideCursor(p.screen);
  p.screen.Put(1, 0, Cell{'b', 0x07});
  p.screen.column = 9;
  EXPECT_BYTES(p.Paint(), "\x1b[?25l\x1b[1;2Hb");
  // Shown again at its place, in the shape it had when last shown.
  SetCursorShape(p.screen, true);
  EXPECT_BYTES(p.Paint(), "\x1b[3;10H\x1b[?25h");
  SetCursorShape(p.screen, false);
  EXPECT_BYTES(p.Paint(), "\x1b[4 q");
}

TEST(TerminalRenderer, CellsNeverDrawnKeepWhatTheTerminalShowed) {
  // The unrecognised-parameter message over a shell's screen: only the
  // characters written are sent, the rest of the rows stay the shell's.
  Painter p;
  p.Feed("\x1b[4;1H\r\n\a\aERROR\r\n\r\nType\r\n");
  EXPECT_BYTES(p.Paint(), "\x1b[5;1H\x1b[0;37;40mERROR\x1b[7;1HType\x1b[8;1H" + kNormalCursorShown);
  EXPECT_EQ(p.renderer.exit_row(), 7);
  // After a clear every cell is the program's.
  p.Feed("\x1b[2J");
  const std::string all = p.Paint();
  EXPECT_NE(all.find("\x1b[25;1H"), std::string::npos) << test::Visible(all);
  EXPECT_EQ(p.Paint(), "");
}

TEST(TerminalRenderer, SmallTerminalShowsWhatFitsAndResizeRepaints) {
  Painter p;
  p.screen.Put(9, 0, Cell{'a', 0x07});
  p.screen.Put(10, 0, Cell{'b', 0x07});  // beyond the last column
  p.screen.Put(0, 2, Cell{'c', 0x07});   // beyond the last row
  p.screen.column = 0;
  p.screen.row = 1;
  // After the last column the terminal's cursor is not trusted.
  EXPECT_BYTES(p.Paint({10, 2}), "\x1b[1;10H\x1b[0;37;40ma\x1b[2;1H" + kNormalCursorShown);
  // The cursor outside the terminal is hidden.
  p.screen.row = 2;
  EXPECT_BYTES(p.Paint({10, 2}), "\x1b[?25l");
  p.renderer.Forget();
  EXPECT_BYTES(p.Paint(), "\x1b[1;10H\x1b[0;37;40mab\x1b[3;1Hc\x1b[3;1H\x1b[?25h");
}

TEST(TerminalRenderer, ExitRowIsBelowThePictureAndTheCursor) {
  struct Case {
    const char* name;
    std::string bytes;
    int exit_row;
  };
  for (const Case& c : {
           Case{"cursor below the text", "\x1b[3;1Hab\r\n\r\n", 4},
           Case{"text below the cursor", "\x1b[10;1Hab\x1b[2;1H", 10},
           Case{"text on the cursor's row", "\x1b[5;10Hab\x1b[5;1H", 5},
           Case{"blanks do not count", "\x1b[2J\x1b[3;1Hab\r\n", 3},
           Case{"a coloured blank counts", "\x1b[2J\x1b[44m\x1b[20;1H \x1b[1;1H", 20},
           Case{"the last row", "\x1b[25;1Hz\x1b[1;1H", 25},
       }) {
    Painter p;
    p.Feed(c.bytes);
    p.Paint();
    EXPECT_EQ(p.renderer.exit_row(), c.exit_row) << c.name;
  }
}

TEST(TerminalRenderer, RestoreSequence) {
  struct Case {
    RestorePlace place;
    std::string move;
  };
  const Case cases[] = {
      {{.exit_row = 7, .exit_column = 3, .terminal_rows = 25}, "\x1b[8;1H"},
      // Below the terminal: a line end behind the last row's text, so the
      // prompt starts a fresh line.
      {{.exit_row = 25, .exit_column = 16, .terminal_rows = 25}, "\x1b[25;17H\r\n"},
      {{.exit_row = 25, .exit_column = 0, .terminal_rows = 40}, "\x1b[26;1H"},
      {{.exit_row = 24, .exit_column = 79, .terminal_rows = 20}, "\x1b[20;80H\r\n"},
      {{.exit_row = 0, .exit_column = 0, .terminal_rows = 25}, "\x1b[1;1H"},
      // The alternate screen is left last: the shell's cursor comes back.
      {{.exit_row = 25, .exit_column = 11, .terminal_rows = 25, .leave_alternate_screen = true},
       "\x1b[25;12H\r\n\x1b[?1049l"},
  };
  for (const Case& c : cases) {
    char buffer[kRestoreSequenceMax];
    const std::size_t n = RestoreSequence(buffer, c.place);
    EXPECT_BYTES(std::string(buffer, n), "\x18\x1b[0m\x1b[0 q\x1b[?25h" + c.move)
        << c.place.exit_row << " " << c.place.terminal_rows;
  }
}

}  // namespace
}  // namespace talovex
