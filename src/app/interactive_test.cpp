#include "app/interactive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "app/entry.hpp"
#include "support/program_bench.hpp"

namespace talovex {
namespace {

using test::AttrRun;
using test::Cells;
using test::kDown;
using test::Repeat;

// The program's files for a whole interactive run in memory.
void WriteOwnFiles(test::ProgramBench& bench) {
  test::WriteFile(bench.dir / "TALOVEX.CFG", "bbs\r\nTest BBS\r\n10\r\n");
  test::WriteFile(bench.dir / "TALOVEX.ANS", "\x1b[0m\x1b[2J\x1b[10;30HTITLE ART\r\n");
  test::WriteFile(bench.dir / "MENUS.ANS", "\x1b[0;37;43m\x1b[2J");
}

TEST(Interactive, TitleScreenThenListUntilQuit) {
  test::ProgramBench bench("ab" + std::string("\0H", 2) + "\r" + Repeat(kDown, 10) + "\r");
  WriteOwnFiles(bench);
  const RunResult result = RunTalovex(bench.program);
  EXPECT_EQ(result.exit_code, 0) << result.message;

  const Screen& title = bench.shot(0);
  EXPECT_EQ(Cells(title, 30, 10, 9), "TITLE ART");
  EXPECT_EQ(Cells(title, 27, 24, 26), "Press [ENTER] to Continue.");
  EXPECT_TRUE(AttrRun(title, 27, 24, 26, 0x0F));
  EXPECT_TRUE(title.shape.Visible());
  // Every key but Enter is dropped on the title screen, arrows too.
  const Screen& list = bench.shot(5);
  EXPECT_FALSE(list.shape.Visible());
  EXPECT_EQ(Cells(list, 28, 1, 24), "TriBBS Custom Menu Maker");
  EXPECT_EQ(Cells(list, 1, 25, 80), std::string(80, ' '));
  EXPECT_TRUE(AttrRun(list, 21, 7, 38, 0x1F));

  // Quit leaves the shaded screen with the choice on row 25, not cleared.
  const Screen& end = bench.screen();
  EXPECT_EQ(Cells(end, 1, 25, 11), "Menu : Quit");
  EXPECT_EQ(Cells(end, 20, 10, 40), std::string(40, '\xB0'));
  EXPECT_EQ(end.shape, kNormalCursor);
  EXPECT_EQ(bench.display.bells(), 0);
}

TEST(Interactive, CtrlCAtTheTitleScreenIs255) {
  test::ProgramBench bench("x\x03\r");
  WriteOwnFiles(bench);
  EXPECT_EQ(RunTalovex(bench.program).exit_code, 255);
  EXPECT_EQ(bench.keys.left(), 1u);
}

TEST(Interactive, MissingTitleScreenIsIoErrorStop) {
  test::ProgramBench bench("\r");
  WriteOwnFiles(bench);
  std::filesystem::remove(bench.dir / "TALOVEX.ANS");
  const RunResult result = RunTalovex(bench.program);
  EXPECT_EQ(result.exit_code, ENOENT);
  EXPECT_NE(result.message.find("TALOVEX.ANS"), std::string::npos) << result.message;
}

// A build whose source is missing still counts as the last menu developed.
TEST(Interactive, LastMenuAfterAMissingSource) {
  test::ProgramBench bench("\r" + kDown + "\r" + "\r" + Repeat(kDown, 10) + "\r");
  WriteOwnFiles(bench);
  const RunResult result = RunTalovex(bench.program);
  ASSERT_EQ(result.exit_code, 0) << result.message;
  // Title, list, style, the missing-source wait polls without a key wait,
  // then the list again.
  // The key wait right after the missing-source screen's own wait.
  const std::vector<Screen>& shots = bench.display.shots();
  auto it = std::find_if(shots.begin(), shots.end(), [](const Screen& s) {
    return s.RowText(3).find("Aborting Creation of Menu") != std::string::npos;
  });
  ASSERT_NE(it, shots.end());
  ASSERT_NE(++it, shots.end());
  const Screen& again = *it;
  EXPECT_EQ(Cells(again, 1, 25, 80), " Last Menu Developed : Doors Menu" + std::string(47, ' '));
  EXPECT_TRUE(AttrRun(again, 2, 25, 32, 0x6F));
  EXPECT_TRUE(AttrRun(again, 21, 7, 38, 0x1F));  // the highlight starts on the first entry again
}

}  // namespace
}  // namespace talovex
