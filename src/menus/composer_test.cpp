#include "menus/composer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <vector>

#include "base/stop.hpp"
#include "emu/colour.hpp"
#include "menus/records.hpp"
#include "support/memory_host.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// A page of a display file read back into the screen rows 1 to 21 it was
// captured from; anything but the page's exact form fails the test.
Screen Decode(std::string_view page) {
  Screen screen;
  const auto take = [&page](std::string_view expected) {
    if (!page.starts_with(expected)) {
      ADD_FAILURE() << "expected " << test::Visible(expected) << " at " << test::Visible(page.substr(0, 20));
      return false;
    }
    page.remove_prefix(expected.size());
    return true;
  };
  if (!take("\x1b[0m\x1b[2J")) return screen;
  std::uint8_t attr = 0;
  for (int row = 1; row <= 21; ++row) {
    if (!take("\x1b[" + std::to_string(row) + ";1H\r\n")) return screen;
    for (int column = 0; column < kColumns; ++column) {
      // ESC [ {0|1} ; 3 fg ; 4 bg m
      if (page.size() > 10 && page.starts_with("\x1b[") && page[3] == ';' && page[4] == '3' && page[6] == ';' &&
          page[7] == '4' && page[9] == 'm') {
        const std::uint8_t fg = PcColour(static_cast<std::uint8_t>(page[5] - '0'));
        attr = Attribute(page[2] == '1' ? fg | kBrightBit : fg, PcColour(static_cast<std::uint8_t>(page[8] - '0')));
        page.remove_prefix(10);
      } else if (column == 0) {
        ADD_FAILURE() << "row " << row << " opens without its colours";
      }
      if (page.empty()) return screen;
      screen.Put(column, row - 1, Cell{static_cast<std::uint8_t>(page.front()), attr});
      page.remove_prefix(1);
    }
  }
  take("\x1b[21;1H\x1b[0m");
  EXPECT_TRUE(page.empty()) << test::Visible(page);
  return screen;
}

// Text at 1-based (column, row).
std::string TextAt(const Screen& s, int column, int row, std::size_t length) {
  return s.RowText(row - 1).substr(static_cast<std::size_t>(column - 1), length);
}
std::uint8_t AttrAt(const Screen& s, int column, int row) { return s.At(column - 1, row - 1).attr; }
// A row (1-based) without its trailing blanks.
std::string Trimmed(const Screen& s, int row) {
  std::string text = s.RowText(row - 1);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
// The composer's status line on row 24.
std::string StatusLine(const Screen& s) {
  std::string text = Trimmed(s, 24);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string Keyed(int index, int level = 0) {
  return std::string(1, static_cast<char>('A' + index % 26)) + ",Item " + std::to_string(index + 1) + "," +
         std::to_string(level);
}

std::vector<std::string> KeyedLines(int count, int level = 0) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(Keyed(i, level));
  return lines;
}

std::string ConferenceRecord(std::string_view name, std::int16_t level) {
  return EncodeRecord(kConferenceRecord, {.Description = std::string(name), .RequiredLevel = level});
}

std::string FileAreaRecord(std::string_view name, std::int16_t level, std::int16_t mark) {
  return EncodeRecord(kFileAreaRecord, {.Description = std::string(name), .RequiredLevel = level, .AreaMark = mark});
}

// A BBS in a temporary directory, and a whole program over in-memory hosts.
class Bbs {
 public:
  explicit Bbs(bool automatic = true, std::string_view keys = {})
      : keys_(keys),
        program(console, random_, automatic ? std::vector<std::string>{"/r"} : std::vector<std::string>{},
                dir_ / "home") {
    for (const int style : kAllLayoutStyles)
      test::WriteFile(Home("MENU" + std::to_string(style) + ".ANS"),
                      "\x1b[0m\x1b[2J\x1b[1;1HMENU" + std::to_string(style));
    fs::create_directories(Root("DISPLAY"));
  }

  fs::path Home(std::string_view name) const { return dir_ / "home" / name; }
  const fs::path& Dir() const { return dir_.path(); }
  fs::path Root(std::string_view name = {}) const { return dir_ / "bbs" / name; }

  void Config(const std::vector<std::string>& levels, std::string_view root = {}) {
    std::string text = (root.empty() ? Root().string() : std::string(root)) + "\r\nTest BBS\r\n";
    for (const std::string& level : levels) text += level + "\r\n";
    test::WriteFile(Home("TALOVEX.CFG"), text);
  }
  // A menu source file: the header line, then one entry a line.
  void Source(std::string_view name, const std::vector<std::string>& entries) {
    std::string text = "header line\r\n";
    for (const std::string& entry : entries) text += entry + "\r\n";
    test::WriteFile(Root("NWORK") / name, text);
  }
  void Data(std::string_view name, std::string_view bytes) { test::WriteFile(Root("MWORK") / name, bytes); }

  void Compose(MenuKind kind, LayoutStyle style = 1) {
    if (!program.config.is_open()) {
      ASSERT_TRUE(program.config.Open(Home("TALOVEX.CFG")));
    }
    ComposeMenu(program, kind, style);
  }
  // The stop a run ends in.
  ProgramStop ComposeStops(MenuKind kind, LayoutStyle style = 1) {
    try {
      Compose(kind, style);
    } catch (const ProgramStop& stop) {
      return stop;
    }
    ADD_FAILURE() << "the run did not stop";
    return ProgramStop(0, {});
  }

  bool Exists(std::string_view display_name) const { return fs::exists(Root("DISPLAY") / display_name); }
  std::string File(std::string_view display_name) const { return test::ReadFile(Root("DISPLAY") / display_name); }
  // The pages of a display file, each as the screen it was captured from.
  std::vector<Screen> Pages(std::string_view display_name) const {
    const std::string file = File(display_name);
    std::vector<Screen> pages;
    EXPECT_TRUE(file.starts_with("@MOREON@\r\n")) << display_name;
    std::size_t at = 10;
    for (;;) {
      const std::size_t next = file.find("@MORE@\r\n", at);
      const std::string page = file.substr(at, next == std::string::npos ? std::string::npos : next - at);
      pages.push_back(Decode(page));
      if (next == std::string::npos) return pages;
      at = next + 8;
    }
  }
  // Every file under DISPLAY with its bytes.
  std::map<std::string, std::string> DisplayDirectory() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Root("DISPLAY")))
      if (entry.is_regular_file())
        files[entry.path().lexically_relative(Root()).string()] = test::ReadFile(entry.path());
    return files;
  }

 private:
  test::TempDir dir_;

 public:
  MemoryDisplay display;
  int delays = 0;

 private:
  ScriptedKeys keys_;
  TimeOfDayRandom random_;

 public:
  Console console{display, keys_, [this] { ++delays; }};
  Program program;
};

