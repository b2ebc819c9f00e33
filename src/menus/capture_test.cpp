#include "menus/capture.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/console_bench.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

struct Bench : test::ConsoleBench {
  test::TempDir dir;

  // Captures one page into a fresh file and gives the file's bytes.
  std::string Capture() {
    DisplayFile file;
    file.Create(dir / "PAGE.ANS");
    CaptureScreen(console, file);
    file.Commit();
    return test::ReadFile(dir / "PAGE.ANS");
  }
};

std::string RowHeader(int row) { return "\x1b[" + std::to_string(row) + ";1H\r\n"; }
std::string Page(const std::function<std::string(int)>& row_bytes) {
  std::string page = "\x1b[0m\x1b[2J";
  for (int r = 1; r <= 21; ++r) page += RowHeader(r) + row_bytes(r);
  return page + "\x1b[21;1H\x1b[0m";
}

const std::string kGreyOnBlack = "\x1b[0;37;40m";

TEST(Capture, BlankScreenIsTheSmallestPage) {
  Bench bench;
  const std::string page = bench.Capture();
  EXPECT_EQ(test::Visible(page), test::Visible(Page([](int) { return kGreyOnBlack + std::string(80, ' '); })));
  EXPECT_EQ(page.size(), 2089u);
}

TEST(Capture, OneColourPerRowOpensEveryRowAndChangesOnlyWhereTheAttributeDoes) {
  Bench bench;
  Screen& screen = bench.console.screen();
  // Row r in attribute 0x1E, except a yellow-on-blue "X" at column 5 of row 2
  // in 0x9E (blink), which must differ from its neighbours.
  for (int r = 0; r < 21; ++r)
    for (int c = 0; c < kColumns; ++c) screen.Put(c, r, Cell{'a', 0x1E});
  screen.Put(4, 1, Cell{'X', 0x9E});
  const std::string row = "\x1b[1;33;44m" + std::string(80, 'a');
  const std::string blink_row =
      "\x1b[1;33;44m"
      "aaaa"
      "\x1b[1;33;44m"
      "X"
      "\x1b[1;33;44m" +
      std::string(75, 'a');
  EXPECT_EQ(test::Visible(bench.Capture()), test::Visible(Page([&](int r) { return r == 2 ? blink_row : row; })));
}

TEST(Capture, ControlCodesInCellsAreWrittenAsSingleBytes) {
  Bench bench;
  const std::uint8_t codes[] = {0, 7, 13, 26, 27, 255};
  for (int i = 0; i < 6; ++i) bench.console.screen().Put(i, 20, Cell{codes[i], 0x07});
  const std::string page = bench.Capture();
  const std::string tail = std::string("\0\a\r\x1a\x1b\xff", 6) + std::string(74, ' ') + "\x1b[21;1H\x1b[0m";
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(test::Visible(page.substr(page.size() - tail.size())), test::Visible(tail));
  EXPECT_EQ(page.size(), 2089u);
}

TEST(Capture, ColourChangeAtEveryCellIsTheLargestPage) {
  Bench bench;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < kColumns; ++c)
      bench.console.screen().Put(c, r, Cell{'#', static_cast<std::uint8_t>(c % 2 ? 0x8F : 0x0F)});
  EXPECT_EQ(bench.Capture().size(), 18679u);
}

TEST(Capture, ReadsOnlyRowsOneToTwentyOneAndLeavesTheScreenAsItWas) {
  Bench bench;
  Screen& screen = bench.console.screen();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < kColumns; ++c)
      screen.Put(c, r, Cell{static_cast<std::uint8_t>('A' + r), static_cast<std::uint8_t>(r + 1)});
  const Screen before = screen;
  bench.console.MoveCursor(33, 12);
  bench.console.SetCursorShape(false);
  const std::string first = bench.Capture();
  for (char late : {'V', 'W', 'X', 'Y'}) EXPECT_EQ(first.find(late), std::string::npos) << late;
  for (int r = 0; r < 24; ++r) EXPECT_EQ(screen.RowText(r), before.RowText(r)) << r;
  for (int r = 0; r < 24; ++r) EXPECT_EQ(screen.RowAttributes(r), before.RowAttributes(r)) << r;
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  std::string light_green;
  for (int c = 0; c < kColumns; ++c) light_green += c ? " 0A" : "0A";
  EXPECT_EQ(screen.RowAttributes(24), light_green);
  EXPECT_EQ(screen.shape, kHiddenCursor);
  EXPECT_EQ(screen.column, 0);
  EXPECT_EQ(screen.row, 24);
  // Whatever the cursor's shape and place, the same page.
  bench.console.MoveCursor(80, 1);
  bench.console.SetCursorShape(true);
  EXPECT_EQ(bench.Capture(), first);
}

TEST(Capture, ASequenceTheTextLeftOpenTakesNothingOfTheReading) {
  // A text ending inside a key reassignment's quote, or inside a sequence's
  // parameters: the page is read as if the text had ended there, and the
  // console side is the same bytes.
  for (const char* open : {"Bye\x1b[\"", "Bye\x1b[0;68;\"di", "Bye\x1b[1;", "Bye\x1b"}) {
    SCOPED_TRACE(test::Visible(open));
    Bench clean;
    clean.console.MoveCursor(5, 15);
    clean.console.Write("Bye");
    const std::size_t clean_start = clean.display.bytes().size();
    const std::string want = clean.Capture();
    Bench bench;
    bench.console.MoveCursor(5, 15);
    bench.console.Write(open);
    const std::size_t start = bench.display.bytes().size();
    EXPECT_EQ(test::Visible(bench.Capture()), test::Visible(want));
    EXPECT_EQ(bench.display.bytes().substr(start), clean.display.bytes().substr(clean_start));
    EXPECT_EQ(bench.console.screen().RowText(24), std::string(80, ' '));
  }
}

TEST(Capture, ConsoleSideShowsStatusVisitsEveryCellAndClearsRowTwentyFive) {
  Bench bench;
  bench.Capture();
  std::string expected = "\x1b[0m\x1b[40m\x1b[1;32m\x1b[40m\x1b[25;26H\x1b[KSaving Screen, Please Wait";
  for (int r = 1; r <= 21; ++r)
    for (int c = 1; c <= 80; ++c) expected += "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H";
  expected += "\x1b[25;1H\x1b[K";
  EXPECT_EQ(test::Visible(bench.display.bytes()), test::Visible(expected));
}

}  // namespace
}  // namespace talovex
