// The demo board: its art and records are what their generators make, the
// screen files are safe to show, the templates leave room for the pages,
// and /r builds every display file of the board.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "console/screen_helpers.hpp"
#include "dos/dos_text.hpp"
#include "emu/ansi_driver.hpp"
#include "emu/rect.hpp"
#include "menus/composer.hpp"
#include "menus/style_layout.hpp"
#include "screens/style_chooser.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"
#include "tools/art_canvas.hpp"

namespace talovex {
namespace {

using test::AttrRun;
using test::Cells;

const std::filesystem::path kDemo = test::SourceDir() / "demo";
using test::kScreenFiles;

TEST(DemoBoard, ArtIsWhatItsGeneratorMakes) {
  test::TempDir out;
  const auto run = test::RunBinary({TALOVEX_MAKE_ART, out.path().string()}, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* name : kScreenFiles)
    EXPECT_TRUE(test::ReadFile(out / name) == test::ReadFile(kDemo / name))
        << name << " differs from what talovex_make_art writes: rebuild the art";
}

TEST(DemoBoard, RecordsAreWhatTheirListsMake) {
  test::TempDir out;
  const auto mwork = kDemo / "bbs" / "MWORK";
  for (const auto& [kind, list, file] : {std::tuple{"conferences", "conferences.txt", "MCONF.DAT"},
                                         std::tuple{"file-areas", "file_areas.txt", "FAREA.DAT"}}) {
    const auto run = test::RunBinary({TALOVEX_MAKE_RECORDS, kind, (mwork / list).string(), (out / file).string()}, {});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(test::ReadFile(out / file) == test::ReadFile(mwork / file))
        << file << " differs from what talovex_make_records writes from " << list;
  }
}

TEST(DemoBoard, RecordLayout) {
  const std::string conferences = test::ReadFile(kDemo / "bbs" / "MWORK" / "MCONF.DAT");
  ASSERT_EQ(conferences.size() % 256, 0u);
  EXPECT_EQ(conferences.substr(20, 11), std::string("Main Board\0", 11));
  const std::string sysop_lounge = conferences.substr(12 * 256, 256);
  EXPECT_EQ(sysop_lounge.substr(0, 2), std::string("\x64\x00", 2));  // level 100
  EXPECT_EQ(sysop_lounge.substr(20, 13), std::string("Sysop Lounge\0", 13));

  const std::string areas = test::ReadFile(kDemo / "bbs" / "MWORK" / "FAREA.DAT");
  ASSERT_EQ(areas.size() % 512, 0u);
  EXPECT_EQ(areas.substr(6, 12), std::string("New Uploads\0", 12));
  EXPECT_EQ(areas.substr(371, 2), std::string("\x01\x00", 2));  // marked
  EXPECT_EQ(areas.substr(512 + 371, 2), std::string("\x00\x00", 2));
}

TEST(DemoBoard, RecordToolRefusesBadLines) {
  test::TempDir dir;
  for (const auto& [list, complaint] :
       {std::pair{"10,A name far too long for the forty bytes it has\n", "longer than 40"},
        std::pair{"ten,Main Board\n", "not a number"}, std::pair{"99999,Main Board\n", "not a number"},
        std::pair{"Main Board\n", "missing"}}) {
    test::WriteFile(dir / "list.txt", list);
    const auto run = test::RunBinary(
        {TALOVEX_MAKE_RECORDS, "conferences", (dir / "list.txt").string(), (dir / "OUT.DAT").string()}, {});
    EXPECT_EQ(run.exit_code, 1) << list;
    EXPECT_NE(run.err.find(complaint), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 1"), std::string::npos) << run.err;
  }
}

// A screen file's text: what stands before the Ctrl-Z that ends it for the
// program (the SAUCE record follows it).
std::string TextOf(const std::filesystem::path& file) {
  const std::string bytes = test::ReadFile(file);
  return bytes.substr(0, bytes.find('\x1a'));
}

// Every source and the configuration are DOS text: CR LF after every line;
// so is the text of every screen file.
TEST(DemoBoard, TextFilesHaveDosLineEnds) {
  std::vector<std::filesystem::path> files = {kDemo / "TALOVEX.CFG"};
  for (const auto& entry : std::filesystem::directory_iterator(kDemo / "bbs" / "NWORK")) files.push_back(entry.path());
  for (const char* name : kScreenFiles) files.push_back(kDemo / name);
  for (const auto& file : files) {
    const std::string bytes = TextOf(file);
    ASSERT_GE(bytes.size(), 2u) << file;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool lone_lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
      const bool lone_cr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
      ASSERT_FALSE(lone_lf || lone_cr) << file << " byte " << i;
    }
  }
}

// Reads a screen file the way the program shows it and checks that it is
// only cursor placing, colours, clearing and glyphs, that no line is longer
// than a DOS line, and that nothing lands on the bottom right cell, where a
// glyph would scroll the screen. It must show the same in any ANSI viewer:
// no byte below the blank but ESC and the line ends, and no glyph that
// follows a line end without a cursor placement between them (a viewer
// moves to the next row at a line end; the program does not).
void ExpectSafeScreenFile(const std::filesystem::path& file) {
  const std::string bytes = TextOf(file);
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') continue;
    EXPECT_LE(i - line_start, kLineLimit) << file << " line at byte " << line_start;
    line_start = i + 2;
  }
  DosTextFile text;
  ASSERT_TRUE(text.Open(file));
  std::string shown;
  while (!text.AtEnd()) shown += text.ReadLine(DosTextFile::kWholeLine) + "\n";
  EXPECT_EQ(shown.find('\x1a'), std::string::npos) << file;

