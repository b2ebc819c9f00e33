#include "preview/display_pages.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace talovex {
namespace {

struct SplitCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> pages;
};

class SplitPagesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPagesTest, SplitsAtTheMoreCode) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitPages(c.bytes), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, SplitPagesTest,
    ::testing::Values(SplitCase{"OnePage", "@MOREON@\r\nA", {"A"}},
                      SplitCase{"TwoPages", "@MOREON@\r\nA\x1b[21;1H\x1b[0m@MORE@\r\nB", {"A\x1b[21;1H\x1b[0m", "B"}},
                      SplitCase{"ThreePages", "@MOREON@\r\nA@MORE@\r\nB@MORE@\r\nC", {"A", "B", "C"}},
                      // Without its line end a code is dropped alone.
                      SplitCase{"CodesWithoutLineEnds", "@MOREON@A@MORE@B", {"A", "B"}},
                      SplitCase{"NoCodes", "plain art\r\n", {"plain art\r\n"}}, SplitCase{"Empty", "", {""}},
                      // The BBS acts on the code wherever it stands; the caller sees none of it.
                      SplitCase{"MoreOnAnywhere", "A@MOREON@\r\nB@MORE@\r\nC@MOREON@D", {"AB", "CD"}},
                      SplitCase{"OtherCodesStay", "@MOREON@\r\n@USER@ @PAUSE@", {"@USER@ @PAUSE@"}},
                      SplitCase{"LowerCaseIsNoCode", "a@more@\r\nb", {"a@more@\r\nb"}},
                      SplitCase{"MoreAtTheEnd", "A@MORE@\r\n", {"A", ""}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(PaintPagesTest, EachPageOnTheScreenThePageBeforeLeft) {
  // The second page writes only one cell: the first page's text stays, as
  // on the caller's screen.
  const std::vector<Screen> screens = PaintPages({"\x1b[2J\x1b[1;1H\x1b[1;33;44mAB", "\x1b[1;2HX"});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].RowText(0).substr(0, 3), "AB ");
  EXPECT_EQ(screens[0].At(0, 0).attr, 0x1E);
  EXPECT_EQ(screens[1].RowText(0).substr(0, 3), "AX ");
}

TEST(LoadPageFileTest, DisplayFilesAndTheProgramsScreenFiles) {
  test::TempDir dir;
  // A display file reaches the screen with its line ends; the program's own
  // screen files without them, up to a Ctrl-Z.
  test::WriteFile(dir / "MAIN10.ANS", "@MOREON@\r\nA\r\nB@MORE@\r\nC");
  test::WriteFile(dir / "menu1.ans", "A\r\nB\x1AZ");
  PageFile display;
  ASSERT_TRUE(LoadPageFile(dir / "MAIN10.ANS", display));
  ASSERT_EQ(display.screens.size(), 2u);
  EXPECT_EQ(display.screens[0].RowText(0)[0], 'A');
  EXPECT_EQ(display.screens[0].RowText(1)[0], 'B');
  // The second page goes on where the first left the cursor.
  EXPECT_EQ(display.screens[1].RowText(1).substr(0, 2), "BC");

  PageFile screen_file;
  ASSERT_TRUE(LoadPageFile(dir / "menu1.ans", screen_file));
  ASSERT_EQ(screen_file.screens.size(), 1u);
  EXPECT_EQ(screen_file.screens[0].RowText(0).substr(0, 3), "AB ");
  EXPECT_EQ(screen_file.bytes, "A\r\nB\x1AZ");

  PageFile missing;
  EXPECT_FALSE(LoadPageFile(dir / "NONE.ANS", missing));
}

}  // namespace
}  // namespace talovex
