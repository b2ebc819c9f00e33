#include "check/source_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "emu/colour.hpp"
#include "emu/screen_file.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

// The C runtime's descriptors on Windows turn LF into CR LF unless opened binary.
#if defined(_WIN32)
constexpr int kBinaryMode = O_BINARY;
#else
constexpr int kBinaryMode = 0;
#endif

namespace fs = std::filesystem;

void WriteCleanBbs(const fs::path& dir) { test::WriteSmallBbs(dir); }

std::string Conference(std::int16_t level, std::string_view name) { return test::ConferenceRecord(level, name); }
std::string FileArea(std::int16_t level, std::string_view name) { return test::FileAreaRecord(level, name); }

TEST(SourceCheckTest, CleanBbsHasNoFindings) {
  test::TempDir dir;
  WriteCleanBbs(dir.path());
  for (const Finding& finding : FindSourceProblems(dir.path())) ADD_FAILURE() << FormatFinding(finding);
}

struct CheckCase {
  std::string name;
  std::function<void(const fs::path&)> spoil;
  std::string expected;  // "file:where: ..." begins with this and holds `words`
  std::string words;
  std::size_t count = 1;  // findings in all
};

class SourceCheckFindingTest : public ::testing::TestWithParam<CheckCase> {};

// A case names its file with '/'; a finding names it in the system's separator.
std::string InSystemSeparators(std::string expected) {
  const auto file_end = expected.begin() + static_cast<std::ptrdiff_t>(std::min(expected.find(':'), expected.size()));
  if (test::kWindows) std::replace(expected.begin(), file_end, '/', '\\');
  return expected;
}

TEST_P(SourceCheckFindingTest, ReportsTheMistakeWhereItStands) {
  const CheckCase& c = GetParam();
  if (test::kWindows && c.name.find("Link") != std::string::npos)
    GTEST_SKIP() << "symbolic links, which Wine does not make";
  test::TempDir dir;
  WriteCleanBbs(dir.path());
  c.spoil(dir.path());
  const std::vector<Finding> findings = FindSourceProblems(dir.path());
  const std::string expected = InSystemSeparators(c.expected);
  std::string all;
  bool found = false;
  for (const Finding& finding : findings) {
    const std::string line = FormatFinding(finding);
    all += line + "\n";
    found = found || (line.starts_with(expected) && line.find(c.words) != std::string::npos);
  }
  EXPECT_TRUE(found) << "expected " << expected << " ... " << c.words << "\ngot:\n" << all;
  EXPECT_EQ(findings.size(), c.count) << all;
}

void Write(const fs::path& path, std::string_view bytes) { test::WriteFile(path, bytes); }

const fs::path kWork = fs::path("bbs") / "NWORK";