  int col = 1;
  int row = 1;
  bool placed = false;  // true from a cursor placement to the next line end
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto b = static_cast<unsigned char>(shown[i]);
    if (b == '\n') {
      placed = false;
      continue;
    }
    if (b == 0x1B) {
      ASSERT_LT(i + 1, shown.size());
      ASSERT_EQ(shown[i + 1], '[') << file << " at " << i;
      std::size_t j = i + 2;
      std::vector<int> params{0};
      while (j < shown.size() && (std::isdigit(static_cast<unsigned char>(shown[j])) || shown[j] == ';')) {
        if (shown[j] == ';') {
          params.push_back(0);
        } else {
          params.back() = params.back() * 10 + (shown[j] - '0');
        }
        ++j;
      }
      ASSERT_LT(j, shown.size()) << file;
      const char final_byte = shown[j];
      ASSERT_TRUE(final_byte == 'H' || final_byte == 'm' || final_byte == 'J') << file << " sequence at " << i;
      if (final_byte == 'H') {
        ASSERT_EQ(params.size(), 2u) << file;
        row = params[0];
        col = params[1];
        ASSERT_TRUE(row >= 1 && row <= kRows && col >= 1 && col <= kColumns) << file;
        placed = true;
      } else if (final_byte == 'J') {
        row = col = 1;
      }
      i = j;
      continue;
    }
    ASSERT_GE(b, 0x20) << file << " control byte " << int{b} << " at row " << row << ", column " << col;
    ASSERT_NE(b, 0x7F) << file << " DEL at row " << row << ", column " << col;
    ASSERT_TRUE(placed) << file << ": a line end inside row " << row << " before column " << col;
    ASSERT_FALSE(row == kRows && col == kColumns) << file << ": a glyph on the bottom right cell scrolls the screen";
    if (++col > kColumns) {
      col = 1;
      ++row;
    }
  }
}

TEST(DemoArt, ScreenFilesAreSafeToShow) {
  for (const char* name : kScreenFiles) ExpectSafeScreenFile(kDemo / name);
}

// The screen after showing one of the demo's screen files over a screen
// that has "Menu : Main Menu" on row 25, as the list screen leaves it.
struct Shown {
  explicit Shown(const std::filesystem::path& file) {
    bench.console.Write("\x1b[25;1HMenu : Main Menu");
    ShowAnsFile(bench.console, file);
  }
  explicit Shown(const char* name) : Shown(kDemo / name) {}
  const Screen& screen() const { return bench.screen(); }
  test::ProgramBench bench;
};

void ExpectBlankRun(const Screen& s, int col, int row, int n, std::uint8_t background, const char* what) {
  EXPECT_EQ(Cells(s, col, row, n), std::string(static_cast<std::size_t>(n), ' ')) << what << " row " << row;
  for (int c = col; c < col + n; ++c)
    ASSERT_EQ((s.At(c - 1, row - 1).attr >> 4) & 7, background) << what << " column " << c << " row " << row;
}

