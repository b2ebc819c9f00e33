#include "run/drives.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* file;  // nullptr: no TALOVEX.DRV
  std::vector<std::string> environment;
  const char* drive_c;  // where C: leads, relative folders under "/board"; nullptr: the root
  std::vector<std::string> problems;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DriveSettingsTable : public ::testing::TestWithParam<Case> {};

TEST_P(DriveSettingsTable, Drives) {
  const Case& c = GetParam();
  test::TempDir dir;
  const fs::path file = dir / "TALOVEX.DRV";
  if (c.file != nullptr) test::WriteFile(file, c.file);
  const DriveSettings settings = LoadDriveSettings(file, c.environment, fs::path("/board").make_preferred());
  const DriveMap::Drive* drive = settings.drives.Find('C');
  // The folder in the system's own separators (Windows' backslashes).
  EXPECT_EQ(drive != nullptr ? drive->folder.string() : "(root)",
            c.drive_c != nullptr ? fs::path(c.drive_c).make_preferred().string() : "(root)");
  std::vector<std::string> problems;
  for (const DriveProblem& each : settings.problems) problems.push_back(each.Line());
  for (std::string& problem : problems) {
    // The file's name in the table's own separators.
    if (const std::size_t at = problem.find(file.string()); at != std::string::npos)
      problem.replace(at, file.string().size(), "DIR/TALOVEX.DRV");
    if (const std::size_t at = problem.find(dir.path().string()); at != std::string::npos)
      problem.replace(at, dir.path().string().size(), "DIR");
  }
  EXPECT_EQ(problems, c.problems);
}

const Case kCases[] = {
    {.name = "NoFileNoVariable", .file = nullptr, .environment = {}, .drive_c = nullptr, .problems = {}},
    {.name = "LinuxLineEnds",
     .file = "# the emulator's drives\nc=/home/bbs/.dosemu/drive_c\n",
     .environment = {},
     .drive_c = "/home/bbs/.dosemu/drive_c",
     .problems = {}},
    {.name = "DosLineEndsAndColon",
     .file = "; drives\r\nC:=/dos/c\r\n\r\nD=/dos/d\r\n",
     .environment = {},
     .drive_c = "/dos/c",
     .problems = {}},
    {.name = "RelativeFolderFromTheOwnHome",
     .file = "C=drive_c\n",
     .environment = {},
     .drive_c = "/board/drive_c",
     .problems = {}},
    {.name = "TheLastLineWins", .file = "C=/one\nC=/two", .environment = {}, .drive_c = "/two", .problems = {}},
    {.name = "VariableWinsOverTheFile",
     .file = "C=/from/file\n",
     .environment = {"TALOVEX_DRIVE_C=/from/variable"},
     .drive_c = "/from/variable",
     .problems = {}},
    {.name = "EmptyVariableLeavesTheFile",
     .file = "C=/from/file\n",
     .environment = {"TALOVEX_DRIVE_C="},
     .drive_c = "/from/file",
     .problems = {}},
    {.name = "LinesThatAreNoSetting",
     .file = "C=/dos/c\n1=/x\nC /dos/c\nC=\n",
     .environment = {"TALOVEX_DRIVE_CC=/x", "TALOVEX_DRIVE_1=/x"},
     .drive_c = "/dos/c",
     .problems = {"DIR/TALOVEX.DRV line 2: \"1=/x\" is no drive setting (a letter, \"=\" and its folder: "
                  "C=/home/bbs/.dosemu/drive_c); the line is left out",
                  "DIR/TALOVEX.DRV line 3: \"C /dos/c\" is no drive setting (a letter, \"=\" and its folder: "
                  "C=/home/bbs/.dosemu/drive_c); the line is left out",
                  "DIR/TALOVEX.DRV line 4: \"C=\" is no drive setting (a letter, \"=\" and its folder: "
                  "C=/home/bbs/.dosemu/drive_c); the line is left out",
                  "TALOVEX_DRIVE_CC: names no drive (TALOVEX_DRIVE_A to TALOVEX_DRIVE_Z); it is left out",
                  "TALOVEX_DRIVE_1: names no drive (TALOVEX_DRIVE_A to TALOVEX_DRIVE_Z); it is left out"}},
    // What an editor leaves around the folder is no part of it.
    {.name = "BlanksAroundTheFolder",
     .file = "C= \t/dos/c  \t\r\n",
     .environment = {"TALOVEX_DRIVE_D=/dos/d "},
     .drive_c = "/dos/c",
     .problems = {}},
    // No shell is there to expand it, and cron gives no HOME.
    {.name = "ATildeIsNotExpanded",
     .file = "C=~/.dosemu/drive_c\n",
     .environment = {"TALOVEX_DRIVE_D=~bbs/d"},
     .drive_c = nullptr,
     .problems = {"DIR/TALOVEX.DRV line 1: the folder \"~/.dosemu/drive_c\" starts with ~, which is not expanded "
                  "here: write the whole path (/home/bbs/.dosemu/drive_c); the line is left out",
                  "TALOVEX_DRIVE_D: the folder \"~bbs/d\" starts with ~, which is not expanded here: write the whole "
                  "path (/home/bbs/.dosemu/drive_c); it is left out"}},
};

INSTANTIATE_TEST_SUITE_P(Settings, DriveSettingsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(DriveSettings, AFolderAtTheFilesNameIsNamed) {
  test::TempDir dir;
  fs::create_directory(dir / "TALOVEX.DRV");
  const DriveSettings settings = LoadDriveSettings(dir / "TALOVEX.DRV", {}, dir.path());
  EXPECT_TRUE(settings.drives.empty());
  ASSERT_EQ(settings.problems.size(), 1u);
  EXPECT_EQ(settings.problems[0].Line(), "" + (dir / "TALOVEX.DRV").string() +
                                             ": cannot be read (Is a directory); its drive letters are taken from "
                                             "the root");
}

// Bytes of the file that no folder can hold, and a file far beyond its bound,
// named as what they are.
TEST(DriveSettings, ANulInAFolderOrAFileTooLargeIsNamedAsItIs) {
  test::TempDir dir;
  const fs::path file = dir / "TALOVEX.DRV";
  test::WriteFile(file, std::string("C=/dos\0/c\nD=/dos/d\n", 19));
  const DriveSettings nul = LoadDriveSettings(file, {}, dir.path());
  EXPECT_EQ(nul.drives.Find('C'), nullptr);
  ASSERT_NE(nul.drives.Find('D'), nullptr);
  ASSERT_EQ(nul.problems.size(), 1u);
  EXPECT_EQ(nul.problems[0].Line(), file.string() +
                                        " line 1: the folder \"/dos\\x00/c\" holds a NUL byte, which no path can "
                                        "hold; the line is left out");

  test::WriteFile(file, "C=/dos/c\n" + std::string(64 * 1024, '#'));
  const DriveSettings large = LoadDriveSettings(file, {}, dir.path());
  EXPECT_TRUE(large.drives.empty());
  ASSERT_EQ(large.problems.size(), 1u);
  EXPECT_EQ(large.problems[0].Line(), file.string() +
                                          ": cannot be read (the file is too large (65545 bytes; it is read up to 64 "
                                          "KiB)); its drive letters are taken from the root");
}

}  // namespace
}  // namespace talovex