// ---- Paging ----

// (entries in the source, level of the first `skipped` of them, pages, items on page 1)
struct PagingCase {
  const char* name;
  int entries;
  int skipped_first;  // entries 1..n above the level
  int skipped_last;   // entries n..end above the level (0: none)
  std::size_t pages;
  int first_item;  // the entry drawn first on page 1
  int items_on_first_page;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class Paging : public ::testing::TestWithParam<PagingCase> {};

int CountItems(const Screen& page) {
  int items = 0;
  for (int row = 6; row <= 18; ++row)
    for (int column : {4, 40})
      if (TextAt(page, column, row, 1) == "[") ++items;
  return items;
}

TEST_P(Paging, StyleOneHoldsTwentySixEntriesReadAPage) {
  const PagingCase& c = GetParam();
  Bbs bbs;
  bbs.Config({"10"});
  std::vector<std::string> lines;
  for (int i = 0; i < c.entries; ++i) {
    const bool skipped = i < c.skipped_first || (c.skipped_last > 0 && i + 1 >= c.skipped_last);
    lines.push_back(Keyed(i, skipped ? 50 : 0));
  }
  bbs.Source("MAIN.MNU", lines);
  bbs.Compose(MenuKind::Main);
  const std::vector<Screen> pages = bbs.Pages("MAIN10.ANS");
  ASSERT_EQ(pages.size(), c.pages);
  EXPECT_EQ(CountItems(pages[0]), c.items_on_first_page);
  const std::string first = "Item " + std::to_string(c.first_item) + " ";
  EXPECT_EQ(TextAt(pages[0], 8, 6, first.size()), first);
  if (c.pages == 2) {
    EXPECT_EQ(CountItems(pages[1]), 1);
    EXPECT_EQ(TextAt(pages[1], 4, 6, 11), "[A] Item 27");
  }
  const int skipped = c.skipped_first + (c.skipped_last > 0 ? c.entries - c.skipped_last + 1 : 0);
  EXPECT_EQ(bbs.display.bells(), skipped);
}

const PagingCase kPagingCases[] = {
    {.name = "TwentySixFitOnOnePage",
     .entries = 26,
     .skipped_first = 0,
     .skipped_last = 0,
     .pages = 1,
     .first_item = 1,
     .items_on_first_page = 26},
    {.name = "TwentySeventhOpensPageTwo",
     .entries = 27,
     .skipped_first = 0,
     .skipped_last = 0,
     .pages = 2,
     .first_item = 1,
     .items_on_first_page = 26},
    {.name = "SkippedEntriesUseUpThePage",
     .entries = 27,
     .skipped_first = 10,
     .skipped_last = 0,
     .pages = 2,
     .first_item = 11,
     .items_on_first_page = 16},
    {.name = "SkippedEntriesNeverStartAPage",
     .entries = 40,
     .skipped_first = 0,
     .skipped_last = 27,
     .pages = 1,
     .first_item = 1,
     .items_on_first_page = 26},
};

INSTANTIATE_TEST_SUITE_P(Composer, Paging, ::testing::ValuesIn(kPagingCases),
                         [](const ::testing::TestParamInfo<PagingCase>& row) { return std::string(row.param.name); });

TEST(Composer, TwoColumnFlowAndTheFileStructure) {
  Bbs bbs;
  bbs.Config({"10"});
  bbs.Source("MAIN.MNU", KeyedLines(27));
  bbs.Compose(MenuKind::Main);
  const std::vector<Screen> pages = bbs.Pages("MAIN10.ANS");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(TextAt(pages[0], 4, 6, 10), "[A] Item 1");
  EXPECT_EQ(TextAt(pages[0], 40, 6, 10), "[B] Item 2");
  EXPECT_EQ(TextAt(pages[0], 4, 7, 10), "[C] Item 3");
  EXPECT_EQ(TextAt(pages[0], 40, 18, 11), "[Z] Item 26");
  const std::string file = bbs.File("MAIN10.ANS");
  EXPECT_EQ(file.find("@MOREON@\r\n"), 0u);
  EXPECT_EQ(file.find("@MOREON@", 1), std::string::npos);
  // The marker continues the last line of the page before it.
  EXPECT_NE(file.find("\x1b[21;1H\x1b[0m@MORE@\r\n\x1b[0m\x1b[2J"), std::string::npos);
  EXPECT_TRUE(file.ends_with("\x1b[21;1H\x1b[0m"));
}

TEST(Composer, AnEmptyDescriptionOverThePageStillBreaksIt) {
  Bbs bbs;
  bbs.Config({"10"});
  std::vector<std::string> lines = KeyedLines(26);
  lines.push_back("Q");  // passes the level, draws nothing
  bbs.Source("MAIN.MNU", lines);
  bbs.Compose(MenuKind::Main);
  const std::vector<Screen> pages = bbs.Pages("MAIN10.ANS");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(CountItems(pages[1]), 0);
  EXPECT_EQ(TextAt(pages[1], 1, 1, 5), "MENU1");
  EXPECT_EQ(TextAt(pages[1], 11, 3, 20), "MAIN MENU : Test BBS");
}

TEST(Composer, NumbersRunOnAcrossPagesAndStartAgainEachLevel) {
  Bbs bbs;
  bbs.Config({"10", "20"});
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) {
    if (i == 2) {
      lines.push_back("1,Hidden,HIDDEN.BAT,15");  // level 20 only
    } else if (i == 3) {
      lines.push_back("1,,EMPTY.BAT,0");  // empty description
    } else {
      lines.push_back("1,Door " + std::to_string(i) + ",DOOR.BAT,0");
    }
  }
  bbs.Source("Doors.MNU", lines);
  bbs.Compose(MenuKind::Doors);
  const std::vector<Screen> ten = bbs.Pages("Door10.ANS");
  ASSERT_EQ(ten.size(), 2u);
  EXPECT_EQ(TextAt(ten[0], 4, 6, 13), "[1]   Door 1 ");
  EXPECT_EQ(TextAt(ten[0], 40, 6, 12), "[2]   Door 4");
  EXPECT_EQ(TextAt(ten[0], 4, 17, 14), "[23]  Door 25 ");
  EXPECT_EQ(TextAt(ten[1], 4, 6, 13), "[25]  Door 27");
  EXPECT_EQ(TextAt(ten[1], 4, 7, 13), "[27]  Door 29");
  const std::vector<Screen> twenty = bbs.Pages("Door20.ANS");
  ASSERT_EQ(twenty.size(), 2u);
  EXPECT_EQ(TextAt(twenty[0], 40, 6, 12), "[2]   Hidden");
  EXPECT_EQ(TextAt(twenty[1], 4, 6, 13), "[26]  Door 27");
}