TEST(DemoArt, TemplatesLeaveRoomForTitleItemsAndStatus) {
  for (const LayoutStyle style : kAllLayoutStyles) {
    const std::string name = "MENU" + std::to_string(style) + ".ANS";
    SCOPED_TRACE(name);
    Shown shown(name.c_str());
    const Screen& s = shown.screen();
    const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
    // The longest title and a long BBS name, and a column of gutter on each
    // side of it, between the text and any frame.
    ExpectBlankRun(s, layout.TitleColumn - 1, layout.TitleRow, 1 + 23 + 32 + 1, layout.TitleBg, "title");
    for (const MenuKind kind : {MenuKind::Main, MenuKind::FileAreaList}) {
      const StyleLayout items = LookupStyleLayout(kind, style);
      // The right column as wide as the left one, and the gutter beside it
      // where the screen has room for one.
      const int width = items.RightColumn - items.LeftColumn;
      const int right_end = std::min(kColumns, items.RightColumn + width);
      for (int row = items.FirstRow; row < items.RowLimit; ++row) {
        ExpectBlankRun(s, items.LeftColumn - 1, row, 1 + width, items.TextBg, "left items");
        ExpectBlankRun(s, items.RightColumn, row, right_end - items.RightColumn + 1, items.TextBg, "right items");
      }
    }
    ExpectBlankRun(s, 1, 24, 80, 0, "status line");
    EXPECT_EQ(Cells(s, 1, 25, 16), std::string(16, ' ')) << "a template clears the whole screen";
    int drawn = 0;
    for (int row = 1; row <= 21; ++row)
      for (int col = 1; col <= 80; ++col) drawn += s.At(col - 1, row - 1) != Cell{' ', 0x07};
    EXPECT_GT(drawn, 400) << "a page's rows are the art's";
  }
}

// Each screen file ends with a Ctrl-Z and the SAUCE record that ANSI
// editors and archives read. The program stops reading at the Ctrl-Z, so the
// record changes nothing it shows.
TEST(DemoArt, ScreenFilesCarryASauceRecordWhereTheProgramNeverReads) {
  auto number = [](const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
  };
  for (const char* name : kScreenFiles) {
    SCOPED_TRACE(name);
    const std::string bytes = test::ReadFile(kDemo / name);
    const std::size_t text_end = bytes.find('\x1a');
    ASSERT_NE(text_end, std::string::npos);
    ASSERT_EQ(bytes.size(), text_end + 1 + 128) << "the record follows the Ctrl-Z, with no comment block";
    const std::string sauce = bytes.substr(text_end + 1);
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_NE(sauce.substr(7, 35), std::string(35, ' ')) << "a title";
    EXPECT_EQ(sauce.substr(42, 20), "TaloVex" + std::string(13, ' '));
    EXPECT_EQ(sauce.substr(82, 8).find_first_not_of("0123456789"), std::string::npos) << "a date CCYYMMDD";
    EXPECT_EQ(number(sauce, 90, 4), text_end) << "the size of the text";
    EXPECT_EQ(number(sauce, 94, 1), 1u) << "characters";
    EXPECT_EQ(number(sauce, 95, 1), 1u) << "ANSI";
    EXPECT_EQ(number(sauce, 96, 2), 80u) << "columns";
    EXPECT_EQ(number(sauce, 98, 2), std::string_view(name) == "MENUS.ANS" ? 24u : 25u) << "rows";
    EXPECT_EQ(number(sauce, 104, 1), 0u) << "comment lines";
    EXPECT_EQ(number(sauce, 105, 1), 0x02u) << "8 pixels wide, blink as blink, no aspect ratio asked for";
    EXPECT_EQ(sauce.substr(106), std::string("IBM VGA") + std::string(15, '\0'));

    test::TempDir dir;
    test::WriteFile(dir / "TEXT.ANS", bytes.substr(0, text_end));
    Shown with_record(kDemo / name);
    Shown text_alone(dir / "TEXT.ANS");
    EXPECT_TRUE(with_record.screen().cells == text_alone.screen().cells);
    EXPECT_EQ(with_record.screen().column, text_alone.screen().column);
    EXPECT_EQ(with_record.screen().row, text_alone.screen().row);
  }
}

