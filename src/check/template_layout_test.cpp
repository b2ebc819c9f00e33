#include "check/template_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "art/screen_art.hpp"
#include "check/page_areas.hpp"
#include "dos/dos_path.hpp"
#include "emu/ansi_driver.hpp"
#include "emu/page_geometry.hpp"
#include "menus/composer.hpp"
#include "menus/item_source.hpp"
#include "menus/kind_profile.hpp"
#include "menus/style_layout.hpp"
#include "pages/names.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

class NoReplies : public DriverSink {
  void Reply(std::string_view) override {}
  void Bell() override {}
};

// The demo board in a bench, its BBS home made absolute.
void DemoBoard(test::ProgramBench& bench) {
  test::CopyDemoBoard(bench.dir.path());
  std::string config = test::ReadFile(bench.dir / "TALOVEX.CFG");
  config.replace(0, config.find('\r'), (bench.dir / "bbs").string());
  test::WriteFile(bench.dir / "TALOVEX.CFG", config);
  bench.OpenConfig();
}

EntryFacts FactsOf(const KindProfile& profile, const fs::path& source) {
  ItemSource items;
  EXPECT_TRUE(items.OpenItemSource(profile, source));
  items.SkipSourceHeader();
  EntryFacts facts;
  while (!items.AtSourceEnd()) {
    const MenuItem item = items.ReadItem();
    if (item.Description.empty()) continue;
    ++facts.shown;
    facts.longest = std::max(facts.longest, item.Description.size());
  }
  return facts;
}

// The first page of a display file, on a caller's screen.
Screen FirstPage(const fs::path& file) {
  const std::string bytes = test::ReadFile(file);
  EXPECT_TRUE(bytes.starts_with("@MOREON@\r\n")) << file;
  Screen caller;
  AnsiDriver terminal;
  NoReplies sink;
  terminal.Feed(caller, std::string_view(bytes).substr(10, bytes.find("@MORE@\r\n") - 10), sink);
  return caller;
}

bool Covers(const std::vector<CellRun>& runs, int row, int col) {
  return std::ranges::any_of(runs, [&](const CellRun& r) { return r.row == row && col >= r.first && col <= r.last; });
}

// Every cell a real page of every kind changes on its template lies where
// the areas say the page writes, and the page leaves the caller's cursor
// where they say: the model the layout and the check stand on is the
// composer's own.
TEST(PageAreas, RealPagesWriteOnlyInsideTheirAreas) {
  for (const LayoutStyle style : kAllLayoutStyles) {
    ArtScan art;
    ASSERT_TRUE(ScanScreenFile(test::SourceDir() / "demo" / ("MENU" + std::to_string(style) + ".ANS"), art));
    for (const MenuKind kind : kAllMenuKinds) {
      const KindProfile& profile = ProfileOf(kind);
      SCOPED_TRACE(std::string(profile.AllName) + " in style " + std::to_string(style));
      test::ProgramBench bench({}, {"/r"});
      DemoBoard(bench);
      ComposeMenu(bench.program, kind, style);
      const std::string name(DosBaseName(DisplayNameOf(profile, "10", 10)->path));
      const Screen page = FirstPage(test::FindIgnoringCase(bench.dir / "bbs" / "DISPLAY", name));
      EXPECT_EQ(page.row + 1, PageEndCell().row + kCallerRowShift);
      EXPECT_EQ(page.column + 1, PageEndCell().column);

      const StyleLayout layout = LookupStyleLayout(kind, style);
      const std::vector<CellRun> title = TextRuns(layout.TitleColumn, layout.TitleRow,
                                                  profile.FirstTitle.size() + bench.program.config.BbsName().size());
      const EntryCells entries = EntryCellsOf(
          kind, style, FactsOf(profile, FindExisting(bench.dir / "bbs" / FromDosPath(profile.SourcePath))));
      EXPECT_EQ(page.At(layout.TitleColumn - 1, layout.TitleRow).ch, profile.FirstTitle[0]);
      for (int row = 1; row <= kCapturedRows; ++row)
        for (int col = 1; col <= kColumns; ++col) {
          const Cell& written = page.At(col - 1, row - 1 + kCallerRowShift);
          const Cell& under = art.screen.At(col - 1, row - 1);
          // A capture keeps no blink bit.
          if (written.ch == under.ch && written.attr == (under.attr & ~kBlinkBit)) continue;
          EXPECT_TRUE(Covers(title, row, col) || Covers(entries.written, row, col))
              << "row " << row << ", column " << col;
        }
    }
  }
}

// The layout draws the title and the BBS name exactly as a page of the kind
// with the longest title writes them, and the brackets where a page's first
// entry has its own; its second page is the template alone.
TEST(TemplateLayout, DrawsWhatARealPageWrites) {
  for (const LayoutStyle style : kAllLayoutStyles) {
    SCOPED_TRACE("style " + std::to_string(style));
    test::ProgramBench bench({}, {"/r"});
    DemoBoard(bench);
    ComposeMenu(bench.program, MenuKind::ConferenceList, style);
    const Screen page = FirstPage(test::FindIgnoringCase(bench.dir / "bbs" / "DISPLAY", "MSG10.ANS"));
    TemplateLayout layout;
    const fs::path file = bench.dir / ("MENU" + std::to_string(style) + ".ANS");
    ASSERT_TRUE(LoadTemplateLayout(file, style, layout));
    const StyleLayout table = LookupStyleLayout(MenuKind::ConferenceList, style);
    const std::size_t length =
        ProfileOf(MenuKind::ConferenceList).FirstTitle.size() + bench.program.config.BbsName().size();
    for (const CellRun& run : TextRuns(table.TitleColumn, table.TitleRow, length))
      for (int col = run.first; col <= run.last; ++col)
        EXPECT_EQ(layout.areas.At(col - 1, run.row - 1), page.At(col - 1, run.row - 1 + kCallerRowShift))
            << "title, column " << col;
    const Cell bracket = page.At(table.LeftColumn - 1, table.FirstRow - 1 + kCallerRowShift);
    EXPECT_EQ(bracket.ch, '[');
    EXPECT_EQ(layout.areas.At(table.LeftColumn - 1, table.FirstRow - 1), bracket);
    EXPECT_EQ(layout.areas.At(PageEndCell().column - 1, PageEndCell().row - 1).ch, '_');

    const PaintedFile pages = TemplateLayoutPages(layout);
    ASSERT_EQ(pages.screens.size(), 3u);
    EXPECT_EQ(pages.screens[1].cells, layout.art.cells);
    EXPECT_EQ(pages.screens[2].RowText(1).substr(0, 9), "MENU" + std::to_string(style) + ".ANS");
  }
}

TEST(TemplateLayout, OnlyMenuOneToFourAreTemplates) {
  EXPECT_EQ(TemplateStyle("x/menu3.ans"), 3);
  EXPECT_EQ(TemplateStyle("MENU4.ANS"), 4);
  EXPECT_FALSE(TemplateStyle("MENU5.ANS"));
  EXPECT_FALSE(TemplateStyle("MENUS.ANS"));
  EXPECT_FALSE(TemplateStyle("MENU1.ANS.bak"));
}

}  // namespace
}  // namespace talovex
