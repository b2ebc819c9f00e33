// The installed tool: cmake --install into a fresh prefix puts the programs,
// their manual pages, the screen files and the demo board where a sysop finds
// them, and the installed programs work on a copy of the installed board.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/missing_tool.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

struct ManPage {
  const char* file;
  const char* name;
  std::vector<std::string> sections;
  const char* section = "1";
};

const std::vector<ManPage> kManPages = {
    {"talovex.1",
     "talovex",
     {"SYNOPSIS", "DESCRIPTION", "COMMANDS", "FILES", "BBS FOLDERS", "EXIT STATUS", "EXAMPLES"}},
    {"talovex-preview.1",
     "talovex-preview",
     {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"}},
    {"talovex.5",
     "talovex",
     {"DESCRIPTION", "TALOVEX.CFG", "TALOVEX.DRV", "MENU SOURCES", "LEVEL NUMBERS", "RECORD FILES",
      "SCREEN FILES AND TEMPLATES", "DISPLAY FILES", "LIMITS"},
     "5"},
};

// Every file below `root`, as paths relative to it.
std::set<fs::path> FilesBelow(const fs::path& root) {
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root));
  return files;
}

class InstalledTree : public testing::Test {
 protected:
  void SetUp() override {
    const auto run =
        test::RunBinary({TALOVEX_CMAKE, "--install", TALOVEX_BUILD_DIR, "--prefix", prefix_.path().string()}, {});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  }

  fs::path Installed(const fs::path& relative) const { return prefix_.path() / relative; }
  fs::path DataDir() const { return Installed("share/talovex"); }
  fs::path ManPath(const ManPage& page) const {
    return Installed(std::string("share/man/man") + page.section) / page.file;
  }

  // A writable copy of the installed demo board with the installed screen
  // files beside it, as the sysop's guide makes one.
  fs::path CopyOfDemo() const {
    const fs::path copy = work_ / "demo";
    fs::copy(DataDir() / "demo", copy, fs::copy_options::recursive);
    for (const char* name : test::kScreenFiles) fs::copy_file(DataDir() / name, copy / name);
    return copy;
  }

  test::TempDir prefix_;
  test::TempDir work_;
};

TEST_F(InstalledTree, HoldsTheProgramsTheScreenFilesAndTheDemoBoard) {
  for (const char* program : {"bin/talovex", "bin/talovex-preview"})
    EXPECT_TRUE((fs::status(Installed(program)).permissions() & fs::perms::others_exec) != fs::perms::none) << program;
  for (const ManPage& page : kManPages) EXPECT_TRUE(fs::is_regular_file(ManPath(page))) << page.file;

  EXPECT_TRUE(fs::is_regular_file(Installed("share/doc/talovex/USING.md")));

  const fs::path demo = test::SourceDir() / "demo";
  const std::set<fs::path> screen_files(test::kScreenFiles.begin(), test::kScreenFiles.end());
  for (const fs::path& name : screen_files)
    EXPECT_TRUE(test::ReadFile(DataDir() / name) == test::ReadFile(demo / name)) << name;

  // The board as the program reads it: not the lists the records are made
  // from, nor what a run in the source tree left in DISPLAY, nor the screen
  // files again, which are installed once, beside it.
  std::set<fs::path> board;
  for (const fs::path& file : FilesBelow(demo))
    if (file.extension() != ".txt" && file.parent_path() != "bbs/DISPLAY" && !screen_files.contains(file))
      board.insert(file);
  EXPECT_EQ(FilesBelow(DataDir() / "demo"), board);
  for (const fs::path& file : board)
    EXPECT_TRUE(test::ReadFile(DataDir() / "demo" / file) == test::ReadFile(demo / file)) << file;
  EXPECT_TRUE(fs::is_directory(DataDir() / "demo/bbs/DISPLAY"));
}