// The art writer refuses a glyph that a terminal takes as a control, and a
// row too long for one line goes on in a line that places the cursor anew.
TEST(ArtWriter, RefusesControlGlyphsAndPlacesEveryLine) {
  for (const std::uint8_t glyph : {0x01, 0x07, 0x0D, 0x10, 0x1A, 0x1B, 0x1F, 0x7F}) {
    art::Canvas canvas;
    canvas.Put(7, 3, glyph, Attribute(kWhite, kBlue));
    EXPECT_THROW(art::EncodeScreenFile(canvas), std::invalid_argument) << int{glyph};
  }
  art::Canvas canvas;
  for (int col = 1; col <= kColumns; ++col)
    canvas.Put(col, 5, static_cast<std::uint8_t>(0x80 + col), Attribute(col % 16, col % 8));
  test::TempDir dir;
  test::WriteFile(dir / "ROW.ANS", art::EncodeScreenFile(canvas, {.title = "one long row"}));
  ExpectSafeScreenFile(dir / "ROW.ANS");
  EXPECT_TRUE(Shown(dir / "ROW.ANS").screen().cells == canvas.screen().cells);
}

class NoReplies : public DriverSink {
  void Reply(std::string_view) override {}
  void Bell() override {}
};

// Every row of a page lands one row lower on the caller's screen, behind the
// line end of its cursor placement, and the page leaves the cursor at the
// start of the caller's row 21: the BBS's prompt goes on the template's row
// 20, which holds no art for it to cut through.
TEST(DemoArt, TemplatesLeaveThePromptRowPlain) {
  for (const LayoutStyle style : kAllLayoutStyles) {
    const std::string name = "MENU" + std::to_string(style) + ".ANS";
    SCOPED_TRACE(name);
    const Shown shown(name.c_str());
    ExpectBlankRun(shown.screen(), 1, 20, 80, 0, "the template's prompt row");

    test::ProgramBench bench({}, {"/r"});
    test::CopyDemoBoard(bench.dir.path());
    std::string config = test::ReadFile(bench.dir / "TALOVEX.CFG");
    config.replace(0, config.find('\r'), (bench.dir / "bbs").string());
    test::WriteFile(bench.dir / "TALOVEX.CFG", config);
    bench.OpenConfig();
    ComposeMenu(bench.program, MenuKind::Main, style);
    const std::string file = test::ReadFile(test::FindIgnoringCase(bench.dir / "bbs" / "DISPLAY", "MAIN10.ANS"));
    ASSERT_TRUE(file.starts_with("@MOREON@\r\n"));
    // The first page, on a caller's screen.
    Screen caller;
    AnsiDriver terminal;
    NoReplies sink;
    terminal.Feed(caller, std::string_view(file).substr(10, file.find("@MORE@\r\n") - 10), sink);
    EXPECT_EQ(caller.row, 20);
    EXPECT_EQ(caller.column, 0);
    ExpectBlankRun(caller, 1, 21, 80, 0, "the caller's prompt row");
    for (int col = 0; col < kColumns; ++col)
      ASSERT_EQ(caller.At(col, 1), shown.screen().At(col, 0)) << "the template's row 1 on the caller's row 2";
  }
}

