#include "run/config.hpp"

#include <gtest/gtest.h>

#include "base/stop.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::string root;
  std::string bbs;
  std::vector<std::string> levels;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConfigTable : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigTable, RootNameAndLevels) {
  const Case& c = GetParam();
  test::TempDir dir;
  test::WriteFile(dir / "TALOVEX.CFG", c.bytes);
  ConfigFile config;
  ASSERT_TRUE(config.Open(dir / "TALOVEX.CFG"));
  for (int pass = 0; pass < 2; ++pass) {
    config.RewindConfig();
    EXPECT_EQ(config.BbsRoot(), c.root);
    EXPECT_EQ(config.BbsName(), c.bbs);
    std::vector<std::string> levels;
    while (!config.AtEnd()) levels.push_back(config.ReadLine());
    EXPECT_EQ(levels, c.levels);
  }
}

const Case kCases[] = {
    {.name = "DosRootGetsBackslash",
     .bytes = "C:\\BBS\r\nThe Board\r\n10\r\n20\r\n",
     .root = "C:\\BBS\\",
     .bbs = "The Board",
     .levels = {"10", "20"}},
    {.name = "RootWithBackslashUnchanged",
     .bytes = "C:\\BBS\\\r\nB\r\n",
     .root = "C:\\BBS\\",
     .bbs = "B",
     .levels = {}},
    {.name = "EmptyRootIsBackslash", .bytes = "\r\nB\r\n5", .root = "\\", .bbs = "B", .levels = {"5"}},
    {.name = "PosixRoot", .bytes = "/srv/bbs\r\nB\r\n", .root = "/srv/bbs\\", .bbs = "B", .levels = {}},
    {.name = "EmptyFile", .bytes = "", .root = "\\", .bbs = "", .levels = {}},
    {.name = "BlankLevelLinesCount",
     .bytes = "r\r\nn\r\n10\r\n\r\n20\r\n\r\n",
     .root = "r\\",
     .bbs = "n",
     .levels = {"10", "", "20", ""}},
    {.name = "CtrlZEndsLevels",
     .bytes = "r\r\nn\r\n10\r\n\x1a"
              "20\r\n",
     .root = "r\\",
     .bbs = "n",
     .levels = {"10"}},
    {.name = "LongNameCut",
     .bytes = "r\r\n" + std::string(300, 'N') + "\r\n1\r\n",
     .root = "r\\",
     .bbs = std::string(255, 'N'),
     .levels = {"1"}},
};

INSTANTIATE_TEST_SUITE_P(Config, ConfigTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(ConfigFile, RewindReadsTheFileAsItNowStands) {
  test::TempDir dir;
  test::WriteFile(dir / "TALOVEX.CFG", "a\r\nOld\r\n");
  ConfigFile config;
  ASSERT_TRUE(config.Open(dir / "TALOVEX.CFG"));
  config.RewindConfig();
  test::WriteFile(dir / "TALOVEX.CFG", "a\r\nNew\r\n7\r\n");
  config.RewindConfig();
  EXPECT_EQ(config.BbsName(), "New");
  EXPECT_EQ(config.ReadLine(), "7");
}

TEST(ConfigFile, RemovedAfterStartIsAnIoErrorStop) {
  test::TempDir dir;
  test::WriteFile(dir / "TALOVEX.CFG", "a\r\nb\r\n");
  ConfigFile config;
  ASSERT_TRUE(config.Open(dir / "TALOVEX.CFG"));
  std::filesystem::remove(dir / "TALOVEX.CFG");
  try {
    config.RewindConfig();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code(), ENOENT);
  }
}

}  // namespace
}  // namespace talovex