// ---- Display names ----

TEST(Composer, PerLevelNamesAndTheAllName) {
  Bbs bbs;
  bbs.Config({"10", "20", "", "abc"});
  bbs.Source("MAIN.MNU", {"A,Open to all,0", "B,Twenty and up,20"});
  bbs.Compose(MenuKind::Main);
  EXPECT_EQ(TextAt(bbs.Pages("MAIN10.ANS")[0], 40, 6, 1), " ");
  EXPECT_EQ(TextAt(bbs.Pages("MAIN20.ANS")[0], 40, 6, 17), "[B] Twenty and up");
  EXPECT_EQ(TextAt(bbs.Pages("MAINALL.ANS")[0], 40, 6, 1), " ");
  EXPECT_TRUE(bbs.Exists("MAINabc.ANS"));
  // Ready for the next kind.
  EXPECT_EQ(bbs.program.config.ReadLine(), "10");
}

TEST(Composer, SingleNameEachLevelReplacesThePassBefore) {
  Bbs bbs;
  bbs.Config({"10", "20", "100"});
  std::vector<std::string> lines = KeyedLines(26);
  lines.push_back("Z,Only for 100,100");
  lines.push_back("Y,Second page,0");
  bbs.Source("Sysop.MNU", lines);
  bbs.Compose(MenuKind::Sysop);
  const std::vector<Screen> pages = bbs.Pages("SYSOPALL.ANS");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(TextAt(pages[1], 4, 6, 16), "[Z] Only for 100");
  EXPECT_EQ(bbs.DisplayDirectory().size(), 1u);
  // The pages after the first say so on the status line.
  EXPECT_EQ(StatusLine(bbs.console.screen()), "Generating Sysop Menu for Security Level : 100");
}

