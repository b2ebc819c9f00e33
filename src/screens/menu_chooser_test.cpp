#include "screens/menu_chooser.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/stop.hpp"
#include "support/program_bench.hpp"

namespace talovex {
namespace {

using test::AttrRun;
using test::Cells;
using test::kDown;
using test::kUp;
using test::Repeat;

const std::string kShade(1, '\xB0');

// The title bar screen and the chooser, as RunInteractive calls them.
std::uint8_t ChooseOnce(test::ProgramBench& bench, ChooserStrings& strings) {
  ShowTitleBar(bench.console, strings);
  strings.ListItems = {"Main Menu",
                       "Doors Menu",
                       "Doors Bulletin Menu",
                       "SysOp Menu",
                       "Files Menu",
                       "Bulletin Menu",
                       "Message Menu",
                       "Questionaire Menu",
                       "Conference List Menu",
                       "File Area Directory List",
                       "~",
                       "Quit"};
  strings.ListItemCount = 12;
  return ChooseFromList(bench.console, strings, 20, 5, 60, "Choose Menu to Create");
}

ChooserStrings StartStrings() {
  ChooserStrings strings;
  strings.BlankLine.assign(255, ' ');
  strings.ShadeLine.assign(240, '\xB0');
  return strings;
}

TEST(MenuChooser, ListScreenLayout) {
  test::ProgramBench bench("\r");
  ChooserStrings strings = StartStrings();
  EXPECT_EQ(ChooseOnce(bench, strings), 1);
  const Screen& s = bench.shot(0);

  EXPECT_EQ(Cells(s, 1, 1, 80), std::string(27, ' ') + "TriBBS Custom Menu Maker" + std::string(29, ' '));
  EXPECT_TRUE(AttrRun(s, 1, 1, 80, 0x4F));
  for (int row = 2; row <= 24; ++row) {
    const int n = (row >= 5 && row <= 20) ? 19 : 80;
    EXPECT_EQ(Cells(s, 1, row, n), std::string(n, '\xB0')) << row;
    EXPECT_TRUE(AttrRun(s, 1, row, n, 0x67));
  }
  EXPECT_EQ(Cells(s, 1, 25, 80), std::string(80, ' '));

  EXPECT_EQ(Cells(s, 20, 5, 40), std::string(10, ' ') + "Choose Menu to Create" + std::string(9, ' '));
  EXPECT_TRUE(AttrRun(s, 20, 5, 40, 0x1F));
  EXPECT_EQ(Cells(s, 20, 6, 40), "\xDA" + std::string(38, '\xC4') + "\xBF");
  EXPECT_EQ(Cells(s, 20, 20, 40), "\xC0" + std::string(38, '\xC4') + "\xD9");
  EXPECT_TRUE(AttrRun(s, 20, 6, 40, 0x7F));
  EXPECT_TRUE(AttrRun(s, 20, 20, 40, 0x7F));
  for (int row = 7; row <= 19; ++row) {
    EXPECT_EQ(Cells(s, 20, row, 1), "\xB3") << row;
    EXPECT_EQ(Cells(s, 59, row, 1), "\xB3") << row;
    EXPECT_TRUE(AttrRun(s, 20, row, 1, 0x7F));
    EXPECT_TRUE(AttrRun(s, 59, row, 1, 0x7F));
  }
  EXPECT_EQ(Cells(s, 60, 10, 1), "\xB0");  // the frame ends on column 59

  // (entry row, start column, text)
  const struct {
    int row, column;
    const char* text;
  } entries[] = {
      {7, 36, "Main Menu"},
      {8, 35, "Doors Menu"},
      {9, 31, "Doors Bulletin Menu"},
      {10, 35, "SysOp Menu"},
      {11, 35, "Files Menu"},
      {12, 34, "Bulletin Menu"},
      {13, 34, "Message Menu"},
      {14, 32, "Questionaire Menu"},
      {15, 30, "Conference List Menu"},
      {16, 28, "File Area Directory List"},
      {18, 38, "Quit"},
  };
  for (const auto& e : entries) {
    const std::string text = e.text;
    EXPECT_EQ(Cells(s, 21, e.row, 38), std::string(static_cast<std::size_t>(e.column - 21), ' ') + text +
                                           std::string(static_cast<std::size_t>(59 - e.column) - text.size(), ' '))
        << e.text;
    // Entries are written over the frame's fill: only their own cells
    // take black on light grey.
    if (e.row == 7) {
      EXPECT_TRUE(AttrRun(s, 21, e.row, 38, 0x1F));
    } else {
      EXPECT_TRUE(AttrRun(s, e.column, e.row, static_cast<int>(text.size()), 0x70)) << e.text;
      EXPECT_TRUE(AttrRun(s, 21, e.row, e.column - 21, 0x7F)) << e.text;
    }
  }
  EXPECT_EQ(Cells(s, 21, 17, 38), std::string(38, '\xC4'));
  EXPECT_TRUE(AttrRun(s, 21, 17, 38, 0x70));
  EXPECT_EQ(Cells(s, 21, 19, 38), std::string(38, ' '));
  EXPECT_TRUE(AttrRun(s, 21, 19, 38, 0x7F));
  EXPECT_EQ(bench.display.bells(), 0);
}

// A small list whose every byte is known: "One", a rule and "Two" at
// (10, 2) to 20, Down twice (the second beeps) and Enter. The colour
// sequences carry the background set last before them.
TEST(MenuChooser, ExactBytesOfASmallList) {
  test::ProgramBench bench(kDown + kDown + "\r");
  ChooserStrings strings = StartStrings();
  strings.ListItems = {"One", "~", "Two"};
  strings.ListItemCount = 3;
  EXPECT_EQ(ChooseFromList(bench.console, strings, 10, 2, 20, "Ti"), 3);

  const std::string e = "\x1b[";
  const std::string blanks(10, ' '), inside(8, ' ');
  std::string want = e + "0m" + e + "40m" + e + "1;37m" + e + "47m";
  for (int r = 3; r <= 8; ++r) {
    const std::string row = std::to_string(r);
    want += e + row + ";10H" + blanks + e + row + ";10H\xB3" + e + row + ";19H\xB3";
  }
  want += e + "3;10H" + std::string(10, '\xC4') + e + "8;10H" + std::string(10, '\xC4');
  want += e + "3;10H\xDA" + e + "8;10H\xC0" + e + "3;19H\xBF" + e + "8;19H\xD9";
  // The title bar and its title, centred on column 15.
  want += e + "0m" + e + "47m" + e + "1;37m" + e + "44m" + e + "2;10H" + blanks + e + "2;14HTi";
  // Entry 1: the cursor goes to the bar before its colours are set.
  want += e + "4;11H" + e + "0m" + e + "44m" + e + "1;37m" + e + "44m" + inside + e + "4;14HOne";
  want += e + "0m" + e + "44m" + e + "30m" + e + "47m" + e + "5;11H" + std::string(8, '\xC4');
  want += e + "0m" + e + "47m" + e + "30m" + e + "47m" + e + "6;14HTwo";
  // Down: "One" plain again, the rule skipped, "Two" highlighted.
  want += e + "0m" + e + "47m" + e + "30m" + e + "47m" + e + "4;11H" + inside + e + "4;14HOne";
  want += e + "0m" + e + "47m" + e + "1;37m" + e + "44m" + e + "6;11H" + inside + e + "6;14HTwo";
  want += "\a";  // Down on the last entry
  want += e + "0m" + e + "44m" + e + "37m" + e + "43m";
  for (int r = 2; r <= 8; ++r) want += e + std::to_string(r) + ";10H" + std::string(10, '\xB0');
  want += e + "25;1H" + e + "KMenu : Two";
  EXPECT_EQ(test::Visible(bench.display.bytes()), test::Visible(want));
}

// (keys before Enter, entry chosen, BELs)
struct KeyCase {
  const char* name;
  std::string keys;
  int chosen;
  int bells;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ChooserKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChooserKeys, ChoosesAndBeeps) {
  const KeyCase& c = GetParam();
  test::ProgramBench bench(c.keys + "\r");
  ChooserStrings strings = StartStrings();
  EXPECT_EQ(ChooseOnce(bench, strings), c.chosen);
  EXPECT_EQ(bench.display.bells(), c.bells);
  EXPECT_EQ(bench.keys.left(), 0u);
  EXPECT_EQ(strings.LastMenuLine, "Last Menu Developed : " + strings.ListItems[static_cast<std::size_t>(c.chosen - 1)]);
}

const KeyCase kKeyCases[] = {
    {.name = "EnterAtOnce", .keys = "", .chosen = 1, .bells = 0},
    {.name = "UpOnFirstBeeps", .keys = kUp, .chosen = 1, .bells = 1},
    {.name = "DownThenUp", .keys = kDown + kUp, .chosen = 1, .bells = 0},
    {.name = "DownToFileAreaList", .keys = Repeat(kDown, 9), .chosen = 10, .bells = 0},
    {.name = "DownOverTheRuleToQuit", .keys = Repeat(kDown, 10), .chosen = 12, .bells = 0},
    {.name = "DownOnQuitBeeps", .keys = Repeat(kDown, 11), .chosen = 12, .bells = 1},
    {.name = "UpFromQuitOverTheRule", .keys = Repeat(kDown, 10) + kUp, .chosen = 10, .bells = 0},
    {.name = "BeepsAtBothEnds", .keys = kUp + kUp + Repeat(kDown, 13), .chosen = 12, .bells = 5},
    {.name = "OtherKeysIgnored",
     .keys = test::kLeft + test::kRight + test::kF1 +
             "\x1b"
             "a 5",
     .chosen = 1,
     .bells = 0},
    // The wait ends on a CR as the last code read, even as a scan code.
    {.name = "CrAsScanCodeEnds", .keys = kDown + std::string("\0", 1), .chosen = 2, .bells = 0},
};

INSTANTIATE_TEST_SUITE_P(MenuChooser, ChooserKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

TEST(MenuChooser, MovingRepaintsBothRows) {
  test::ProgramBench bench(Repeat(kDown, 10) + "\r");
  ChooserStrings strings = StartStrings();
  ChooseOnce(bench, strings);
  // Each extended key is two waits: the 0 and its scan code.
  const Screen& after_down = bench.shot(2);
  EXPECT_TRUE(AttrRun(after_down, 21, 7, 38, 0x70));
  EXPECT_EQ(Cells(after_down, 36, 7, 9), "Main Menu");
  EXPECT_TRUE(AttrRun(after_down, 21, 8, 38, 0x1F));
  EXPECT_EQ(Cells(after_down, 35, 8, 10), "Doors Menu");
  // On Quit: the rule was skipped and never highlighted.
  const Screen& on_quit = bench.shot(20);
  EXPECT_TRUE(AttrRun(on_quit, 21, 16, 38, 0x70));
  EXPECT_TRUE(AttrRun(on_quit, 21, 17, 38, 0x70));
  for (std::size_t shot = 0; shot < bench.display.shots().size(); ++shot)
    EXPECT_TRUE(AttrRun(bench.shot(shot), 21, 17, 38, 0x70)) << shot;
  EXPECT_TRUE(AttrRun(on_quit, 21, 18, 38, 0x1F));
  EXPECT_EQ(Cells(on_quit, 21, 17, 38), std::string(38, '\xC4'));
}

TEST(MenuChooser, EnterShadesTheListAndNamesTheChoice) {
  test::ProgramBench bench(kDown + "\r");
  ChooserStrings strings = StartStrings();
  EXPECT_EQ(ChooseOnce(bench, strings), 2);
  const Screen& s = bench.screen();
  for (int row = 5; row <= 20; ++row) {
    EXPECT_EQ(Cells(s, 20, row, 40), std::string(40, '\xB0')) << row;
    EXPECT_TRUE(AttrRun(s, 20, row, 40, 0x67));
  }
  EXPECT_EQ(Cells(s, 1, 25, 80), "Menu : Doors Menu" + std::string(63, ' '));
  EXPECT_TRUE(AttrRun(s, 1, 25, 80, 0x67));
  EXPECT_EQ(strings.LastMenuLine, "Last Menu Developed : Doors Menu");
  EXPECT_EQ(strings.ListItems[10], std::string(38, '\xC4'));  // the rule as drawn

  ShowTitleBar(bench.console, strings);
  EXPECT_EQ(Cells(s, 1, 25, 80), " Last Menu Developed : Doors Menu" + std::string(47, ' '));
  EXPECT_TRUE(AttrRun(s, 2, 25, 32, 0x6F));
}

}  // namespace
}  // namespace talovex