// The gallery names the style and the template each file was drawn on,
// the template by its own picture's name.
TEST(DemoArt, TheGalleryNamesEachFilesStyleAndTemplate) {
  static constexpr const char* kNames[] = {"Neon", "Inferno", "Steel", "Ocean"};
  for (LayoutStyle style = 1; style <= 4; ++style) {
    SCOPED_TRACE(style);
    test::ProgramBench bench({}, {"/r"});
    test::CopyDemoBoard(bench.dir.path());
    bench.OpenConfig();
    ComposeMenu(bench.program, MenuKind::Main, style);
    const test::ProcessResult made =
        test::RunBinary({TALOVEX_PREVIEW_BINARY, "--html", (bench.dir / "g.html").string()}, {.cwd = bench.dir.path()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::string front = test::ReadFile(bench.dir / "g.html");
    const std::string named = "MAIN10.ANS</a></h3>\n<p class=\"facts\">level 10 &middot; style " +
                              std::to_string(style) + " on MENU" + std::to_string(style) +
                              ".ANS (TaloVex menu template " + std::to_string(style) + ": " + kNames[style - 1] + ")";
    EXPECT_NE(front.find(named), std::string::npos) << front.substr(front.find("MAIN10.ANS</a>"), 200);
  }
}

TEST(DemoArt, TheFourStylesLookDifferent) {
  std::vector<Screen> pages;
  for (const char* name : {"MENU1.ANS", "MENU2.ANS", "MENU3.ANS", "MENU4.ANS"}) pages.push_back(Shown(name).screen());
  for (std::size_t a = 0; a < pages.size(); ++a)
    for (std::size_t b = a + 1; b < pages.size(); ++b) {
      int differ = 0;
      for (int i = 0; i < kColumns * 21; ++i)
        differ += pages[a].cells[static_cast<std::size_t>(i)] != pages[b].cells[static_cast<std::size_t>(i)];
      EXPECT_GT(differ, 600) << "styles " << a + 1 << " and " << b + 1;
    }
}

TEST(DemoArt, TitleScreenLeavesRowTwentyFourForThePrompt) {
  Shown shown("TALOVEX.ANS");
  ExpectBlankRun(shown.screen(), 1, 24, 80, 0, "prompt row");
}

constexpr Rect kFramePlaces[4] = {{9, 2, 40, 12}, {42, 2, 72, 12}, {9, 13, 40, 23}, {42, 13, 72, 23}};

TEST(DemoArt, StylePictureHasShadeUnderEveryFrameAndKeepsRowTwentyFive) {
  Shown shown("MENUS.ANS");
  const Screen& s = shown.screen();
  for (const auto& place : kFramePlaces) {
    const auto [left, top, right, bottom] = place;
    for (int col = left; col <= right; ++col)
      for (const int row : {top, bottom}) {
        EXPECT_EQ(s.At(col - 1, row - 1), (Cell{0xB0, 0x67})) << col << "," << row;
      }
    for (int row = top; row <= bottom; ++row)
      for (const int col : {left, right}) {
        EXPECT_EQ(s.At(col - 1, row - 1), (Cell{0xB0, 0x67})) << col << "," << row;
      }
  }
  EXPECT_EQ(Cells(s, 1, 25, 16), "Menu : Main Menu");
}

TEST(DemoArt, MovingTheFrameLeavesThePictureIntact) {
  // Round all four places and back to the first.
  test::ProgramBench bench(test::kRight + test::kDown + test::kLeft + test::kUp + "\r");
  std::filesystem::copy_file(kDemo / "MENUS.ANS", bench.dir / "MENUS.ANS");
  EXPECT_EQ(ChooseStyle(bench.program), 1);
  EXPECT_TRUE(bench.screen().cells == bench.shot(0).cells);
}

TEST(DemoBoard, AutomaticRunBuildsEveryDisplayFile) {
  test::TempDir copy;
  test::CopyDemoBoard(copy.path());
  const auto display = copy / "bbs" / "DISPLAY";
  const auto run = test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = copy.path(), .timeout_seconds = 120});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("RANDOM MENUS DONE!"), std::string::npos);

  // Levels 10, 20, 100 and an empty line: level 0, the ALL files, where the
  // questionnaires end.
  const std::vector<std::string> expected = {
      "MAIN10.ANS",  "MAIN20.ANS",  "MAINALL.ANS",  "MAIN100.ANS",  "Door10.ANS",  "Door20.ANS",
      "DoorALL.ANS", "Door100.ANS", "DoorBull.ANS", "SYSOPALL.ANS", "FILE10.ANS",  "FILE20.ANS",
      "FILEALL.ANS", "FILE100.ANS", "Bulletin.ANS", "MESS10.ANS",   "MESS20.ANS",  "MESSALL.ANS",
      "MESS100.ANS", "Quest10.ANS", "Quest20.ANS",  "Quest100.ANS", "MSG10.ANS",   "MSG20.ANS",
      "MSGALL.ANS",  "MSG100.ANS",  "DIRS10.ANS",   "DIRS20.ANS",   "DIRSALL.ANS", "DIRS100.ANS",
  };
  for (const std::string& name : expected) {
    const auto file = test::FindIgnoringCase(display, name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_EQ(test::ReadFile(file).substr(0, 10), "@MOREON@\r\n") << name;
  }
  EXPECT_TRUE(test::FindIgnoringCase(display, "QuestAll.ANS").empty());
  // Thirty doors for level 100 need a second page in every style.
  EXPECT_NE(test::ReadFile(test::FindIgnoringCase(display, "Door100.ANS")).find("@MORE@\r\n"), std::string::npos);
}

}  // namespace
}  // namespace talovex