TEST(Composer, QuestionnaireEndsAtItsFirstEmptyLevelLine) {
  Bbs bbs(false);  // interactive: an All Done box would wait for a key that never comes
  bbs.Config({"10", "1000", "", "30"});
  bbs.Source("Question.MNU", {"Favourite colour,5", "Shoe size,20"});
  bbs.Compose(MenuKind::Questionnaire);
  EXPECT_EQ(TextAt(bbs.Pages("Quest10.ANS")[0], 4, 6, 22), "[1]   Favourite colour");
  EXPECT_EQ(TextAt(bbs.Pages("QuestAll.ANS")[0], 40, 6, 15), "[2]   Shoe size");
  EXPECT_EQ(bbs.DisplayDirectory().size(), 2u);
  // The heading painted for the empty line stays.
  EXPECT_EQ(StatusLine(bbs.console.screen()), "Generating Questionare MENU for Security Level : 0");
  EXPECT_EQ(bbs.program.config.ReadLine(), "10");
}

TEST(Composer, QuestionnaireNegativeLevelsHaveTheirOwnFile) {
  Bbs bbs;
  bbs.Config({"-5", "2000"});
  bbs.Source("Question.MNU", {"Anything,0"});
  bbs.Compose(MenuKind::Questionnaire);
  EXPECT_TRUE(bbs.Exists("Quest-5.ANS"));
  EXPECT_TRUE(bbs.Exists("QuestAll.ANS"));
}