INSTANTIATE_TEST_SUITE_P(
    Mistakes, SourceCheckFindingTest,
    ::testing::Values(
        CheckCase{"TemplateALoopOfLinks",
                  [](const fs::path& d) {
                    fs::remove(d / "MENU1.ANS");
                    fs::create_symlink("MENU1.ANS", d / "MENU1.ANS");
                  },
                  "MENU1.ANS: error: cannot be read (Too many levels of symbolic links)", "style 1 stops talovex"},
        CheckCase{"ConfigWithLfLineEnds",
                  [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\nTest BBS\n10\n20\n"); },
                  "TALOVEX.CFG:1: error: a line ends in LF alone", "unix2dos TALOVEX.CFG", 3},
        CheckCase{"SourceWithLfLineEnds",
                  [](const fs::path& d) { Write(d / kWork / "MESSAGE.MNU", "Message menu\nR,Read mail,10\n"); },
                  "bbs/NWORK/MESSAGE.MNU:1: error: a line ends in LF alone", "unix2dos MESSAGE.MNU", 3},
        CheckCase{
            "EscapeInADescription",
            [](const fs::path& d) { Write(d / kWork / "MESSAGE.MNU", "Message menu\r\nR,Read \x1b[2Jmail,10\r\n"); },
            "bbs/NWORK/MESSAGE.MNU:2: error: the text holds an escape (ESC)", "a caller's terminal acts on it"},
        CheckCase{"TrailingSpaceInLevel",
                  [](const fs::path& d) { Write(d / kWork / "MESSAGE.MNU", "Message menu\r\nR,Read mail,10 \r\n"); },
                  "bbs/NWORK/MESSAGE.MNU:2: error: the level \"10 \" ends in a space", "shows to every caller"},
        CheckCase{"LevelNotANumber",
                  [](const fs::path& d) { Write(d / kWork / "MESSAGE.MNU", "Message menu\r\nR,Read mail,ten\r\n"); },
                  "bbs/NWORK/MESSAGE.MNU:2: error: the level \"ten\" is not a number", "reads as 0"},
        CheckCase{"NoLevelField",
                  [](const fs::path& d) { Write(d / kWork / "Question.MNU", "Questions\r\nFavourite colour\r\n"); },
                  "bbs/NWORK/Question.MNU:2: error: the line has no level field", "every caller"},
        CheckCase{"LevelOutOfRange",
                  [](const fs::path& d) { Write(d / kWork / "Files.MNU", "File menu\r\nD,Download,40000\r\n"); },
                  "bbs/NWORK/Files.MNU:2: error: the level \"40000\" is outside", "reads as -25536"},
        CheckCase{"LongKey",
                  [](const fs::path& d) { Write(d / kWork / "Files.MNU", "File menu\r\nDL,Download,10\r\n"); },
                  "bbs/NWORK/Files.MNU:2: error: the key \"DL\" is longer than one character", "only \"D\""},
        CheckCase{"DoorLineLosesItsDescription",
                  [](const fs::path& d) {
                    Write(d / kWork / "Doors.MNU", "Doors\r\n12,Chess,CHESS.BAT,10\r\n1,Go,GO.BAT,10\r\n");
                  },
                  "bbs/NWORK/Doors.MNU:2: error: the line gives no description", "first two characters"},
        CheckCase{"DescriptionIntoTheRightColumn",
                  [](const fs::path& d) {
                    Write(d / kWork / "Sysop.MNU", "Sysop menu\r\nU,User editor and the user records,20\r\n");
                  },
                  "bbs/NWORK/Sysop.MNU:2: warning: the description has 32 characters: in the left column it runs into "
                  "the right "
                  "column (style 2 has room for 31 and style 3 has room for 31)",
                  ""},
        CheckCase{
            "DescriptionPastColumn80",
            [](const fs::path& d) {
              // Style 4's right column starts at 45; the description at 51.
              Write(d / kWork / "Bulletin.MNU", "Bulletins\r\n" + std::string(31, 'x') + "\r\n");
            },
            "bbs/NWORK/Bulletin.MNU:2: warning: the description has 31 characters: in the right column it runs past "
            "column 80 (style 4 has room for 30)",
            "", 2},
        CheckCase{
            "DuplicateKeys",
            [](const fs::path& d) { Write(d / kWork / "MAIN.MNU", "Main menu\r\nM,Message menu,10\r\nm,Mail,20\r\n"); },
            "bbs/NWORK/MAIN.MNU:3: error: the key \"m\" is already used on line 2", "callers of level 20 see both"},
        CheckCase{"LevelThatSeesNothing",
                  [](const fs::path& d) { Write(d / kWork / "Files.MNU", "File menu\r\nD,Download,20\r\n"); },
                  "TALOVEX.CFG:3: warning: level 10 sees no entry of the FILE MENU (FILE10.ANS)", "an empty menu"},
        CheckCase{"LongSourceLine",
                  [](const fs::path& d) {
                    Write(d / kWork / "MESSAGE.MNU", "Messages\r\nR,Read mail,10," + std::string(290, 'x') + "\r\n");
                  },
                  "bbs/NWORK/MESSAGE.MNU:2: error: the line is 305 characters long", "first 255"},
        // The name of 255 characters also runs past every title bar: two
        // findings in each template, one in Steel's, whose item rows share
        // the title's grey.
        CheckCase{"LongConfigLine",
                  [](const fs::path& d) {
                    Write(d / "TALOVEX.CFG", "bbs\\\r\n" + std::string(260, 'B') + "\r\n10\r\n20\r\n");
                  },
                  "TALOVEX.CFG:2: error: the line is 260 characters long", "", 8},
        CheckCase{"RecordFileCutShort",
                  [](const fs::path& d) {
                    Write(d / "bbs" / "MWORK" / "MCONF.DAT", Conference(0, "Main board") + std::string(100, '\0'));
                  },
                  "bbs/MWORK/MCONF.DAT: error: is 356 bytes long, not a whole number of 256-byte records",
                  "last 100 bytes"},
        CheckCase{"LongRecordName",
                  [](const fs::path& d) {
                    Write(d / "bbs" / "MWORK" / "FAREA.DAT",
                          FileArea(0, "Uploads") + FileArea(0, std::string(40, 'n')));
                  },
                  "bbs/MWORK/FAREA.DAT:record 2: warning: the description has 40 characters", "right column", 2},
        CheckCase{"MissingSource", [](const fs::path& d) { fs::remove(d / kWork / "Doors.MNU"); },
                  "bbs/NWORK/Doors.MNU: error: missing: the Door MENU is not built", ""},
        CheckCase{"MissingRecordFile", [](const fs::path& d) { fs::remove(d / "bbs" / "MWORK" / "FAREA.DAT"); },
                  "bbs/MWORK/FAREA.DAT: error: missing: the FILE AREA MENU is not built", ""},
        CheckCase{"MissingTemplate", [](const fs::path& d) { fs::remove(d / "MENU3.ANS"); },
                  "MENU3.ANS: error: missing: building a menu in style 3 stops talovex", ""},
        CheckCase{"MissingTitleScreen", [](const fs::path& d) { fs::remove(d / "TALOVEX.ANS"); },
                  "TALOVEX.ANS: error: missing:", "title screen"},
        CheckCase{"MissingDisplayFolder", [](const fs::path& d) { fs::remove(d / "bbs" / "DISPLAY"); },
                  "bbs/DISPLAY: error: missing:", "first display file"},
        CheckCase{"LevelLineWithoutValidName",
                  [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n10000\r\n"); },
                  "TALOVEX.CFG:5: error: the level line \"10000\" gives no valid DOS file name (more than 8 characters",
                  "MAIN10000.ANS, Door10000.ANS, FILE10000.ANS, MESS10000.ANS, DIRS10000.ANS"},
        CheckCase{"LevelLineWithABadCharacter",
                  [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n2*\r\n"); },
                  "TALOVEX.CFG:5: error: the level line \"2*\" gives no valid DOS file name (the character \"*\"): "
                  "MAIN2*.ANS",
                  "", 3},
        CheckCase{
            "LevelLineLeavingTheDisplayFolder",
            [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n../x\r\n"); },
            "TALOVEX.CFG:5: error: the level line \"../x\" gives no valid DOS file name (the character \"/\", which "
            "stops talovex): MAIN../x.ANS",
            "", 3},
        CheckCase{
            "LevelLineWithAControlByte",
            [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\r\n1\x1b]0;t\a\r\n"); },
            "TALOVEX.CFG:5: error: the level line \"1\\x1B]0;t\\x07\" gives no valid DOS file name (the character "
            "\"\\x1B\", which stops talovex)",
            "", 3},
        CheckCase{"EmptyLevelLineEndsTheQuestionnaire",
                  [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n\r\n20\r\n"); },
                  "TALOVEX.CFG:4: error: the empty level line ends the QUESTIONARE MENU run", "", 2},
        CheckCase{"ControlByteInTheBbsName",
                  [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest\x1b[2JBBS\r\n10\r\n20\r\n"); },
                  "TALOVEX.CFG:2: error: the text holds an escape (ESC)", "a caller's terminal acts on it"},
        CheckCase{"TemplateDrawnFromWhereverTheCursorStood",
                  [](const fs::path& d) {
                    std::string art = test::SmallTemplate(2);
                    Write(d / "MENU2.ANS", "\x1b[0m-" + art.erase(0, art.find("\x1b[1;1H")));
                  },
                  "MENU2.ANS: error: line 1 of the file draws before the screen is cleared (ESC[2J) or the cursor "
                  "placed (ESC[row;colH)",
                  "run talovex-preview --normalise MENU2.ANS MENU2.ANS, or put ESC[2J at the start of the file"},
        CheckCase{"NoLevels", [](const fs::path& d) { Write(d / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n"); },
                  "TALOVEX.CFG: error: has no security level lines", ""},
        CheckCase{"MissingHome", [](const fs::path& d) { Write(d / "TALOVEX.CFG", "nowhere\\\r\nTest BBS\r\n10\r\n"); },
                  "TALOVEX.CFG:1: error: the BBS home \"nowhere\\\" is no folder here", ""},
        CheckCase{"MissingConfig", [](const fs::path& d) { fs::remove(d / "TALOVEX.CFG"); },
                  "TALOVEX.CFG: error: cannot be read", "stops at start-up"},
        // The templates, each made to have one problem.
        CheckCase{"TemplateControlBytes",
                  [](const fs::path& d) { Write(d / "MENU3.ANS", test::SmallTemplate(3) + "\x1b[21;70H\x1e\x1f"); },
                  "MENU3.ANS:row 21, column 70: warning: the byte 0x1E on line 1 of the file is below the blank",
                  "takes it as a control", 2},
        CheckCase{"TemplateArtBehindAnEarlyCtrlZ",
                  [](const fs::path& d) { Write(d / "MENU2.ANS", "\x1b[2J\x1a" + test::SmallTemplate(2)); },
                  "MENU2.ANS: error: a Ctrl-Z at byte 5 ends the text early", "take the Ctrl-Z out", 2},
        CheckCase{"TemplateSauceWithoutCtrlZ",
                  [](const fs::path& d) {
                    const std::string art = test::SmallTemplate(2);
                    Write(d / "MENU2.ANS", art + EncodeSauce({.title = "t"}, art.size()));
                  },
                  "MENU2.ANS: error: no Ctrl-Z stands before the SAUCE record", "put a Ctrl-Z",
                  // and the record's bytes below the blank, drawn: the first 20 and a count
                  22},
        CheckCase{"TemplateThatScrolls",
                  [](const fs::path&
                         d) { Write(d / "MENU2.ANS", test::SmallTemplate(2) + "\x1b[25;1H" + std::string(80, 'x')); },
                  "MENU2.ANS: error: line 1 of the file goes below row 25", "the art's top row is lost", 2},
        CheckCase{"TemplateClearedOverItsArt",
                  [](const fs::path& d) { Write(d / "MENU2.ANS", "\x1b[1;1Hart\r\n" + test::SmallTemplate(2)); },
                  "MENU2.ANS: error: line 2 of the file clears the screen (ESC[2J) after art was drawn",
                  "start of the file"},
        CheckCase{"TemplateRowBrokenByALineEnd",
                  [](const fs::path& d) { Write(d / "MENU2.ANS", test::SmallTemplate(2) + "\x1b[21;1Habc\r\ndef"); },
                  "MENU2.ANS:row 21, column 4: error: the line end after line 1 of the file breaks the row",
                  "ESC[row;colH"},
        // Style 1 writes its entries on black; here rows 6 and 7 are blue.
        // The main menu's three entries take both rows; the other kinds'
        // single entries row 6 alone, the door bulletins' and bulletins'
        // numbered ones further to the right.
        CheckCase{
            "EntriesInBoxes",
            [](const fs::path& d) { Write(d / "MENU1.ANS", test::SmallTemplate(1) + test::BlankRows(6, 2, kBlue)); },
            "MENU1.ANS:rows 6-7, columns 40-55: warning: the background is blue, not the text background of style 1 "
            "(black): the entries of the MAIN MENU and the CONFERENCE LIST MENU would stand in boxes here",
            "", 3},
        // Ocean's title bar ends at column 19; the longest title and the
        // name reach column 36.
        CheckCase{
            "TitleLongerThanItsBar",
            [](const fs::path&
                   d) { Write(d / "MENU4.ANS", test::SmallTemplate(4) + "\x1b[2;20H\x1b[40m" + std::string(61, ' ')); },
            "MENU4.ANS:row 2, columns 20-36: warning: the title and the BBS name overwrite the art here only in part: "
            "the "
            "background is black, not the title's light grey, so they run past the bar behind them",
            "the longest, \"CONFERENCE LIST MENU : Test BBS\", ends at row 2, column 36"},
        // Shading drawn on the entries' row 7: brackets, key and
        // description cut through it, the blank between them does not.
        CheckCase{
            "EntriesOverArt",
            [](const fs::path&
                   d) { Write(d / "MENU1.ANS", test::SmallTemplate(1) + "\x1b[7;1H" + std::string(80, '\xB0')); },
            "MENU1.ANS:row 7, columns 8-19: warning: the entries of the MAIN MENU overwrite the art here only in part",
            "drawn glyphs", 4}),
    [](const auto& param_info) { return param_info.param.name; });

// Named as given, in the system's one separator: on Windows a folder given
// as C:/x/nowhere is C:\x\nowhere in the finding and in the count line alike.
TEST(SourceCheckTest, AFolderThatIsNotThereIsNamedAsGiven) {
  test::TempDir dir;
  const fs::path missing = dir.path().generic_string() + "/nowhere";
  std::string shown = missing.generic_string();
  if (test::kWindows) std::replace(shown.begin(), shown.end(), '/', '\\');
  const std::vector<Finding> findings = FindSourceProblems(missing);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(FormatFinding(findings[0]), shown + ": error: is not a folder; name the folder that holds TALOVEX.CFG");
  EXPECT_EQ(CountLine({.errors = 1}, missing), "talovex-preview: 1 error and 0 warnings found in " + shown + "\n");
}

TEST(SourceCheckTest, AFolderThatIsALoopOfLinksIsNoFolder) {
  if (test::kWindows) GTEST_SKIP() << "symbolic links, which Wine does not make";
  test::TempDir dir;
  const fs::path loop = dir.path() / "loop";
  fs::create_symlink("loop", loop);
  const std::vector<Finding> findings = FindSourceProblems(loop);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(FormatFinding(findings[0]),
            loop.string() + ": error: is not a folder; name the folder that holds TALOVEX.CFG");
}

TEST(SourceCheckTest, DuplicateKeysNoLevelSeesBothAreFine) {
  test::TempDir dir;
  WriteCleanBbs(dir.path());
  // Only a level 30 caller would see both, and no such level is built.
  test::WriteFile(dir / "bbs" / "NWORK" / "MAIN.MNU", "Main menu\r\nM,Message menu,10\r\nM,More,30\r\n");
  for (const Finding& finding : FindSourceProblems(dir.path())) ADD_FAILURE() << FormatFinding(finding);
}

TEST(SourceCheckTest, SharedFilesKeepOnlyTheLastLevel) {
  test::TempDir dir;
  WriteCleanBbs(dir.path());
  // The Sysop menu's one file holds the last level's menu (20), which sees
  // its entry; level 10 sees none, but its menu does not stay.
  const std::vector<Finding> findings = FindSourceProblems(dir.path());
  EXPECT_TRUE(findings.empty());
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n20\r\n10\r\n");
  bool sysop = false;
  for (const Finding& finding : FindSourceProblems(dir.path()))
    sysop = sysop || FormatFinding(finding).find("SYSOPALL.ANS") != std::string::npos;
  EXPECT_TRUE(sysop);
}

// Nothing from a file or a name reaches the terminal raw: a level line that
// would retitle it, in the message and in every display file name, and a
// folder name, in the finding and in the closing line.
TEST(SourceCheckTest, ControlBytesAreShownEscaped) {
  test::TempDir dir;
  WriteCleanBbs(dir.path());
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\\\r\nTest BBS\r\n10\r\n20\x1b]0;owned\a\r\n");
  std::string all;
  for (const Finding& finding : FindSourceProblems(dir.path())) all += FormatFinding(finding) + "\n";
  EXPECT_NE(all.find("the level line \"20\\x1B]0;owned\\x07\" gives no valid DOS file name (the character \"\\x1B\""),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("MAIN20\\x1B]0;owned\\x07.ANS, Door20\\x1B]0;owned\\x07.ANS"), std::string::npos) << all;

  const fs::path strange = dir / "no\x1b]0;owned\awhere";
  const int out = ::open((dir / "out").string().c_str(), O_WRONLY | O_CREAT | O_TRUNC | kBinaryMode, 0600);
  ASSERT_GE(out, 0);
  EXPECT_EQ(CheckSources(strange, out).errors, 1u);
  ::close(out);
  all += test::ReadFile(dir / "out");
  all += CountLine({.errors = 1}, strange);
  EXPECT_NE(all.find("no\\x1B]0;owned\\x07where: error: is not a folder; name the folder that holds TALOVEX.CFG\n"),
            std::string::npos)
      << all;
  const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
  EXPECT_NE(
      all.find("1 error and 0 warnings found in " + dir.path().string() + separator + "no\\x1B]0;owned\\x07where\n"),
      std::string::npos)
      << all;
  for (const char ch : all) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << test::Visible(all);
}

TEST(SourceCheckTest, TheDemoBbsIsClean) {
  const fs::path demo = test::SourceDir() / "demo";
  if (!fs::exists(demo / "TALOVEX.CFG")) GTEST_SKIP() << "no demo BBS in " << demo;
  for (const Finding& finding : FindSourceProblems(demo)) ADD_FAILURE() << FormatFinding(finding);
}

}  // namespace
}  // namespace talovex
