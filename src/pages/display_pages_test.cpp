#include "pages/display_pages.hpp"

#include <gtest/gtest.h>

#include <cerrno>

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
  // A byte at a time, as a file read in pieces may bring them: the same pages.
  struct Collect : PageSink {
    void PageText(std::string_view bytes) override { pages.back().append(bytes); }
    void PageEnd() override { pages.emplace_back(); }
    std::vector<std::string> pages{1};
  } collect;
  PageSplitter splitter;
  for (const char ch : c.bytes) splitter.Feed(std::string_view(&ch, 1), collect);
  splitter.Finish(collect);
  collect.pages.pop_back();
  EXPECT_EQ(collect.pages, c.pages);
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
                      SplitCase{"MoreAtTheEnd", "A@MORE@\r\n", {"A", ""}},
                      // Dropping a @MOREON@ can join the bytes around it into a code.
                      SplitCase{"JoinedByMoreOn", "A@MO@MOREON@RE@\r\nB", {"A", "B"}},
                      SplitCase{"CodeAfterCode", "@MORE@MORE@\r\r\n", {"", "MORE@\r\r\n"}},
                      SplitCase{"LineEndCut", "A@MORE@\rB", {"A", "\rB"}}),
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

// The screens a reader paints, page by page.
std::vector<Screen> ReadScreens(const std::filesystem::path& path) {
  PageReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::vector<Screen> screens;
  while (reader.Next()) screens.push_back(reader.screen());
  EXPECT_EQ(reader.error(), 0);
  return screens;
}

TEST(PageReaderTest, DisplayFilesAndTheProgramsScreenFiles) {
  test::TempDir dir;
  // A display file reaches the screen with its line ends; the program's own
  // screen files without them, up to a Ctrl-Z.
  test::WriteFile(dir / "MAIN10.ANS", "@MOREON@\r\nA\r\nB@MORE@\r\nC");
  test::WriteFile(dir / "menu1.ans", "A\r\nB\x1AZ");
  const std::vector<Screen> display = ReadScreens(dir / "MAIN10.ANS");
  ASSERT_EQ(display.size(), 2u);
  EXPECT_EQ(display[0].RowText(0)[0], 'A');
  EXPECT_EQ(display[0].RowText(1)[0], 'B');
  // The second page goes on where the first left the cursor.
  EXPECT_EQ(display[1].RowText(1).substr(0, 2), "BC");
  EXPECT_EQ(CountPages(dir / "MAIN10.ANS").pages, 2u);
  EXPECT_EQ(CountPages(dir / "MAIN10.ANS").error, 0);
  EXPECT_EQ(CountPages(dir / "MAIN99.ANS").error, ENOENT);

  const std::vector<Screen> screen_file = ReadScreens(dir / "menu1.ans");
  ASSERT_EQ(screen_file.size(), 1u);
  EXPECT_EQ(screen_file[0].RowText(0).substr(0, 3), "AB ");

  PageReader missing;
  EXPECT_FALSE(missing.Open(dir / "NONE.ANS"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(PageReaderTest, ManyPagesAcrossReadPiecesAsTheWholeFile) {
  // Pages of every length around the reader's pieces, codes cut between them.
  test::TempDir dir;
  std::string bytes = "@MOREON@\r\n";
  for (int page = 0; page < 3000; ++page)
    bytes += std::string(static_cast<std::size_t>(page % 97), 'a' + page % 26) + "@MORE@\r\n";
  test::WriteFile(dir / "LONG.ANS", bytes);
  const std::vector<Screen> whole = PaintPages(SplitPages(bytes));
  const std::vector<Screen> read = ReadScreens(dir / "LONG.ANS");
  ASSERT_EQ(read.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_TRUE(read[i].cells == whole[i].cells) << "page " << i;
}

}  // namespace
}  // namespace talovex