TEST(Composer, EveryKindsTitleStatusAndFile) {
  struct Row {
    MenuKind kind;
    const char* source;  // NWORK file, or empty for a data file
    const char* title;
    const char* status;
    const char* file;
  };
  const Row rows[] = {
      {MenuKind::Main, "MAIN.MNU", "MAIN MENU : ", "Generating MAIN MENU for Security Level : ", "MAIN7.ANS"},
      {MenuKind::Doors, "Doors.MNU", "Door MENU : ", "Generating Door MENU for Security Level : ", "Door7.ANS"},
      {MenuKind::DoorBulletins, "DoorBull.MNU",
       "DOOR BULLETINS MENU : ", "Generating DoorBull MENU for Security Level : ", "DoorBull.ANS"},
      {MenuKind::Sysop, "Sysop.MNU", "SYSOP MENU : ", "Generating Sysop MENU for Security Level : ", "SYSOPALL.ANS"},
      {MenuKind::Files, "Files.MNU", "FILE MENU : ", "Generating File MENU for Security Level : ", "FILE7.ANS"},
      {MenuKind::Bulletins, "Bulletin.MNU",
       "BULLETIN MENU : ", "Generating Bulletin MENU for Security Level : ", "Bulletin.ANS"},
      {MenuKind::Message, "MESSAGE.MNU",
       "MESSAGE MENU : ", "Generating Message MENU for Security Level : ", "MESS7.ANS"},
      {MenuKind::Questionnaire, "Question.MNU",
       "QUESTIONARE MENU : ", "Generating Questionare MENU for Security Level : ", "Quest7.ANS"},
      {MenuKind::ConferenceList, "",
       "CONFERENCE LIST MENU : ", "Generating Message Confrence MENU for Security Level : ", "MSG7.ANS"},
      {MenuKind::FileAreaList, "", "FILE AREA MENU : ", "Generating File Area MENU for Security Level : ", "DIRS7.ANS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    Bbs bbs;
    bbs.Config({"7"});
    if (*row.source) bbs.Source(row.source, {});
    bbs.Data("MCONF.DAT", "");
    bbs.Data("FAREA.DAT", "");
    bbs.Compose(row.kind);
    const std::vector<Screen> pages = bbs.Pages(row.file);
    ASSERT_EQ(pages.size(), 1u);
    const std::string heading = std::string(row.title) + "Test BBS";
    EXPECT_EQ(TextAt(pages[0], 11, 3, heading.size()), heading);
    EXPECT_EQ(StatusLine(bbs.console.screen()), std::string(row.status) + "7");
    const int column = 40 - static_cast<int>(std::string_view(row.status).size() / 2);
    EXPECT_EQ(TextAt(bbs.console.screen(), column, 24, 10), "Generating");
  }
}

// ---- Drawing ----

TEST(Composer, HeadingColoursAndTheSysopHighlight) {
  Bbs bbs;
  bbs.Config({"-1"});
  bbs.Source("MAIN.MNU", {"A,Page the Sysop,-1", "B,SYSOP and sysop,-1", ",No key,-5", "C,Too high,0"});
  bbs.Compose(MenuKind::Main);
  const Screen page = bbs.Pages("MAIN-1.ANS")[0];
  EXPECT_EQ(AttrAt(page, 11, 3), 0x5E);  // title, yellow on magenta
  EXPECT_EQ(AttrAt(page, 23, 3), 0x5F);  // BBS name, white on magenta
  EXPECT_EQ(AttrAt(page, 4, 6), 0x0B);   // bracket
  EXPECT_EQ(AttrAt(page, 5, 6), 0x0E);   // key
  EXPECT_EQ(AttrAt(page, 8, 6), 0x0C);   // "Sysop": light red
  EXPECT_EQ(AttrAt(page, 44, 6), 0x0B);  // other letter cases: plain
  // An empty key: "[]" and the description two columns on.
  EXPECT_EQ(TextAt(page, 4, 7, 10), "[]  No key");
  EXPECT_EQ(bbs.display.bells(), 1);
  EXPECT_EQ(TextAt(bbs.console.screen(), 19, 24, 44), "Generating MAIN MENU for Security Level : -1");
  EXPECT_EQ(StatusLine(bbs.console.screen()), "Generating MAIN MENU for Security Level : -1");
  EXPECT_EQ(AttrAt(bbs.console.screen(), 19, 24), 0x0F);
}

TEST(Composer, ConferenceNamesAreNotClippedAndNumberedAmongTheDrawn) {
  Bbs bbs;
  bbs.Config({"5"});
  bbs.Data("MCONF.DAT", ConferenceRecord(std::string(41, 'N'), 0) + ConferenceRecord("Second", -1) +
                            ConferenceRecord("Too high", 10) + ConferenceRecord("", 0) + ConferenceRecord("Third", 5));
  bbs.Compose(MenuKind::ConferenceList);
  const Screen page = bbs.Pages("MSG5.ANS")[0];
  // 40 characters over columns 10 to 49, then the right item over them.
  EXPECT_EQ(TextAt(page, 10, 6, 30), std::string(30, 'N'));
  // The columns between "]" and the name keep what stood there.
  EXPECT_EQ(TextAt(page, 40, 6, 14), "[2]NNNSecond  ");
  EXPECT_EQ(TextAt(page, 4, 7, 12), "[3]   Third ");
  EXPECT_EQ(bbs.display.bells(), 1);
}

TEST(Composer, FileAreaColours) {
  Bbs bbs;
  bbs.Config({"10"});
  std::string areas = FileAreaRecord("Marked", 0, 1) + FileAreaRecord("Unmarked", 0, 0) +
                      FileAreaRecord("Negative mark", 0, -1) + FileAreaRecord("Sysop files", 0, 1);
  for (int i = 5; i <= 26; ++i) areas += FileAreaRecord("Area " + std::to_string(i), 0, 1);
  areas += FileAreaRecord("Opens page two", 0, 1) + FileAreaRecord("Marked again", 0, 1);
  bbs.Data("FAREA.DAT", areas);
  bbs.Compose(MenuKind::FileAreaList);
  const std::vector<Screen> pages = bbs.Pages("DIRS10.ANS");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(AttrAt(pages[0], 10, 6), 0x0D);   // marked: light magenta
  EXPECT_EQ(AttrAt(pages[0], 46, 6), 0x0B);   // unmarked
  EXPECT_EQ(AttrAt(pages[0], 10, 7), 0x0B);   // a negative mark is no mark
  EXPECT_EQ(AttrAt(pages[0], 46, 7), 0x0C);   // "Sysop" before the mark
  EXPECT_EQ(AttrAt(pages[0], 46, 18), 0x0D);  // [26]
  EXPECT_EQ(TextAt(pages[1], 4, 6, 20), "[27]  Opens page two");
  EXPECT_EQ(AttrAt(pages[1], 10, 6), 0x0B);  // the entry that broke the page: mark not looked at
  EXPECT_EQ(AttrAt(pages[1], 46, 6), 0x0D);  // the next one in the normal course
  EXPECT_EQ(StatusLine(bbs.console.screen()), "Generating File Area MENU for Security Level : 10");
}

TEST(Composer, FileAreaEmptyNameOpeningAPageLeavesTheMarkToTheNext) {
  Bbs bbs;
  bbs.Config({"10"});
  std::string areas;
  for (int i = 1; i <= 26; ++i) areas += FileAreaRecord("Area " + std::to_string(i), 0, 0);
  areas += FileAreaRecord("", 0, 1) + FileAreaRecord("Next", 0, 1);
  bbs.Data("FAREA.DAT", areas);
  bbs.Compose(MenuKind::FileAreaList);
  const std::vector<Screen> pages = bbs.Pages("DIRS10.ANS");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(TextAt(pages[1], 4, 6, 10), "[27]  Next");
  EXPECT_EQ(AttrAt(pages[1], 10, 6), 0x0D);
}

TEST(Composer, StyleThreeFileAreasStartLowerAndHoldMore) {
  Bbs bbs;
  bbs.Config({"1"});
  std::string areas, conferences;
  for (int i = 1; i <= 24; ++i) {
    areas += FileAreaRecord("Area", 0, 0);
    conferences += ConferenceRecord("Conference", 0);
  }
  bbs.Data("FAREA.DAT", areas);
  bbs.Data("MCONF.DAT", conferences);
  bbs.Compose(MenuKind::FileAreaList, 3);
  bbs.Compose(MenuKind::ConferenceList, 3);
  const std::vector<Screen> dirs = bbs.Pages("DIRS1.ANS");
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_EQ(TextAt(dirs[0], 5, 7, 3), "[1]");
  EXPECT_EQ(TextAt(dirs[0], 40, 18, 4), "[24]");
  const std::vector<Screen> msg = bbs.Pages("MSG1.ANS");
  ASSERT_EQ(msg.size(), 2u);
  EXPECT_EQ(TextAt(msg[0], 5, 6, 3), "[1]");
  EXPECT_EQ(TextAt(msg[1], 5, 6, 4), "[23]");
  EXPECT_EQ(AttrAt(msg[0], 5, 6), 0x7F);  // on light grey
}

TEST(Composer, AllDoneBoxWaitsForEnterInInteractiveMode) {
  Bbs bbs(false, "x\r");
  bbs.Config({"1"});
  bbs.Source("MAIN.MNU", {});
  bbs.Compose(MenuKind::Main);
  EXPECT_EQ(TextAt(bbs.console.screen(), 37, 11, 8), "All Done");
}

// ---- Missing sources ----

TEST(Composer, MissingSourceShowsItsScreenAndWritesNothing) {
  struct Row {
    MenuKind kind;
    const char* line;
    int bells;
    const char* directory;  // a directory where the source should be, or empty
  };
  const Row rows[] = {
      {MenuKind::Files, "ERROR : The file \"File.MNU\" does not exist in the \"NWORK\" directory, either", 0, ""},
      {MenuKind::Questionnaire, "ERROR : The file \"QUESTION.MNU\" does not exist in the \"NWORK\" directory, either",
       3, ""},
      {MenuKind::ConferenceList, "ERROR : The file \"MCONF.DAT\" does not exist in the \"MWORK\" directory, either", 0,
       ""},
      {MenuKind::Main, "ERROR : The file \"MAIN.MNU\" does not exist in the \"NWORK\" directory, either", 0,
       "NWORK/MAIN.MNU"},
      {MenuKind::FileAreaList, "ERROR : The file \"FAREA.DAT\" does not exist in the \"MWORK\" directory, either", 0,
       "MWORK/FAREA.DAT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Bbs bbs(false);  // no All Done box after a missing source
    bbs.Config({"10"});
    if (*row.directory) fs::create_directories(bbs.Root(row.directory));
    bbs.Compose(row.kind);
    const Screen& screen = bbs.console.screen();
    EXPECT_EQ(Trimmed(screen, 1), row.line);
    EXPECT_EQ(Trimmed(screen, 2), "         create the file, or copy the file into the correct directory.");
    EXPECT_EQ(Trimmed(screen, 3), "");
    EXPECT_EQ(Trimmed(screen, 4), "                >>>>>>>>>>> Aborting Creation of Menu <<<<<<<<<<<");
    EXPECT_EQ(Trimmed(screen, 5), "");
    EXPECT_EQ(Trimmed(screen, 6), "Press [ENTER] to continue");
    EXPECT_EQ(Trimmed(screen, 7), "");
    EXPECT_EQ(screen.At(0, 0).attr, 0x0F);
    EXPECT_EQ(bbs.display.bells(), row.bells);
    EXPECT_EQ(bbs.delays, 8);
    EXPECT_TRUE(bbs.DisplayDirectory().empty());
  }
}

// ---- Faults: a clear stop, and no display file changed ----

class ComposerFault : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs.Config({"10"});
    bbs.Source("MAIN.MNU", KeyedLines(30));
    bbs.Data("MCONF.DAT", ConferenceRecord("One", 0) + ConferenceRecord("Two", 0));
    test::WriteFile(bbs.Root("DISPLAY/MAIN10.ANS"), "old main menu");
    test::WriteFile(bbs.Root("DISPLAY/MSG10.ANS"), "old conference list");
    before = bbs.DisplayDirectory();
  }
  Bbs bbs;
  std::map<std::string, std::string> before;
};

