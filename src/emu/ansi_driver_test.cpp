#include "emu/ansi_driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace talovex {
namespace {

class RecordingSink : public DriverSink {
 public:
  void Reply(std::string_view keys) override { replies.append(keys); }
  void Bell() override { ++bells; }
  std::string replies;
  int bells = 0;
};

struct Pushed {
  Screen screen;
  AnsiDriver driver;
  RecordingSink sink;
  void Push(std::string_view bytes) { driver.Feed(screen, bytes, sink); }
};

// One row of the table: bytes in; then the cursor (1-based, as column, row),
// and optionally the text at the start of a row and the attribute of a cell.
struct Case {
  const char* name;
  std::string bytes;
  int column;
  int row;
  int text_row = 1;
  std::string text = {};
  int attr_column = 0;  // 0: attribute not checked
  int attr_row = 1;
  int attr = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Everything two runs leave that anyone can see, and all the drivers hold.
void ExpectSameRuns(const Pushed& expected, const Pushed& run, const std::string& how) {
  EXPECT_EQ(run.screen.cells, expected.screen.cells) << how;
  EXPECT_TRUE(run.screen.drawn == expected.screen.drawn) << how << ": the drawn cells";
  EXPECT_EQ(run.screen.column, expected.screen.column) << how;
  EXPECT_EQ(run.screen.row, expected.screen.row) << how;
  EXPECT_EQ(run.screen.scrolls, expected.screen.scrolls) << how;
  EXPECT_EQ(run.screen.clears, expected.screen.clears) << how;
  EXPECT_EQ(run.sink.replies, expected.sink.replies) << how;
  EXPECT_EQ(run.sink.bells, expected.sink.bells) << how;
  EXPECT_TRUE(run.driver == expected.driver) << how << ": the drivers";
}

// Bytes that change nothing (a sequence nobody knows), long enough that
// whatever comes before them lies whole in the write with room after it,
// as a sequence of art does.
const std::string kNothingAfter = "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0z";

// The bytes written whole, one at a time, and cut in two at every place, and
// with more bytes after them in the same write: each must leave what the
// one write leaves. The runs of glyphs and the sequences read whole in a
// write are held to the bytes read one by one this way.
void ExpectSameHoweverCut(const std::string& bytes) {
  const std::string shown = test::Visible(bytes);
  Pushed whole;
  whole.Push(bytes);
  Pushed bytewise;
  for (const char ch : bytes) bytewise.Push(std::string_view(&ch, 1));
  ExpectSameRuns(whole, bytewise, "a byte at a time: " + shown);
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    Pushed halves;
    halves.Push(std::string_view(bytes).substr(0, cut));
    halves.Push(std::string_view(bytes).substr(cut));
    ExpectSameRuns(whole, halves, "cut at " + std::to_string(cut) + ": " + shown);
  }
  // With room after each sequence, twice over in one write: what the first
  // time leaves remembered is used the second.
  const std::string twice = bytes + kNothingAfter + bytes + kNothingAfter;
  Pushed again;
  again.Push(twice);
  Pushed again_bytewise;
  for (const char ch : twice) again_bytewise.Push(std::string_view(&ch, 1));
  ExpectSameRuns(again_bytewise, again, "twice in one write, with room: " + shown);
}

class DriverTable : public ::testing::TestWithParam<Case> {};

TEST_P(DriverTable, CursorTextAndAttribute) {
  const Case& c = GetParam();
  Pushed run;
  run.Push(c.bytes);
  ExpectSameHoweverCut(c.bytes);
  EXPECT_EQ(run.screen.column + 1, c.column) << test::Visible(c.bytes);
  EXPECT_EQ(run.screen.row + 1, c.row) << test::Visible(c.bytes);
  if (!c.text.empty()) {
    EXPECT_EQ(run.screen.RowText(c.text_row - 1).substr(0, c.text.size()), c.text);
  }
  if (c.attr_column > 0) {
    EXPECT_EQ(run.screen.At(c.attr_column - 1, c.attr_row - 1).attr, c.attr);
  }
}

const Case kCases[] = {
    {.name = "Plain",
     .bytes = "ABC",
     .column = 4,
     .row = 1,
     .text_row = 1,
     .text = "ABC",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x07},
    {.name = "CupRowColumn", .bytes = "\x1b[12;5HX", .column = 6, .row = 12, .text_row = 12, .text = "    X"},
    {.name = "CupWithF", .bytes = "\x1b[3;7f", .column = 7, .row = 3},
    {.name = "CupMissingParameters", .bytes = "\x1b[5;5H\x1b[H", .column = 1, .row = 1},
    {.name = "CupMissingColumn", .bytes = "\x1b[7H", .column = 1, .row = 7},
    {.name = "CupMissingRow", .bytes = "\x1b[;9H", .column = 9, .row = 1},
    {.name = "CupZerosAreOne", .bytes = "\x1b[0;0H", .column = 1, .row = 1},
    {.name = "CupClampedToScreen", .bytes = "\x1b[99;200H", .column = 80, .row = 25},
    // Followed by more bytes, as in art, where such a sequence is read at once.
    {.name = "CupTwoDigitsClampedToScreen", .bytes = "\x1b[26;81H\x1b[0;0;0;0;0;0;0;0;0;0m", .column = 80, .row = 25},
    {.name = "CupHugeValueClamped", .bytes = "\x1b[99999999999;99999999999H", .column = 80, .row = 25},
    {.name = "CursorUpStopsAtTop", .bytes = "\x1b[3;3H\x1b[9A", .column = 3, .row = 1},
    {.name = "CursorUpDefaultOne", .bytes = "\x1b[3;3H\x1b[A", .column = 3, .row = 2},
    {.name = "CursorDownStopsAtBottom", .bytes = "\x1b[40B", .column = 1, .row = 25},
    {.name = "CursorForwardStopsAtEdge", .bytes = "\x1b[200C", .column = 80, .row = 1},
    {.name = "CursorForwardNoWrap", .bytes = "\x1b[1;79H\x1b[5C", .column = 80, .row = 1},
    {.name = "CursorBackStopsAtEdge", .bytes = "\x1b[1;5H\x1b[9D", .column = 1, .row = 1},
    {.name = "CursorBackDefaultOne", .bytes = "\x1b[1;5H\x1b[D", .column = 4, .row = 1},
    {.name = "EraseDisplayHomesAndUsesAttribute",
     .bytes = "\x1b[44mxx\x1b[10;10H\x1b[2J",
     .column = 1,
     .row = 1,
     .text_row = 1,
     .text = "  ",
     .attr_column = 80,
     .attr_row = 25,
     .attr = 0x17},
    {.name = "EraseDisplayIgnoresParameter",
     .bytes = "abc\x1b[5;5H\x1b[0J",
     .column = 1,
     .row = 1,
     .text_row = 1,
     .text = "   "},
    {.name = "EraseLineFromCursor",
     .bytes = "abcdef\x1b[1;3H\x1b[41m\x1b[K",
     .column = 3,
     .row = 1,
     .text_row = 1,
     .text = "ab    ",
     .attr_column = 3,
     .attr_row = 1,
     .attr = 0x47},
    {.name = "EraseLineKeepsLeftPart",
     .bytes = "abcdef\x1b[1;3H\x1b[K",
     .column = 3,
     .row = 1,
     .text_row = 1,
     .text = "ab ",
     .attr_column = 2,
     .attr_row = 1,
     .attr = 0x07},
    {.name = "SaveRestore", .bytes = "\x1b[4;9H\x1b[s\x1b[20;20H\x1b[u", .column = 9, .row = 4},
    {.name = "SgrResetIsLightGrey",
     .bytes = "\x1b[1;31;44m\x1b[0mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x07},
    {.name = "SgrEmptyIsReset",
     .bytes = "\x1b[1;31m\x1b[mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x07},
    {.name = "SgrBold",
     .bytes = "\x1b[1mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x0F},
    {.name = "SgrUnderlineIsBlue",
     .bytes = "\x1b[1;4mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x09},
    {.name = "SgrBlink",
     .bytes = "\x1b[5mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x87},
    {.name = "SgrReverse",
     .bytes = "\x1b[1;31;44m\x1b[7mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x4C - 0x04 + 0x01},
    {.name = "SgrConcealed",
     .bytes = "\x1b[33;42m\x1b[8mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x22},
    {.name = "SgrRedIsPcFour",
     .bytes = "\x1b[31mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x04},
    {.name = "SgrCyanIsPcThree",
     .bytes = "\x1b[36mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x03},
    {.name = "SgrYellowBackgroundIsBrown",
     .bytes = "\x1b[43mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x67},
    {.name = "SgrBlueBackground",
     .bytes = "\x1b[1;37;44mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x1F},
    {.name = "SgrBackgroundKeepsBlink",
     .bytes = "\x1b[5;40m\x1b[46mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0xB7},
    {.name = "SgrUnknownIgnored",
     .bytes = "\x1b[1;22;39;99mx",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "x",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x0F},
    {.name = "CarriageReturn", .bytes = "abc\rX", .column = 2, .row = 1, .text_row = 1, .text = "Xbc"},
    {.name = "LineFeedKeepsColumn", .bytes = "abc\nX", .column = 5, .row = 2, .text_row = 2, .text = "   X"},
    {.name = "BackspaceNotPastColumnOne", .bytes = "a\b\b\bX", .column = 2, .row = 1, .text_row = 1, .text = "X"},
    {.name = "BackspaceOverwrites", .bytes = "ab\bX", .column = 3, .row = 1, .text_row = 1, .text = "aX"},
    {.name = "TabToMultipleOfEight", .bytes = "a\tX", .column = 10, .row = 1, .text_row = 1, .text = "a       X"},
    {.name = "TabAtEightGoesToSixteen", .bytes = "\x1b[1;9H\tX", .column = 18, .row = 1},
    {.name = "TabStopsAtLastColumn", .bytes = "\x1b[1;78H\t", .column = 80, .row = 1},
    {.name = "BellDrawsNothing", .bytes = "a\aX", .column = 3, .row = 1, .text_row = 1, .text = "aX"},
    {.name = "OtherControlsAreGlyphs",
     .bytes = std::string("\x01\x1a\x00\x7f", 4),
     .column = 5,
     .row = 1,
     .text_row = 1,
     .text = std::string("\x01\x1a\x00\x7f", 4)},
    {.name = "HighBytesAreGlyphs",
     .bytes = "\xDB\xB0\xFF",
     .column = 4,
     .row = 1,
     .text_row = 1,
     .text = "\xDB\xB0\xFF"},
    {.name = "WrapAtColumnEighty",
     .bytes = std::string(80, 'x'),
     .column = 1,
     .row = 2,
     .text_row = 1,
     .text = std::string(80, 'x')},
    {.name = "WrapThenText", .bytes = std::string(80, 'x') + "Y", .column = 2, .row = 2, .text_row = 2, .text = "Y"},
    {.name = "WrapOffStaysOnLastColumn",
     .bytes = "\x1b[=7l" + std::string(85, 'x') + "Z",
     .column = 80,
     .row = 1,
     .text_row = 1,
     .text = std::string(79, 'x') + "Z"},
    {.name = "WrapOffQuestionForm", .bytes = "\x1b[?7l" + std::string(81, 'x'), .column = 80, .row = 1},
    {.name = "WrapOnAgain", .bytes = "\x1b[=7l\x1b[=7h" + std::string(80, 'x'), .column = 1, .row = 2},
    {.name = "OtherModesIgnored", .bytes = "\x1b[=3h\x1b[=1lX", .column = 2, .row = 1, .text_row = 1, .text = "X"},
    {.name = "ScrollAtBottom",
     .bytes = "top\x1b[25;1Hbottom\n",
     .column = 7,
     .row = 25,
     .text_row = 24,
     .text = "bottom"},
    {.name = "ScrollByWritingLastCell",
     .bytes = "top\x1b[25;80HZ",
     .column = 1,
     .row = 25,
     .text_row = 24,
     .text = std::string(79, ' ') + "Z"},
    {.name = "ScrollDropsFirstRow", .bytes = "top\r\n\x1b[25;1H\n", .column = 1, .row = 25, .text_row = 1, .text = " "},
    {.name = "KeyReassignmentIgnored",
     .bytes = "\x1b[0;59;\"dir\";13pX",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "X"},
    {.name = "KeyReassignmentQuotedFinalBytes",
     .bytes = "\x1b[65;\"HJKmp\"pX",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "X"},
    {.name = "UnknownSequenceIgnored", .bytes = "\x1b[5ZX\x1b[3zY", .column = 3, .row = 1, .text_row = 1, .text = "XY"},
    {.name = "IntermediateMakesUnknown", .bytes = "\x1b[2 qX", .column = 2, .row = 1, .text_row = 1, .text = "X"},
    {.name = "PrivateMarkerOtherThanModeIgnored",
     .bytes = "\x1b[>5;5HX",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "X"},
    {.name = "LoneEscapeDropped", .bytes = "\x1bXY", .column = 3, .row = 1, .text_row = 1, .text = "XY"},
    {.name = "EscapeEscapeBracket", .bytes = "\x1b\x1b[3;3H", .column = 3, .row = 3},
    {.name = "ControlInsideSequenceAbortsIt", .bytes = "\x1b[3\rX", .column = 2, .row = 1, .text_row = 1, .text = "X"},
    {.name = "EscapeRestartsSequence", .bytes = "\x1b[3\x1b[5;5H", .column = 5, .row = 5},
    {.name = "ParametersPastTheCapDropped",
     .bytes = "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31mX",
     .column = 2,
     .row = 1,
     .text_row = 1,
     .text = "X",
     .attr_column = 1,
     .attr_row = 1,
     .attr = 0x07},
};

INSTANTIATE_TEST_SUITE_P(Sequences, DriverTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(AnsiDriver, StartState) {
  Screen screen;
  EXPECT_EQ(screen.column, 0);
  EXPECT_EQ(screen.row, 0);
  for (const Cell& cell : screen.cells) EXPECT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_TRUE(screen.drawn.none());
}

TEST(AnsiDriver, DeviceStatusReportGoesToKeyboard) {
  Pushed run;
  run.Push("\x1b[4;1H\x1b[6n");
  EXPECT_EQ(run.sink.replies, "\x1b[04;01R\r");
  run.Push("\x1b[25;80H\x1b[6n");
  EXPECT_EQ(run.sink.replies, "\x1b[04;01R\r\x1b[25;80R\r");
  run.Push("\x1b[5n");
  EXPECT_EQ(run.sink.replies.size(), 18u);
}

TEST(AnsiDriver, BellReachesSink) {
  Pushed run;
  run.Push("\a\ax\a");
  EXPECT_EQ(run.sink.bells, 3);
}

TEST(AnsiDriver, SequenceSplitAcrossWrites) {
  ExpectSameHoweverCut("\x1b[1;33;44mAB\x1b[12;40HC\x1b[0;59;\"dir\";13pD\x1b[6n");
}

// The differential fuzz target's seeds, each as its own bytes.
TEST(AnsiDriver, DifferentialSeedsAgreeHoweverCut) {
  const std::filesystem::path seeds = std::filesystem::path(TALOVEX_SOURCE_DIR) / "fuzz/seeds/ansi_driver_differential";
  int read = 0;
  for (const auto& seed : std::filesystem::directory_iterator(seeds)) {
    SCOPED_TRACE(seed.path().filename().string());
    ExpectSameHoweverCut(test::ReadFile(seed.path()));
    ++read;
  }
  EXPECT_GT(read, 0) << seeds;
}

TEST(AnsiDriver, ScrollBlanksNewRowInCurrentAttributeAndMovesRows) {
  Pushed run;
  run.Push("\x1b[2;1Hsecond\x1b[25;1H\x1b[44m\n");
  EXPECT_EQ(run.screen.RowText(0).substr(0, 6), "second");
  EXPECT_EQ(run.screen.At(0, 24).attr, 0x17);
  EXPECT_EQ(run.screen.RowText(24), std::string(80, ' '));
}

TEST(AnsiDriver, ScrolledRowsTakeTheirDrawnCellsAlong) {
  Pushed run;
  run.Push("\x1b[3;5Hab\x1b[25;1H\n\n");
  EXPECT_EQ(run.screen.RowText(0).substr(4, 2), "ab");
  EXPECT_TRUE(run.screen.drawn.test(4));
  EXPECT_FALSE(run.screen.drawn.test(2 * 80 + 4));
  // The two new bottom rows are blank and drawn, the one above them not.
  EXPECT_EQ(run.screen.drawn.count(), 2u + 2 * 80);
  EXPECT_TRUE(run.screen.drawn.test(23 * 80) && run.screen.drawn.test(24 * 80 + 79));
}

// Colour sequences, each after each of them: those that keep some bits of
// the attribute before them, those that move bits, and those that reset.
std::string EveryColourAfterEvery() {
  const std::string colours[] = {"1", "4", "5;46", "7", "8", "0;7", "7;0;5", "1;8", "37;40", "0;1;33;44", ""};
  std::string bytes;
  for (const std::string& before : colours) {
    for (const std::string& after : colours) bytes += "\x1b[" + before + "mX\x1b[" + after + "mY";
  }
  return bytes;
}

// Long writes: rows scrolled in place, runs of glyphs across rows, and colours
// remembered.
TEST(AnsiDriver, OneWriteAndByteByByteAgree) {
  std::string long_text;
  for (int line = 0; line < 40; ++line) {
    long_text += "\x1b[" + std::to_string(31 + line % 7) + "mline " + std::to_string(line) + " of text\r\n";
  }
  const std::string cases[] = {
      long_text + "\x1b[12;70H\x1b[44m\x1b[Kwraps past the edge\x1b[6n\a",
      "\x1b[25;1H" + std::string(80 * 30 + 7, '#') + "\x1b[s\n\n\x1b[u\x1b[6n",
      "\x1b[=7l" + std::string(100, 'x') + "\x1b[?7h\x03\x00\x1b\x04" + std::string(90, 'y'),
      EveryColourAfterEvery(),
  };
  for (const std::string& bytes : cases) ExpectSameHoweverCut(bytes);
}

TEST(AnsiDriver, UnclosedQuoteEndsAfterLimit) {
  Pushed run;
  run.Push("\x1b[\"" + std::string(AnsiDriver::kMaxQuotedBytes, 'q') + "XY");
  // The byte past the limit ends the sequence; what follows is text again.
  EXPECT_EQ(run.screen.RowText(0).substr(0, 1), "Y");
}

TEST(AnsiDriver, DrawnCellsAreTracked) {
  Pushed run;
  run.Push("\x1b[3;5Hab");
  EXPECT_EQ(run.screen.drawn.count(), 2u);
  EXPECT_TRUE(run.screen.drawn.test(2 * 80 + 4));
  run.Push("\x1b[2J");
  EXPECT_TRUE(run.screen.drawn.all());
}

}  // namespace
}  // namespace talovex
