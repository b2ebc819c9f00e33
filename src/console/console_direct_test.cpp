// The console applies its own colour and cursor sequences to the screen
// directly; the screen must end up exactly as the driver would leave it
// reading the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/stop.hpp"
#include "console/console.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

// The comparison looks at the screen alone, so the driver's replies and beeps are dropped here.
class NullSink : public DriverSink {
 public:
  void Reply(std::string_view) override {}
  void Bell() override {}
};

// Runs the operations on a console whose display records the bytes, has a new driver read those
// bytes onto a new screen, and compares cursor, text and attributes. What is expected comes from
// the console's own output, so this proves that bytes and screen agree, not that the bytes are the
// right ones.
void ExpectSameAsDriver(const std::function<void(Console&)>& operations, const std::string& what) {
  MemoryDisplay display;
  ScriptedKeys keys;
  Console console(display, keys, [] {});
  operations(console);
  console.Write("x");  // shows the attribute in force

  Screen parsed;
  AnsiDriver driver;
  NullSink sink;
  driver.Feed(parsed, display.bytes(), sink);
  const Screen& direct = console.screen();
  EXPECT_EQ(direct.column, parsed.column) << what;
  EXPECT_EQ(direct.row, parsed.row) << what;
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(direct.RowText(r), parsed.RowText(r)) << what << " row " << r;
    EXPECT_EQ(direct.RowAttributes(r), parsed.RowAttributes(r)) << what << " row " << r;
  }
}

// Setting a foreground sends the last background again, so the background from before counts too.
// The foregrounds are the ends of 0..15 and 128..143, the steps from 7 to 8 and 135 to 136, and
// values outside, which like background 8 send nothing.
TEST(ConsoleDirect, EveryColourPairAfterEveryBackground) {
  for (int before = 0; before < 8; ++before)
    for (int fg : {0, 7, 8, 15, 16, 127, 128, 135, 136, 143, 144, 255})
      for (int bg = 0; bg <= 8; ++bg)
        ExpectSameAsDriver(
            [&](Console& c) {
              c.SetBackground(static_cast<std::uint8_t>(before));
              c.SetColors(static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg));
            },
            "before " + std::to_string(before) + " fg " + std::to_string(fg) + " bg " + std::to_string(bg));
  for (int fg = 0; fg < 16; ++fg)
    ExpectSameAsDriver([&](Console& c) { c.SetForeground(static_cast<std::uint8_t>(fg)); }, "fg " + std::to_string(fg));
}

// Columns 0 and 81 and rows 0 and 26 are off the screen. The first move, to column 40 of row 12,
// makes an ignored move visible: the x must then land there.
TEST(ConsoleDirect, CursorEverywhere) {
  for (int row = 0; row <= 26; ++row)
    for (int col : {0, 1, 9, 10, 79, 80, 81})
      ExpectSameAsDriver(
          [&](Console& c) {
            c.MoveCursor(40, 12);
            c.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
          },
          "col " + std::to_string(col) + " row " + std::to_string(row));
}

// Inside an open sequence WriteOwn has to feed its bytes to the driver instead of applying the
// effect, because the driver reads them as a continuation. In the last case the driver is between
// sequences: b fills column 80, c wraps to the next row, and the colours are then applied
// directly.
TEST(ConsoleDirect, SequenceLeftOpenByFreeTextIsContinued) {
  const struct {
    const char* name;
    std::function<void(Console&)> run;
  } cases[] = {
      {"open CSI then cursor",
       [](Console& c) {
         c.Write("\x1b[");
         c.MoveCursor(5, 5);
       }},
      {"open parameters then colours",
       [](Console& c) {
         c.Write("\x1b[1;");
         c.SetColors(14, 1);
       }},
      {"lone ESC then cursor",
       [](Console& c) {
         c.Write("\x1b");
         c.MoveCursor(20, 3);
       }},
      {"open quote then colours",
       [](Console& c) {
         c.Write("\x1b[0;\"ab");
         c.SetColors(12, 4);
       }},
      {"text wrapping at the end of a row",
       [](Console& c) {
         c.MoveCursor(79, 2);
         c.Write("abc");
         c.SetColors(10, 2);
       }},
  };
  for (const auto& c : cases) ExpectSameAsDriver(c.run, c.name);
}