TEST_F(ComposerFault, DisplayDirectoryMissing) {
  fs::remove_all(bbs.Root("DISPLAY"));
  const ProgramStop stop = bbs.ComposeStops(MenuKind::Main);
  EXPECT_EQ(stop.exit_code(), ENOENT);
  EXPECT_NE(stop.message().find("MAIN10.ANS"), std::string::npos) << stop.message();
  EXPECT_FALSE(fs::exists(bbs.Root("DISPLAY")));
}

TEST_F(ComposerFault, DisplayIsAFile) {
  fs::remove_all(bbs.Root("DISPLAY"));
  test::WriteFile(bbs.Root("DISPLAY"), "not a directory");
  const ProgramStop stop = bbs.ComposeStops(MenuKind::Main);
  // Windows finds no such path where a file stands for a folder.
  EXPECT_EQ(stop.exit_code(), test::kWindows ? ENOENT : ENOTDIR);
  EXPECT_NE(stop.message().find("MAIN10.ANS"), std::string::npos) << stop.message();
  EXPECT_EQ(test::ReadFile(bbs.Root("DISPLAY")), "not a directory");
}

TEST_F(ComposerFault, DisplayDirectoryReadOnly) {
  if (test::kWindows) GTEST_SKIP() << "POSIX folder rights, tried as the user nobody in a forked child (InChild)";
  // Root writes through permission bits, so the run is made as nobody then.
  test::OpenToEveryone(bbs.Dir());
  fs::permissions(bbs.Root("DISPLAY"), fs::perms(0555));
  const test::ChildStop stop = test::InChild([&] {
    if (!test::BecomeNobodyIfRoot()) ::_exit(100);
    bbs.Compose(MenuKind::Main);
  });
  fs::permissions(bbs.Root("DISPLAY"), fs::perms(0755));
  ASSERT_NE(stop.exit_code, 100) << "cannot become nobody";
  EXPECT_EQ(stop.exit_code, EACCES);
  EXPECT_NE(stop.message.find("MAIN10.ANS"), std::string::npos) << stop.message;
  EXPECT_EQ(bbs.DisplayDirectory(), before);
}