TEST_F(InstalledTree, InstalledProgramsBuildAndCheckACopyOfTheDemoBoard) {
  const fs::path copy = CopyOfDemo();
  const auto check = test::RunBinary({Installed("bin/talovex-preview").string(), "--check"}, {.cwd = copy});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;

  const auto run =
      test::RunBinary({Installed("bin/talovex").string(), "/r"}, {.cwd = copy, .stdout_path = "/dev/null"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The same display files as the built program makes of the source tree's board.
  test::TempDir reference;
  fs::copy(test::SourceDir() / "demo", reference.path(), fs::copy_options::recursive);
  for (const auto& entry : fs::directory_iterator(reference / "bbs/DISPLAY")) fs::remove(entry.path());
  ASSERT_EQ(
      test::RunBinary({test::TalovexBinary(), "/r"}, {.cwd = reference.path(), .stdout_path = "/dev/null"}).exit_code,
      0);
  const std::set<fs::path> written = FilesBelow(copy / "bbs/DISPLAY");
  EXPECT_EQ(written, FilesBelow(reference / "bbs/DISPLAY"));
  EXPECT_EQ(written.size(), 30u);
  for (const fs::path& file : written)
    EXPECT_TRUE(test::ReadFile(copy / "bbs/DISPLAY" / file).starts_with("@MOREON@\r\n")) << file;
}

// The mend for a missing screen file names the copy TaloVex installed.
TEST_F(InstalledTree, CheckSendsAMissingScreenFileToTheInstalledCopy) {
  const fs::path copy = CopyOfDemo();
  fs::remove(copy / "MENU3.ANS");
  const auto check = test::RunBinary({Installed("bin/talovex-preview").string(), "--check"}, {.cwd = copy});
  EXPECT_EQ(check.exit_code, 1) << check.out << check.err;
  EXPECT_NE(check.out.find("MENU3.ANS: error: missing: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("; copy it from TaloVex's own (" + (DataDir() / "MENU3.ANS").string() + ")\n"),
            std::string::npos)
      << check.out;
}

// The request of a control line: "SH" of ".SH NAME".
std::string MacroOf(const std::string& line) { return line.substr(1, line.find(' ') - 1); }

// The heading of a ".SH" line, without its quotes.
std::string HeadingOf(const std::string& line) {
  const std::string heading = line.substr(4);
  const bool quoted = heading.size() >= 2 && heading.front() == '"' && heading.back() == '"';
  return quoted ? heading.substr(1, heading.size() - 2) : heading;
}

// What a reader of the roff source can tell without a formatter: the page's
// title, its NAME line, its sections, and only man(7) macros.
std::vector<std::string> RoffProblems(const std::string& source, const ManPage& page) {
  static const std::set<std::string> kMacros = {"TH", "SH", "SS", "PP", "LP", "P",  "TP", "IP", "RS",  "RE",
                                                "B",  "I",  "BR", "BI", "IB", "IR", "RB", "RI", "SM",  "SB",
                                                "nf", "fi", "br", "sp", "EX", "EE", "UR", "UE", "\\\""};
  std::vector<std::string> lines;
  std::istringstream in(source);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<std::string> problems;
  std::string title = page.name;
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string th = ".TH " + title + " " + page.section + " ";
  if (lines.empty() || !lines[0].starts_with(th)) problems.push_back("no " + th + "first");
  const std::string name_line = std::string(page.name) + " \\- ";
  std::set<std::string> headings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(".") && !lines[i].starts_with("'")) continue;
    const std::string macro = MacroOf(lines[i]);
    if (!kMacros.contains(macro))
      problems.push_back("line " + std::to_string(i + 1) + ": not a man(7) macro: " + lines[i]);
    if (macro != "SH") continue;
    headings.insert(HeadingOf(lines[i]));
    if (HeadingOf(lines[i]) == "NAME" && (i + 1 == lines.size() || !lines[i + 1].starts_with(name_line)))
      problems.push_back("NAME is not followed by \"" + name_line + "...\"");
  }
  for (const std::string& section : page.sections)
    if (!headings.contains(section)) problems.push_back("no section " + section);
  return problems;
}

TEST_F(InstalledTree, ManualPagesAreManRoff) {
  for (const ManPage& page : kManPages) {
    const std::vector<std::string> problems = RoffProblems(test::ReadFile(ManPath(page)), page);
    EXPECT_TRUE(problems.empty()) << page.file << ": " << testing::PrintToString(problems);
  }
}

TEST_F(InstalledTree, ManualPagesReadWithMan) {
  const std::string man = test::FindInPath({"man"});
  if (man.empty())
    TALOVEX_MISSING_TOOL() << "man is not installed (apt-get install man-db); the roff test checks the pages";
  for (const ManPage& page : kManPages) {
    // --warnings: groff's complaints about the page come on standard error.
    const auto run = test::RunBinary({man, "--warnings", "-l", ManPath(page).string()}, {});
    EXPECT_EQ(run.exit_code, 0) << page.file << run.err;
    EXPECT_EQ(run.err, "") << page.file;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nNAME\n +" + std::string(page.name) + " +- "))) << run.out;
    for (const std::string& section : page.sections)
      EXPECT_NE(run.out.find("\n" + section + "\n"), std::string::npos) << page.file << ": " << section;
  }
}

}  // namespace
}  // namespace talovex
