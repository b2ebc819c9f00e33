#include "emu/ansi_driver.hpp"

#include <gtest/gtest.h>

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

class DriverTable : public ::testing::TestWithParam<Case> {};

TEST_P(DriverTable, CursorTextAndAttribute) {
  const Case& c = GetParam();
  Pushed run;
  run.Push(c.bytes);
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
    {"Plain", "ABC", 4, 1, 1, "ABC", 1, 1, 0x07},
    {"CupRowColumn", "\x1b[12;5HX", 6, 12, 12, "    X"},
    {"CupWithF", "\x1b[3;7f", 7, 3},
    {"CupMissingParameters", "\x1b[5;5H\x1b[H", 1, 1},
    {"CupMissingColumn", "\x1b[7H", 1, 7},
    {"CupMissingRow", "\x1b[;9H", 9, 1},
    {"CupZerosAreOne", "\x1b[0;0H", 1, 1},
    {"CupClampedToScreen", "\x1b[99;200H", 80, 25},
    {"CupHugeValueClamped", "\x1b[99999999999;99999999999H", 80, 25},
    {"CursorUpStopsAtTop", "\x1b[3;3H\x1b[9A", 3, 1},
    {"CursorUpDefaultOne", "\x1b[3;3H\x1b[A", 3, 2},
    {"CursorDownStopsAtBottom", "\x1b[40B", 1, 25},
    {"CursorForwardStopsAtEdge", "\x1b[200C", 80, 1},
    {"CursorForwardNoWrap", "\x1b[1;79H\x1b[5C", 80, 1},
    {"CursorBackStopsAtEdge", "\x1b[1;5H\x1b[9D", 1, 1},
    {"CursorBackDefaultOne", "\x1b[1;5H\x1b[D", 4, 1},
    {"EraseDisplayHomesAndUsesAttribute", "\x1b[44mxx\x1b[10;10H\x1b[2J", 1, 1, 1, "  ", 80, 25, 0x17},
    {"EraseDisplayIgnoresParameter", "abc\x1b[5;5H\x1b[0J", 1, 1, 1, "   "},
    {"EraseLineFromCursor", "abcdef\x1b[1;3H\x1b[41m\x1b[K", 3, 1, 1, "ab    ", 3, 1, 0x47},
    {"EraseLineKeepsLeftPart", "abcdef\x1b[1;3H\x1b[K", 3, 1, 1, "ab ", 2, 1, 0x07},
    {"SaveRestore", "\x1b[4;9H\x1b[s\x1b[20;20H\x1b[u", 9, 4},
    {"SgrResetIsLightGrey", "\x1b[1;31;44m\x1b[0mx", 2, 1, 1, "x", 1, 1, 0x07},
    {"SgrEmptyIsReset", "\x1b[1;31m\x1b[mx", 2, 1, 1, "x", 1, 1, 0x07},
    {"SgrBold", "\x1b[1mx", 2, 1, 1, "x", 1, 1, 0x0F},
    {"SgrUnderlineIsBlue", "\x1b[1;4mx", 2, 1, 1, "x", 1, 1, 0x09},
    {"SgrBlink", "\x1b[5mx", 2, 1, 1, "x", 1, 1, 0x87},
    {"SgrReverse", "\x1b[1;31;44m\x1b[7mx", 2, 1, 1, "x", 1, 1, 0x4C - 0x04 + 0x01},
    {"SgrConcealed", "\x1b[33;42m\x1b[8mx", 2, 1, 1, "x", 1, 1, 0x22},
    {"SgrRedIsPcFour", "\x1b[31mx", 2, 1, 1, "x", 1, 1, 0x04},
    {"SgrCyanIsPcThree", "\x1b[36mx", 2, 1, 1, "x", 1, 1, 0x03},
    {"SgrYellowBackgroundIsBrown", "\x1b[43mx", 2, 1, 1, "x", 1, 1, 0x67},
    {"SgrBlueBackground", "\x1b[1;37;44mx", 2, 1, 1, "x", 1, 1, 0x1F},
    {"SgrBackgroundKeepsBlink", "\x1b[5;40m\x1b[46mx", 2, 1, 1, "x", 1, 1, 0xB7},
    {"SgrUnknownIgnored", "\x1b[1;22;39;99mx", 2, 1, 1, "x", 1, 1, 0x0F},
    {"CarriageReturn", "abc\rX", 2, 1, 1, "Xbc"},
    {"LineFeedKeepsColumn", "abc\nX", 5, 2, 2, "   X"},
    {"BackspaceNotPastColumnOne", "a\b\b\bX", 2, 1, 1, "X"},
    {"BackspaceOverwrites", "ab\bX", 3, 1, 1, "aX"},
    {"TabToMultipleOfEight", "a\tX", 10, 1, 1, "a       X"},
    {"TabAtEightGoesToSixteen", "\x1b[1;9H\tX", 18, 1},
    {"TabStopsAtLastColumn", "\x1b[1;78H\t", 80, 1},
    {"BellDrawsNothing", "a\aX", 3, 1, 1, "aX"},
    {"OtherControlsAreGlyphs", std::string("\x01\x1a\x00\x7f", 4), 5, 1, 1, std::string("\x01\x1a\x00\x7f", 4)},
    {"HighBytesAreGlyphs", "\xDB\xB0\xFF", 4, 1, 1, "\xDB\xB0\xFF"},
    {"WrapAtColumnEighty", std::string(80, 'x'), 1, 2, 1, std::string(80, 'x')},
    {"WrapThenText", std::string(80, 'x') + "Y", 2, 2, 2, "Y"},
    {"WrapOffStaysOnLastColumn", "\x1b[=7l" + std::string(85, 'x') + "Z", 80, 1, 1, std::string(79, 'x') + "Z"},
    {"WrapOffQuestionForm", "\x1b[?7l" + std::string(81, 'x'), 80, 1},
    {"WrapOnAgain", "\x1b[=7l\x1b[=7h" + std::string(80, 'x'), 1, 2},
    {"OtherModesIgnored", "\x1b[=3h\x1b[=1lX", 2, 1, 1, "X"},
    {"ScrollAtBottom", "top\x1b[25;1Hbottom\n", 7, 25, 24, "bottom"},
    {"ScrollByWritingLastCell", "top\x1b[25;80HZ", 1, 25, 24, std::string(79, ' ') + "Z"},
    {"ScrollDropsFirstRow", "top\r\n\x1b[25;1H\n", 1, 25, 1, " "},
    {"KeyReassignmentIgnored", "\x1b[0;59;\"dir\";13pX", 2, 1, 1, "X"},
    {"KeyReassignmentQuotedFinalBytes", "\x1b[65;\"HJKmp\"pX", 2, 1, 1, "X"},
    {"UnknownSequenceIgnored", "\x1b[5ZX\x1b[3zY", 3, 1, 1, "XY"},
    {"IntermediateMakesUnknown", "\x1b[2 qX", 2, 1, 1, "X"},
    {"PrivateMarkerOtherThanModeIgnored", "\x1b[>5;5HX", 2, 1, 1, "X"},
    {"LoneEscapeDropped", "\x1bXY", 3, 1, 1, "XY"},
    {"EscapeEscapeBracket", "\x1b\x1b[3;3H", 3, 3},
    {"ControlInsideSequenceAbortsIt", "\x1b[3\rX", 2, 1, 1, "X"},
    {"EscapeRestartsSequence", "\x1b[3\x1b[5;5H", 5, 5},
    {"ParametersPastTheCapDropped", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31mX", 2, 1, 1, "X", 1, 1, 0x07},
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
  const std::string whole = "\x1b[1;33;44mAB\x1b[12;40HC\x1b[0;59;\"dir\";13pD\x1b[6n";
  Pushed reference;
  reference.Push(whole);
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    Pushed split;
    split.Push(whole.substr(0, cut));
    split.Push(whole.substr(cut));
    EXPECT_EQ(split.screen.cells, reference.screen.cells) << "cut at " << cut;
    EXPECT_EQ(split.screen.column, reference.screen.column) << "cut at " << cut;
    EXPECT_EQ(split.screen.row, reference.screen.row) << "cut at " << cut;
    EXPECT_EQ(split.sink.replies, reference.sink.replies) << "cut at " << cut;
  }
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

// A write read at once (runs of glyphs, whole sequences, rows scrolled in
// place) leaves what the same bytes written one at a time leave.
TEST(AnsiDriver, OneWriteAndByteByByteAgree) {
  std::string long_text;
  for (int line = 0; line < 40; ++line) {
    long_text += "\x1b[" + std::to_string(31 + line % 7) + "mline " + std::to_string(line) + " of text\r\n";
  }
  const std::string cases[] = {
      long_text + "\x1b[12;70H\x1b[44m\x1b[Kwraps past the edge\x1b[6n\a",
      "\x1b[25;1H" + std::string(80 * 30 + 7, '#') + "\x1b[s\n\n\x1b[u\x1b[6n",
      "\x1b[=7l" + std::string(100, 'x') + "\x1b[?7h\x03\x00\x1b\x04" + std::string(90, 'y'),
  };
  for (const std::string& bytes : cases) {
    Pushed whole;
    whole.Push(bytes);
    Pushed bytewise;
    for (const char ch : bytes) bytewise.Push(std::string_view(&ch, 1));
    EXPECT_EQ(whole.screen.cells, bytewise.screen.cells) << test::Visible(bytes);
    EXPECT_TRUE(whole.screen.drawn == bytewise.screen.drawn) << test::Visible(bytes);
    EXPECT_EQ(whole.screen.column, bytewise.screen.column) << test::Visible(bytes);
    EXPECT_EQ(whole.screen.row, bytewise.screen.row) << test::Visible(bytes);
    EXPECT_EQ(whole.sink.replies, bytewise.sink.replies) << test::Visible(bytes);
    EXPECT_EQ(whole.driver.attribute(), bytewise.driver.attribute()) << test::Visible(bytes);
  }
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