TEST_F(ComposerFault, TruncatedConferenceFile) {
  bbs.Data("MCONF.DAT", ConferenceRecord("One", 0) + ConferenceRecord("Two", 0).substr(0, 100));
  const ProgramStop stop = bbs.ComposeStops(MenuKind::ConferenceList);
  EXPECT_EQ(stop.exit_code(), EIO);
  EXPECT_NE(stop.message().find("MCONF.DAT"), std::string::npos) << stop.message();
  EXPECT_NE(stop.message().find("truncated"), std::string::npos) << stop.message();
  EXPECT_EQ(bbs.DisplayDirectory(), before);
}

TEST_F(ComposerFault, LevelLinesThatAreNotNames) {
  fs::create_directories(bbs.Root("DISPLAY/MAIN"));
  for (const std::string& line : {std::string("../x"), std::string("/../../x"), std::string("a\\b"),
                                  std::string("1\0"
                                              "2",
                                              3),
                                  std::string("1\x1b]0;title\a"), std::string("\t10"), std::string("1\v")}) {
    SCOPED_TRACE(test::Visible(line));
    bbs.Config({line, "10"});
    const ProgramStop stop = bbs.ComposeStops(MenuKind::Main);
    EXPECT_EQ(stop.exit_code(), EINVAL);
    EXPECT_NE(stop.message().find("configuration line"), std::string::npos) << stop.message();
    EXPECT_NE(stop.message().find("(error 22)"), std::string::npos) << stop.message();
    EXPECT_EQ(bbs.DisplayDirectory(), before);
    EXPECT_FALSE(fs::exists(bbs.Root("x.ANS")));
  }
  bbs.Config({"../x"});
  EXPECT_EQ(bbs.ComposeStops(MenuKind::Main).message(),
            "cannot create display file for the configuration line \"../x\": not a file name (error 22)");
  // A level line added from a Linux shell (echo 20 >> TALOVEX.CFG) ends in LF
  // alone: the line says so and how to mend it.
  bbs.Config({"10", "20\n"});
  const std::string lf_alone = bbs.ComposeStops(MenuKind::Main).message();
  EXPECT_TRUE(
      lf_alone.starts_with("cannot create display file for the configuration line \"20\\x0A\": "
                           "its line ends in LF alone; DOS text needs CR LF (unix2dos "))
      << lf_alone;
  EXPECT_TRUE(lf_alone.ends_with("TALOVEX.CFG) (error 22)")) << lf_alone;
  // Where the line is not part of the name, it does no harm.
  bbs.Source("Sysop.MNU", {});
  bbs.Compose(MenuKind::Sysop);
  EXPECT_TRUE(bbs.Exists("SYSOPALL.ANS"));
}

