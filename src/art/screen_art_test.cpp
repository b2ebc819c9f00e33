#include "art/screen_art.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_helpers.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

struct ArtCase {
  const char* name;
  std::string bytes;
  std::vector<ArtLineEnd> broken;
  std::vector<ScreenPlace> controls;  // where the bytes below the blank are
  std::size_t editor_rows = 0;
  std::optional<std::size_t> scroll_line = {};
  std::optional<std::size_t> clear_line = {};
};

void PrintTo(const ArtCase& c, std::ostream* os) { *os << c.name; }

class ArtScanTable : public ::testing::TestWithParam<ArtCase> {};

// The scan finds what it should, and shows the file as the program does.
TEST_P(ArtScanTable, FindsWhatViewersShowDifferently) {
  const ArtCase& c = GetParam();
  test::ProgramBench bench;
  test::WriteFile(bench.dir / "ART.ANS", c.bytes);
  ArtScan scan;
  ASSERT_TRUE(ScanScreenFile(bench.dir / "ART.ANS", scan));
  EXPECT_EQ(scan.broken_rows, c.broken);
  EXPECT_EQ(scan.broken_row_count, c.broken.size());
  std::vector<ScreenPlace> controls;
  for (const ArtControlByte& control : scan.control_bytes) controls.push_back(control.place);
  EXPECT_EQ(controls, c.controls);
  EXPECT_EQ(scan.editor_rows, c.editor_rows);
  EXPECT_EQ(scan.scroll_line, c.scroll_line);
  EXPECT_EQ(scan.clear_line, c.clear_line);
  ShowAnsFile(bench.console, bench.dir / "ART.ANS");
  for (int row = 0; row < kRows; ++row) {
    ASSERT_EQ(scan.screen.RowText(row), bench.screen().RowText(row)) << "row " << row + 1;
    ASSERT_EQ(scan.screen.RowAttributes(row), bench.screen().RowAttributes(row)) << "row " << row + 1;
  }
}