// The capture's walk over the screen against a MoveCursor and a cell read
// for every cell, from a console between sequences and from one left inside
// a sequence (a Ctrl-C typed ahead stops both alike, wherever the keyboard
// check falls).
struct Walk {
  explicit Walk(std::string_view typed) : keys({}, typed) {}
  MemoryDisplay display;
  ScriptedKeys keys;
  // Declared after display and keys because it holds references to both, and members are built in
  // the order of declaration.
  Console console{display, keys, [] {}};
  std::vector<Cell> cells;
  // Stays -1 when the walk runs to its end; otherwise the exit code of the stop.
  int stopped_with = -1;
};

// Appending row after row gives the cells in the same order as WalkCellByCell pushes them.
void WalkInOnePiece(Walk& w) {
  w.console.ReadCellsInTurn(21, [&](Console::CellRow row) { w.cells.insert(w.cells.end(), row.begin(), row.end()); });
}

void WalkCellByCell(Walk& w) {
  for (int row = 1; row <= 21; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      w.console.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
      w.cells.push_back(w.console.ReadScreenCell());
    }
  }
}

void RunWalk(Walk& w, const std::string& before, void (*walk)(Walk&)) {
  try {
    w.console.Write(before);
    walk(w);
  } catch (const ProgramStop& stop) {
    w.stopped_with = stop.exit_code();
  }
}

// The moves over 21 rows come to 12,531 bytes, from 6 for \x1b[1;1H to 8 for \x1b[21;80H, and the
// text before them decides where the count reaches 16,384. After 1,000 bytes it never does; with
// 12,000 bytes to go it does so 531 bytes before the end; with 6 to go the first move fills it
// exactly, which is enough.
TEST(ConsoleDirect, CaptureWalkIsTheMovesOfEveryCell) {
  const std::string art = "\x1b[0m\x1b[2J\x1b[1;34;41m" + std::string(1000, '\xB1');
  const struct {
    const char* name;
    std::string before;
    std::string typed;
  } cases[] = {
      {"between sequences", art, ""},
      {"inside a sequence", art + "\x1b[1;", ""},
      {"inside a quote", art + "\x1b[0;\"ab", ""},
      {"Ctrl-C checked before the walk's end", art + std::string(6000, 'x'), "\x03"},
      {"Ctrl-C checked at the walk's first cell", std::string(Console::kBreakCheckInterval - 3, 'x'), "\x03"},
      {"Ctrl-C checked as the first cell's bytes fill the count",
       std::string(Console::kBreakCheckInterval - std::string_view("\x1b[1;1H").size(), 'x'), "\x03"},
      {"Ctrl-C checked near the walk's end", std::string(Console::kBreakCheckInterval - 12'000, 'x'), "\x03"},
      {"Ctrl-C not checked in the walk", std::string(1000, 'x'), "\x03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Walk piece(c.typed);
    Walk by_cell(c.typed);
    RunWalk(piece, c.before, WalkInOnePiece);
    RunWalk(by_cell, c.before, WalkCellByCell);
    EXPECT_EQ(piece.stopped_with, by_cell.stopped_with);
    // Emit sends bytes before it counts them, so the move that fills the count is in the stream
    // although the check then stops the run.
    EXPECT_EQ(piece.display.bytes(), by_cell.display.bytes());
    // A stopped walk's cells are never used; the whole one's are the page.
    if (piece.stopped_with < 0) {
      EXPECT_TRUE(piece.cells == by_cell.cells);
    }
    // When a move's own bytes bring the stop, WriteOwn never gets to its effect, so the cursor is
    // still where the move before left it. The walk in one piece must leave it there too.
    EXPECT_EQ(piece.console.screen().column, by_cell.console.screen().column);
    EXPECT_EQ(piece.console.screen().row, by_cell.console.screen().row);
    for (int r = 0; r < kRows; ++r) EXPECT_EQ(piece.console.screen().RowText(r), by_cell.console.screen().RowText(r));
  }
}

}  // namespace
}  // namespace talovex
