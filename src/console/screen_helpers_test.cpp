// A screen file shown page after page from what was kept of it must give
// the same bytes, screens, beeps and keys as reading it anew every time.
#include "console/screen_helpers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/stop.hpp"
#include "support/console_bench.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

using Bench = test::ConsoleBench;

void ExpectSameScreen(const Screen& kept, const Screen& anew, const std::string& when) {
  EXPECT_EQ(kept.column, anew.column) << when;
  EXPECT_EQ(kept.row, anew.row) << when;
  EXPECT_EQ(kept.shape, anew.shape) << when;
  EXPECT_EQ(kept.drawn, anew.drawn) << when;
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(kept.RowText(r), anew.RowText(r)) << when << " row " << r;
    EXPECT_EQ(kept.RowAttributes(r), anew.RowAttributes(r)) << when << " row " << r;
  }
}

// What a composer does between two showings of its template: entries that
// differ from page to page, then the capture's end, which leaves the driver
// as it was after the page before. Page 4 saves the cursor elsewhere, which
// the driver keeps, and page 5 leaves the console inside a sequence that the
// template's first bytes then continue.
void PaintPage(Console& console, int page) {
  console.SetColors(static_cast<std::uint8_t>(9 + page), static_cast<std::uint8_t>(page % 8));
  console.MoveCursor(static_cast<std::uint8_t>(3 + page), static_cast<std::uint8_t>(4 + page));
  console.Write("entry " + std::to_string(page) + "\a");
  console.SetCursorShape(page % 2 == 0);
  if (page == 4) console.Write("\x1b[s");
  console.SetColors(kLightGreen, kBlack);
  console.MoveCursor(1, 25);
  console.Write("\x1b[K");
  if (page == 5) console.Write("\x1b[1;");
}

struct TemplateCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class KeptScreenFile : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(KeptScreenFile, ShowsWhatReadingAnewShows) {
  test::TempDir dir;
  test::WriteFile(dir / "MENU1.ANS", GetParam().bytes);
  Bench kept;
  Bench anew;
  ScreenFile screen_file(dir / "MENU1.ANS");
  for (int page = 1; page <= 7; ++page) {
    PaintPage(kept.console, page);
    PaintPage(anew.console, page);
    screen_file.Show(kept.console);
    ShowAnsFile(anew.console, dir / "MENU1.ANS");
    const std::string when = "page " + std::to_string(page);
    ExpectSameScreen(kept.console.screen(), anew.console.screen(), when);
    ASSERT_EQ(test::Visible(kept.display.bytes()), test::Visible(anew.display.bytes())) << when;
    EXPECT_EQ(kept.display.bells(), anew.display.bells()) << when;
  }
  // The driver's answers wait in the keyboard alike.
  while (anew.console.KeyWaiting()) {
    ASSERT_TRUE(kept.console.KeyWaiting());
    EXPECT_EQ(kept.console.ReadKeyRaw(), anew.console.ReadKeyRaw());
  }
  EXPECT_FALSE(kept.console.KeyWaiting());
  // What the next bytes do depends on the driver's state: it is the same.
  kept.console.Write("\x1b[u\x1b[1mz");
  anew.console.Write("\x1b[u\x1b[1mz");
  ExpectSameScreen(kept.console.screen(), anew.console.screen(), "after");
}

std::string Art() {
  std::string art;
  for (int row = 1; row <= 24; ++row)
    art += "\x1b[" + std::to_string(row) + ";1H\x1b[1;3" + std::to_string(row % 8) + ";4" + std::to_string(row % 7) +
           "m" + std::string(80, static_cast<char>(0xB0 + row % 3)) + "\r\n";
  return art;
}

const TemplateCase kTemplates[] = {
    {"ResetAndClearFirst", "\x1b[0m\x1b[2J" + Art()},
    {"ClearFirstKeepsTheColours", "\x1b[2J" + Art()},
    {"PaintsOverThePageBefore", "\x1b[10;10H\x1b[1mover"},
    {"SavedCursorFromThePageBefore", "\x1b[0m\x1b[2J\x1b[uhere" + Art()},
    {"LineWrapOff", "\x1b[0m\x1b[2J\x1b[=7l" + std::string(100, 'w')},
    {"Scrolls", "\x1b[0m\x1b[2J\x1b[25;1H" + std::string(200, 's')},
    {"Beeps", "\x1b[0m\x1b[2J\a\a" + Art()},
    {"AsksWhereTheCursorIs", "\x1b[0m\x1b[2J\x1b[5;7H\x1b[6n"},
    {"EndsInsideASequence", "\x1b[0m\x1b[2Jab\x1b[1;"},
    {"EndsInsideAQuote", "\x1b[0m\x1b[2Jab\x1b[0;\"dir"},
    {"StopsAtCtrlZ", "\x1b[0m\x1b[2J\x1b[3;3Hvisible\x1a\x1b[5;5Hnever"},
    {"Empty", ""},
    {"LongerThanKept", "\x1b[0m\x1b[2J" + std::string(ScreenFile::kKeptLimit, 'L') + "\r\n" + Art()},
};

INSTANTIATE_TEST_SUITE_P(Templates, KeptScreenFile, ::testing::ValuesIn(kTemplates),
                         [](const ::testing::TestParamInfo<TemplateCase>& row) { return std::string(row.param.name); });

TEST(KeptScreenFile, ReadOnceWhenSmall) {
  test::TempDir dir;
  test::WriteFile(dir / "MENU1.ANS", "\x1b[0m\x1b[2Jfirst");
  Bench bench;
  ScreenFile screen_file(dir / "MENU1.ANS");
  screen_file.Show(bench.console);
  std::filesystem::remove(dir / "MENU1.ANS");
  screen_file.Show(bench.console);
  EXPECT_EQ(bench.display.bytes(), "\x1b[0m\x1b[2Jfirst\x1b[0m\x1b[2Jfirst");
}

TEST(KeptScreenFile, MissingFileIsIoErrorStop) {
  test::TempDir dir;
  Bench bench;
  ScreenFile screen_file(dir / "MENU9.ANS");
  EXPECT_THROW(screen_file.Show(bench.console), ProgramStop);
}

}  // namespace
}  // namespace talovex
