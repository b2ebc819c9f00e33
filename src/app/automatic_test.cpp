#include "app/automatic.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "app/entry.hpp"
#include "emu/ansi_driver.hpp"
#include "menus/menu_kind.hpp"
#include "menus/records.hpp"
#include "support/program_bench.hpp"

namespace talovex {
namespace {

using test::Cells;

void WriteScreenFiles(const test::TempDir& dir) {
  for (const int style : kAllLayoutStyles)
    test::WriteFile(dir / ("MENU" + std::to_string(style) + ".ANS"), "\x1b[0m\x1b[2J");
}

// The display file each kind writes for the one level "10", in the kinds'
// order.
constexpr std::array<const char*, 10> kDisplayNames = {
    "MAIN10.ANS",   "Door10.ANS", "DoorBull.ANS", "SYSOPALL.ANS", "FILE10.ANS",
    "Bulletin.ANS", "MESS10.ANS", "Quest10.ANS",  "MSG10.ANS",    "DIRS10.ANS",
};

// The style whose title position and colours the file's first page shows
// (each style has its own); 0 when none does.
int StyleOfDisplayFile(const std::filesystem::path& file) {
  Screen screen;
  AnsiDriver driver;
  SilentSink sink;
  driver.Feed(screen, test::ReadFile(file), sink);
  struct TitleAt {
    int column, row;
    std::uint8_t attr;
  };
  constexpr TitleAt kTitles[4] = {{11, 3, 0x5E}, {11, 3, 0x4E}, {12, 3, 0x78}, {6, 2, 0x70}};
  for (const int style : kAllLayoutStyles) {
    const TitleAt& t = kTitles[StyleIndex(static_cast<LayoutStyle>(style))];
    // Each row header of a page is followed by its line end, so a terminal
    // shows captured row r on row r + 1.
    const Cell& cell = screen.At(t.column - 1, t.row);
    if (cell.ch != ' ' && cell.attr == t.attr) return style;
  }
  return 0;
}

// A small BBS: one level, one entry in every source.
void WriteSmallBbs(const test::TempDir& dir) {
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\r\nSmall BBS\r\n10\r\n");
  WriteScreenFiles(dir);
  for (const char* name : {"MAIN.MNU", "MESSAGE.MNU", "Files.MNU", "Sysop.MNU"})
    test::WriteFile(dir / "bbs" / "NWORK" / name, "header\r\nA,Entry,0\r\n");
  test::WriteFile(dir / "bbs" / "NWORK" / "Doors.MNU", "header\r\n1,Chess,CHESS.BAT,0\r\n");
  test::WriteFile(dir / "bbs" / "NWORK" / "DoorBull.MNU", "header\r\nNews\r\n");
  test::WriteFile(dir / "bbs" / "NWORK" / "Bulletin.MNU", "header\r\nNews\r\n");
  test::WriteFile(dir / "bbs" / "NWORK" / "Question.MNU", "header\r\nNew users,0\r\n");
  test::WriteFile(dir / "bbs" / "MWORK" / "MCONF.DAT", EncodeRecord(kConferenceRecord, {.Description = "General"}));
  test::WriteFile(dir / "bbs" / "MWORK" / "FAREA.DAT", EncodeRecord(kFileAreaRecord, {.Description = "Uploads"}));
  std::filesystem::create_directories(dir / "bbs" / "DISPLAY");
}

TEST(Automatic, EverySourceMissingStillEndsOnItsOwn) {
  test::ProgramBench bench({}, {"/r"});
  test::WriteFile(bench.dir / "TALOVEX.CFG", "nowhere\r\nEmpty BBS\r\n10\r\n");
  WriteScreenFiles(bench.dir);
  const RunResult result = RunTalovex(bench.program);
  ASSERT_EQ(result.exit_code, 0) << result.message;
  // Ten error screens, each ended by the wait's own time-out: eight delays.
  EXPECT_EQ(bench.delays, 10 * 8);
  EXPECT_EQ(bench.random.seedings, 2);  // the entry's seed, then automatic mode's
  ASSERT_EQ(bench.random.draws.size(), 10u);
  for (const auto& draw : bench.random.draws) EXPECT_EQ(draw.n, 3);

  const Screen& s = bench.screen();
  EXPECT_EQ(Cells(s, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(s, 1, 3, 19), "RANDOM MENUS DONE! ");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Cells(s, 1, 5 + i, 47).substr(0, BannerBox()[i].size()), BannerBox()[i]);
  EXPECT_TRUE(test::AttrRun(s, 1, 3, 80, 0x07));
  EXPECT_EQ(s.row, 13);  // two empty lines below the box
  EXPECT_EQ(s.column, 0);
}

TEST(Automatic, AllTenKindsInOrderInStylesOneToThree) {
  std::map<int, int> seen;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    test::ProgramBench bench({}, {"/r"}, seed);
    WriteSmallBbs(bench.dir);
    const RunResult result = RunTalovex(bench.program);
    ASSERT_EQ(result.exit_code, 0) << result.message;
    ASSERT_EQ(bench.random.draws.size(), 10u);
    EXPECT_EQ(bench.delays, 0);
    EXPECT_NE(bench.screen().RowText(2).find("RANDOM MENUS DONE!"), std::string::npos);
    for (std::size_t i = 0; i < kDisplayNames.size(); ++i) {
      const auto file = test::FindIgnoringCase(bench.dir / "bbs" / "DISPLAY", kDisplayNames[i]);
      ASSERT_FALSE(file.empty()) << kDisplayNames[i] << " seed " << seed;
      const int style = StyleOfDisplayFile(file);
      // The i-th draw is the i-th kind's style: drawn right before it is built.
      EXPECT_EQ(style, bench.random.draws[i].value + 1) << kDisplayNames[i] << " seed " << seed;
      ++seen[style];
    }
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
  EXPECT_EQ(seen.count(4), 0u);
  EXPECT_EQ(seen.count(0), 0u);
}

TEST(Automatic, TheGeneratorIsUniformOverThree) {
  TimeOfDayRandom random;
  random.Seed(20240601);
  std::array<int, 3> counts{};
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) {
    const int value = random.Draw(3);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 2);
    ++counts[static_cast<std::size_t>(value)];
  }
  // Well inside five standard deviations (about 410) of 10000 each.
  for (const int count : counts) EXPECT_NEAR(count, kDraws / 3, 400);
}

TEST(Automatic, TimeOfDaySeedsDifferFromRunToRun) {
  TimeOfDayRandom first;
  TimeOfDayRandom second;
  first.SeedFromTimeOfDay();
  second.SeedFromTimeOfDay();
  std::string a, b;
  for (int i = 0; i < 20; ++i) {
    a.push_back(static_cast<char>('0' + first.Draw(3)));
    b.push_back(static_cast<char>('0' + second.Draw(3)));
  }
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace talovex