// ---- Letter case ----

TEST(Composer, LowerCaseBbsGivesTheSameDisplayFiles) {
  const auto build = [](bool lower) {
    Bbs bbs;
    bbs.Config({"10", ""});
    const std::string nwork = lower ? "nwork" : "NWORK";
    std::string main_menu = "header\r\n";
    for (const std::string& line : KeyedLines(30)) main_menu += line + "\r\n";
    test::WriteFile(bbs.Root(nwork) / (lower ? "main.mnu" : "MAIN.MNU"), main_menu);
    test::WriteFile(bbs.Root(lower ? "mwork/farea.dat" : "MWORK/FAREA.DAT"), FileAreaRecord("Area", 0, 1));
    if (lower) {
      fs::rename(bbs.Root("DISPLAY"), bbs.Root("display"));
      test::WriteFile(bbs.Root("display/main10.ans"), "old");
    }
    bbs.Compose(MenuKind::Main);
    bbs.Compose(MenuKind::FileAreaList);
    std::map<std::string, std::string> files;
    const fs::path display = bbs.Root(lower ? "display" : "DISPLAY");
    for (const auto& entry : fs::directory_iterator(display)) {
      std::string name = entry.path().filename().string();
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      files[name] = test::ReadFile(entry.path());
    }
    return files;
  };
  const auto upper = build(false);
  const auto lower = build(true);
  const auto names = [](const std::map<std::string, std::string>& files) {
    std::vector<std::string> keys;
    for (const auto& [name, bytes] : files) keys.push_back(name);
    return keys;
  };
  EXPECT_EQ(names(upper), (std::vector<std::string>{"DIRS10.ANS", "DIRSALL.ANS", "MAIN10.ANS", "MAINALL.ANS"}));
  ASSERT_EQ(names(lower), names(upper));
  for (const auto& [name, bytes] : upper) EXPECT_TRUE(lower.at(name) == bytes) << name;
}

}  // namespace
}  // namespace talovex