const std::string k80(80, '\xDB');
// Longer than the reader's buffer: the screen scrolls and the line end
// falls at row 25, column 11.
const std::string kLong(70'010, '\xB0');

const ArtCase kArtCases[] = {
    {.name = "EveryLinePlaced",
     .bytes = "\x1b[0m\x1b[2J\x1b[1;1HAB\r\n\x1b[2;1HCD\r\n\x1b[0m\r\n",
     .broken = {},
     .controls = {}},
    {.name = "LongRowGoesOnPlacedAnew",
     .bytes = "\x1b[3;1H" + std::string(60, 'x') + "\r\n\x1b[3;61H" + std::string(20, 'y'),
     .broken = {},
     .controls = {}},
    {.name = "ColoursBeforeThePlacement",
     .bytes = "\x1b[1;1HAB\r\n\x1b[1;31m\x1b[2;5fCD",
     .broken = {},
     .controls = {}},
    {.name = "ClearingHomesTheCursor",
     .bytes = "\x1b[5;5HAB\r\n\x1b[2JCD",
     .broken = {},
     .controls = {},
     .clear_line = 2},
    {.name = "LineEndsAtTheEndAreHarmless", .bytes = "\x1b[1;1HAB\r\n\x1b[0m\r\n\r\n", .broken = {}, .controls = {}},
    {.name = "TheSauceBehindCtrlZIsNotRead",
     .bytes = "\x1b[1;1HAB\r\n\x1a"
              "SAUCE00\x01\x02\x1f text\r\nmore",
     .broken = {},
     .controls = {}},
    {.name = "LineEndInsideARow",
     .bytes = "\x1b[2;1HAB\r\nCD",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {}},
    // The cursor has wrapped at column 80 already, as a late-wrapping viewer
    // does at the line end: a row as an ANSI editor saves it, not a break.
    {.name = "LineEndAtTheEndOfAScreenRow",
     .bytes = "\x1b[4;1H" + k80 + "\r\nCD",
     .broken = {},
     .controls = {},
     .editor_rows = 1},
    {.name = "EditorRowThenAPlacement",
     .bytes = "\x1b[4;1H" + k80 + "\r\n\x1b[5;1HCD",
     .broken = {},
     .controls = {},
     .editor_rows = 0},
    {.name = "EditorRows",
     .bytes = k80 + "\r\n" + k80 + "\r\n" + k80 + "\r\nCD",
     .broken = {},
     .controls = {},
     .editor_rows = 3},
    {.name = "FullLastRowScrolls",
     .bytes = "\x1b[24;1HA\r\n\x1b[25;1H" + k80,
     .broken = {},
     .controls = {},
     .scroll_line = 2},
    {.name = "LineFeedOnTheLastRowScrolls", .bytes = "\x1b[25;1H\nA", .broken = {}, .controls = {}, .scroll_line = 1},
    {.name = "AClearAtTheStartLosesNothing",
     .bytes = "\x1b[0m\x1b[2J\x1b[44m\x1b[2J\x1b[1;1HJJ",
     .broken = {},
     .controls = {}},
    {.name = "AClearOverArt",
     .bytes = "\x1b[1;1HAB\r\n\x1b[2;1HJ\x1b[2J\x1b[1;1HCD",
     .broken = {},
     .controls = {},
     .clear_line = 2},
    {.name = "AMoveByACountIsNoPlacement",
     .bytes = "\x1b[2;1HAB\r\n\x1b[3CD",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {}},
    {.name = "AnEraseIsNoPlacement",
     .bytes = "\x1b[2;1HAB\r\n\x1b[K",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {}},
    {.name = "AnEscapeWithoutBracket",
     .bytes = "\x1b[2;1HAB\r\n\x1bXY",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {}},
    {.name = "OnlyTheFirstOfTwoLineEnds",
     .bytes = "\x1b[2;1HAB\r\n\r\nCD",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {}},
    {.name = "LineEndInsideASequence",
     .bytes = "\x1b[1;1HAB\x1b[1\r\n;5HCD",
     .broken = {{{1, 3}, 1, LineBreak::kInSequence}},
     .controls = {}},
    {.name = "CrAloneAtColumnOne", .bytes = "\x1b[2;1H\rCD", .broken = {}, .controls = {}},
    {.name = "CrAloneInsideARow",
     .bytes = "\x1b[2;1HAB\rCD",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {}},
    {.name = "LfAloneAtColumnOne", .bytes = "\x1b[2;1H\nCD", .broken = {}, .controls = {}},
    {.name = "LfAloneInsideARow",
     .bytes = "\x1b[2;1HAB\nCD",
     .broken = {{{2, 3}, 1, LineBreak::kLineFeed}},
     .controls = {}},
    {.name = "ABellIsNeither", .bytes = "\x1b[2;1HAB\r\n\a\x1b[3;1HCD", .broken = {}, .controls = {{2, 3}}},
    {.name = "ControlGlyphs",
     .bytes = "\x1b[3;70H\x1e\x1f\x1b[1;1H\x01",
     .broken = {},
     .controls = {{3, 70}, {3, 71}, {1, 1}}},
    {.name = "AControlAfterALineEnd",
     .bytes = "\x1b[2;1HAB\r\n\x1f",
     .broken = {{{2, 3}, 1, LineBreak::kLineEnd}},
     .controls = {{2, 3}}},
    {.name = "ControlEndsASequence", .bytes = "\x1b[2;1H\x1b[1\x1f", .broken = {}, .controls = {{2, 1}}},
    {.name = "LongLinesReadInPieces",
     .bytes = "\x1b[1;1H" + kLong + "\r\nx",
     .broken = {{{25, 11}, 1, LineBreak::kLineEnd}},
     .controls = {},
     .scroll_line = 1},
};

INSTANTIATE_TEST_SUITE_P(Scan, ArtScanTable, ::testing::ValuesIn(kArtCases),
                         [](const ::testing::TestParamInfo<ArtCase>& row) { return std::string(row.param.name); });

TEST(ArtScan, KeepsTheFirstProblemsAndCountsTheRest) {
  test::TempDir dir;
  std::string art;
  for (int i = 0; i < 30; ++i) art += "\x1b[1;1H\x1f" + std::string("x\r\ny");
  test::WriteFile(dir / "ART.ANS", art);
  ArtScan scan;
  ASSERT_TRUE(ScanScreenFile(dir / "ART.ANS", scan));
  EXPECT_EQ(scan.control_bytes.size(), kArtProblemsKept);
  EXPECT_EQ(scan.control_byte_count, 30u);
  EXPECT_EQ(scan.broken_rows.size(), kArtProblemsKept);
  EXPECT_EQ(scan.broken_row_count, 30u);
  EXPECT_EQ(scan.broken_rows[4].line, 5u);
}

// Behind the first Ctrl-Z: the SAUCE record and padding are no lost art;
// anything else is.
TEST(ScreenFileTail, FindsArtBehindAnEarlyCtrlZ) {
  const std::string sauce = EncodeSauce({.title = "t", .comments = std::string(64, 'c')}, 6);
  const struct {
    const char* name;
    std::string bytes;
    std::optional<std::uintmax_t> end_of_text;
    std::uintmax_t lost;
    bool sauce;
  } kCases[] = {
      {.name = "no Ctrl-Z", .bytes = "art", .end_of_text = {}, .lost = 0, .sauce = false},
      {.name = "a record behind it", .bytes = "\x1b[2Jart\x1a" + sauce, .end_of_text = 7, .lost = 0, .sauce = true},
      {.name = "padding", .bytes = "art\x1a\x1a\0\0" + sauce, .end_of_text = 3, .lost = 0, .sauce = true},
      {.name = "art behind it", .bytes = "art\x1amore\x1a" + sauce, .end_of_text = 3, .lost = 4, .sauce = true},
      {.name = "art and no record", .bytes = "a\x1a\x1b[2Jmore", .end_of_text = 1, .lost = 8, .sauce = false},
  };
  test::TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir / "ART.ANS", c.bytes);
    ScreenFileTail tail;
    ASSERT_TRUE(ReadScreenFileTail(dir / "ART.ANS", tail));
    EXPECT_EQ(tail.size, c.bytes.size());
    EXPECT_EQ(tail.end_of_text, c.end_of_text);
    EXPECT_EQ(tail.lost_bytes, c.lost);
    EXPECT_EQ(tail.sauce.has_value(), c.sauce);
  }
}

TEST(ArtScan, AFileThatIsNotThereIsNoScan) {
  test::TempDir dir;
  ArtScan scan;
  errno = 0;
  EXPECT_FALSE(ScanScreenFile(dir / "none.ans", scan));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace talovex
