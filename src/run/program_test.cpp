#include "run/program.hpp"

#include <gtest/gtest.h>

#include "support/program_bench.hpp"

namespace talovex {
namespace {

TEST(Program, OwnFilesFoundInAnyLetterCase) {
  test::ProgramBench bench;
  test::WriteFile(bench.dir / "talovex.cfg", "x");
  test::WriteFile(bench.dir / "Menu1.Ans", "x");
  if (test::kWindows) {
    // Windows' own file names are case-blind: the name asked for is the file.
    EXPECT_TRUE(std::filesystem::equivalent(bench.program.OwnFile("TALOVEX.CFG"), bench.dir / "talovex.cfg"));
    EXPECT_TRUE(std::filesystem::equivalent(bench.program.OwnFile("MENU1.ANS"), bench.dir / "Menu1.Ans"));
  } else {
    EXPECT_EQ(bench.program.OwnFile("TALOVEX.CFG"), bench.dir / "talovex.cfg");
    EXPECT_EQ(bench.program.OwnFile("MENU1.ANS"), bench.dir / "Menu1.Ans");
  }
  EXPECT_EQ(bench.program.OwnFile("MENUS.ANS"), bench.dir / "MENUS.ANS");
}

}  // namespace
}  // namespace talovex
