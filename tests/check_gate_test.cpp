// The check as the gate of a nightly job, on copies of the demo board: the
// real talovex-preview and talovex, the README's own gate line through the
// shell, and a template as an ANSI editor saves it, normalised.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "art/screen_art.hpp"
#include "emu/colour.hpp"
#include "emu/screen_file.hpp"
#include "menus/records.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// The README's gate: the menus are built only when the check passes.
constexpr std::string_view kGate = "talovex-preview --check > check.txt && talovex /r > /dev/null";
// The same for cron, which mails whatever is printed: only a failing check
// prints anything.
constexpr std::string_view kQuietGate = "talovex-preview --quiet --check && talovex /r > /dev/null";

class CheckGate : public ::testing::Test {
 protected:
  CheckGate() { test::CopyDemoBoard(dir.path()); }

  test::ProcessResult Preview(std::vector<std::string> args) const {
    args.insert(args.begin(), TALOVEX_PREVIEW_BINARY);
    return test::RunBinary(args, {.cwd = dir.path()});
  }
  // The gate line as cron runs it, with both programs on the PATH.
  test::ProcessResult Gate(std::string_view line = kGate) const {
    const std::string path = fs::path(TALOVEX_PREVIEW_BINARY).parent_path().string() + ":" +
                             fs::path(test::TalovexBinary()).parent_path().string() + ":/usr/bin:/bin";
    return test::RunBinary({"/usr/bin/env", "-i", "PATH=" + path, "/bin/sh", "-c", std::string(line)},
                           {.cwd = dir.path()});
  }
  bool Built() const { return fs::exists(dir / "bbs" / "DISPLAY" / "MAIN10.ANS"); }
  std::vector<std::string> Lines(std::string_view text) const {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
      lines.emplace_back(text.substr(start, end - start));
    return lines;
  }
  void WriteSource(std::string_view name, std::string_view bytes) const {
    test::WriteFile(dir / "bbs" / "NWORK" / name, bytes);
  }

  test::TempDir dir;
};

// A warning leaves the gate open (the menus are built, the findings in
// check.txt, the count on standard error for cron to mail); an error
// shuts it; --strict shuts it on a warning too.
TEST_F(CheckGate, OpensOnWarningsAndStaysShutOnAnError) {
  // 32 characters: into the right column in the styles with room for 31.
  WriteSource("MESSAGE.MNU", "Message Menu\r\nR,Read the mail addressed to you!!,0\r\n");
  const test::ProcessResult open = Gate();
  EXPECT_EQ(open.exit_code, 0) << open.err;
  EXPECT_EQ(open.err, "talovex-preview: 0 errors and 1 warning found in " + dir.path().string() + "\n");
  const std::string findings = test::ReadFile(dir / "check.txt");
  EXPECT_TRUE(
      findings.starts_with("bbs/NWORK/MESSAGE.MNU:2: warning: the description has 32 characters: in the left column it "
                           "runs into the right column (style 2 has room for 31 and style 3 has room for 31); "
                           "shorten it to 31 characters to fit every style\n"))
      << findings;
  EXPECT_TRUE(Built());
  EXPECT_EQ(Preview({"--check", "--strict"}).exit_code, 1);

  fs::remove_all(dir / "bbs" / "DISPLAY");
  fs::create_directory(dir / "bbs" / "DISPLAY");
  WriteSource("MAIN.MNU", "Main Menu\r\nM,Message Menu,0\r\nm,More,0\r\n");
  const test::ProcessResult shut = Gate();
  EXPECT_EQ(shut.exit_code, 1);
  EXPECT_EQ(shut.err, "talovex-preview: 1 error and 1 warning found in " + dir.path().string() + "\n");
  EXPECT_NE(test::ReadFile(dir / "check.txt")
                .find("bbs/NWORK/MAIN.MNU:3: error: the key \"m\" is already used on line 2: callers of level 10 see "
                      "both entries, and the key calls only one; give one of them another key"),
            std::string::npos);
  EXPECT_FALSE(Built());
}

// With --quiet a night with warnings prints nothing, so cron mails
// nothing; a night with an error prints the errors alone and the count line,
// which names the board's folder and says the warnings were left out.
// --strict makes the warnings what fails, and so what is printed.
TEST_F(CheckGate, QuietPrintsOnlyWhatFailsTheCheck) {
  WriteSource("MESSAGE.MNU", "Message Menu\r\nR,Read the mail addressed to you!!,0\r\n");
  const test::ProcessResult open = Gate(kQuietGate);
  EXPECT_EQ(open.exit_code, 0) << open.err;
  EXPECT_EQ(open.out, "");
  EXPECT_EQ(open.err, "");
  EXPECT_TRUE(Built());

  const test::ProcessResult strict = Preview({"-q", "--strict", "--check"});
  EXPECT_EQ(strict.exit_code, 1);
  EXPECT_TRUE(strict.out.starts_with("bbs/NWORK/MESSAGE.MNU:2: warning: the description has 32 characters"))
      << strict.out;
  EXPECT_EQ(strict.err, "talovex-preview: 0 errors and 1 warning found in " + dir.path().string() + "\n");

  fs::remove_all(dir / "bbs" / "DISPLAY");
  fs::create_directory(dir / "bbs" / "DISPLAY");
  WriteSource("MAIN.MNU", "Main Menu\r\nM,Message Menu,0\r\nm,More,0\r\n");
  const test::ProcessResult shut = Gate(kQuietGate);
  EXPECT_EQ(shut.exit_code, 1);
  EXPECT_EQ(shut.out,
            "bbs/NWORK/MAIN.MNU:3: error: the key \"m\" is already used on line 2: callers of level 10 see both "
            "entries, and the key calls only one; give one of them another key\n");
  EXPECT_EQ(shut.err, "talovex-preview: 1 error and 1 warning found in " + dir.path().string() +
                          "; --quiet leaves the warnings out\n");
  EXPECT_FALSE(Built());
}

// A DISPLAY folder that the user who runs the check may not write into is
// an error, as talovex /r run by that user would stop at its first file:
// the board readable by nobody, its DISPLAY root's, the check run as nobody.
TEST_F(CheckGate, ADisplayFolderTheUserCannotWriteIsAnError) {
  if (::geteuid() != 0) GTEST_SKIP() << "running the check as another user takes root";
  const std::string setpriv = test::FindInPath({"setpriv"});
  ASSERT_FALSE(setpriv.empty()) << "setpriv (util-linux) is not installed";
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const auto as_nobody = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    return test::RunBinary(args, {.cwd = dir.path()});
  };
  // Where the build tree is closed to other users, a copy of the program
  // in the board is run instead.
  std::string preview = TALOVEX_PREVIEW_BINARY;
  if (as_nobody({"/usr/bin/test", "-x", preview}).exit_code != 0) {
    fs::copy_file(preview, dir / "talovex-preview");
    preview = (dir / "talovex-preview").string();
  }
  const test::ProcessResult check = as_nobody({preview, "--check"});
  EXPECT_EQ(check.exit_code, 1) << check.err;
  EXPECT_EQ(check.out,
            "bbs/DISPLAY: error: cannot be written (Permission denied, error 13): talovex /r run by nobody (uid "
            "65534) stops at the first display file, and no menu is built; run the check and talovex /r as the "
            "folder's owner, root, or give it to nobody (chown nobody bbs/DISPLAY)\n");
  EXPECT_EQ(Preview({"--check"}).exit_code, 0) << "the folder's owner may write it";

  // And talovex /r, run by that user, says the same of the folder.
  std::string talovex = test::TalovexBinary();
  if (as_nobody({"/usr/bin/test", "-x", talovex}).exit_code != 0) {
    fs::copy_file(talovex, dir / "talovex");
    talovex = (dir / "talovex").string();
  }
  const test::ProcessResult run = as_nobody({talovex, "/r"});
  EXPECT_EQ(run.exit_code, EACCES);
  EXPECT_EQ(run.err,
            "talovex: cannot create ./bbs/DISPLAY/MAIN10.ANS: Permission denied: the user nobody (uid 65534) may "
            "not write into the folder ./bbs/DISPLAY, which belongs to root; run talovex as root, or give the folder "
            "to nobody (chown nobody ./bbs/DISPLAY) (error 13)\n");
  EXPECT_FALSE(Built());
}

// The README's configuration filled as a sysop fills it, with the Sysop
// entries at level 255: its one finding is true (the menu written once
// keeps level 0's entries, none) and says what to do; nothing else is found.
TEST_F(CheckGate, TheReadmeConfigurationGetsOnlyItsTrueWarning) {
  test::WriteFile(dir / "TALOVEX.CFG", "bbs\r\nThe Rusty Modem BBS\r\n10\r\n20\r\n100\r\n\r\n");
  std::string sysop = test::ReadFile(dir / "bbs" / "NWORK" / "Sysop.MNU");
  for (std::size_t at = 0; (at = sysop.find(",0\r\n", at)) != std::string::npos; at += 6)
    sysop.replace(at, 4, ",255\r\n");
  WriteSource("Sysop.MNU", sysop);
  const test::ProcessResult check = Preview({"--check"});
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(check.out,
            "TALOVEX.CFG:6: warning: level 0 sees no entry of the SYSOP MENU (SYSOPALL.ANS): its display file shows "
            "an empty menu; the SYSOP MENU is written once and keeps the menu of the last level line, which is the "
            "empty one (level 0): give its entries level 0 (the main menu's entry keeps callers out)\n");
}

// A description too long for its column is the source's finding, with its
// line, and never blamed on the templates whose art it would run over.
TEST_F(CheckGate, ATooLongDescriptionIsTheSourcesFindingNotTheTemplates) {
  WriteSource("MAIN.MNU",
              "Main Menu\r\nM,Message Menu,0\r\nF,File Menu and the long list of every file area we have,0\r\n");
  const test::ProcessResult check = Preview({"--check"});
  EXPECT_EQ(check.exit_code, 0);
  const std::vector<std::string> lines = Lines(check.out);
  ASSERT_EQ(lines.size(), 2u) << check.out;
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("bbs/NWORK/MAIN.MNU:3: warning: ")) << line;
}

// A control byte in a record's name reaches the callers' terminals: an
// error that names the record file, the record and the demo's line.
TEST_F(CheckGate, AControlByteInARecordNameIsNamedWhereItStands) {
  std::string records = test::ReadFile(dir / "bbs" / "MWORK" / "MCONF.DAT");
  records[256 + kConferenceRecord.name_offset + 2] = '\f';  // "Lo\fal Chatter"
  test::WriteFile(dir / "bbs" / "MWORK" / "MCONF.DAT", records);
  const test::ProcessResult check = Preview({"--check"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_TRUE(
      check.out.starts_with("bbs/MWORK/MCONF.DAT:record 2 (line 5 of conferences.txt): error: the text holds "
                            "a form feed (FF), which clears the screen"))
      << check.out;
}

// What an ANSI editor saves for an 80x24 picture: "ESC[0m", then each row
// as its 80 glyphs with a full colour sequence ("ESC[0;1;5;3f;4bm", bold
// and blink only where set) wherever the colour changes, ended by CR LF
// with no cursor placement anywhere; then a Ctrl-Z and a SAUCE record of
// the editor's (title, author, group, date, 80x24, no flags).
std::string AsAnEditorSavesIt(const Screen& screen) {
  std::string file = "\x1b[0m";
  int attr = -1;
  for (int row = 0; row < kRows - 1; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const Cell& cell = screen.At(col, row);
      if (cell.attr != attr) {
        attr = cell.attr;
        file += "\x1b[0;";
        if (attr & kBrightBit) file += "1;";
        if (attr & kBlinkBit) file += "5;";
        file += std::string(ForegroundParameter(ForegroundOf(cell.attr))) + ";" +
                std::string(BackgroundParameter(BackgroundOf(cell.attr))) + "m";
      }
      file.push_back(static_cast<char>(cell.ch));
    }
    file += "\r\n";
  }
  const Sauce sauce{
      .title = "Harbour at night", .author = "Jo", .group = "Mimic", .date = "19960412", .rows = 24, .flags = 0};
  return file + kEndOfText + EncodeSauce(sauce, file.size());
}

Screen DrawnByTalovex(const fs::path& file) {
  ArtScan scan;
  EXPECT_TRUE(ScanScreenFile(file, scan)) << file;
  return scan.screen;
}

std::vector<std::string> FindingsOf(const std::string& out, std::string_view file) {
  std::vector<std::string> found;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    if (out.compare(start, file.size() + 1, std::string(file) + ":") == 0)
      found.push_back(out.substr(start, end - start));
  return found;
}

// The editor's file places the cursor nowhere, so it is drawn from wherever
// the screen before it left the cursor: an error, and its rows a warning,
// both with the fix; normalised, it draws the same picture cell for cell,
// keeps its SAUCE record, and the check is clean. The input is never written
// over unless OUT names it.
TEST_F(CheckGate, ATemplateFromAnAnsiEditorFailsTheCheckAndNormalises) {
  const std::string editor = AsAnEditorSavesIt(DrawnByTalovex(dir / "MENU1.ANS"));
  test::WriteFile(dir / "MENU1.ANS", editor);
  const Screen picture = DrawnByTalovex(dir / "MENU1.ANS");

  const test::ProcessResult before = Preview({"--check"});
  EXPECT_EQ(before.exit_code, 1) << before.out;
  const std::vector<std::string> findings = FindingsOf(before.out, "MENU1.ANS");
  ASSERT_EQ(findings.size(), 2u) << before.out;
  EXPECT_TRUE(
      findings[0].starts_with("MENU1.ANS: error: line 1 of the file draws before the screen is cleared (ESC[2J) or "
                              "the cursor placed (ESC[row;colH), so TaloVex draws it from wherever the screen "
                              "before it left the cursor"))
      << findings[0];
  EXPECT_TRUE(findings[1].starts_with("MENU1.ANS: warning: 23 rows end in a line end after column 80")) << findings[1];
  for (const std::string& finding : findings)
    EXPECT_NE(finding.find("talovex-preview --normalise MENU1.ANS MENU1.ANS"), std::string::npos) << finding;

  const test::ProcessResult copy = Preview({"--normalise", "MENU1.ANS", "NEW.ANS"});
  ASSERT_EQ(copy.exit_code, 0) << copy.err;
  EXPECT_EQ(test::ReadFile(dir / "MENU1.ANS"), editor) << "the input stays as it was";
  const test::ProcessResult piped = Preview({"--normalise", "MENU1.ANS"});
  EXPECT_EQ(piped.out, test::ReadFile(dir / "NEW.ANS"));

  const test::ProcessResult in_place = Preview({"--normalise", "MENU1.ANS", "MENU1.ANS"});
  ASSERT_EQ(in_place.exit_code, 0) << in_place.err;
  const std::string normalised = test::ReadFile(dir / "MENU1.ANS");
  EXPECT_EQ(normalised, test::ReadFile(dir / "NEW.ANS"));
  EXPECT_TRUE(DrawnByTalovex(dir / "MENU1.ANS").cells == picture.cells);
  const std::optional<SauceTail> tail = DecodeSauce(normalised, normalised.size());
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->sauce.title, "Harbour at night");
  EXPECT_EQ(tail->sauce.author, "Jo");
  EXPECT_EQ(tail->text_size, normalised.find(kEndOfText));

  const test::ProcessResult after = Preview({"--check", "--strict"});
  EXPECT_EQ(after.exit_code, 0) << after.out;
  EXPECT_EQ(after.err, "talovex-preview: no problems found in " + dir.path().string() + "\n");
}

// A file already in the form, as the demo's art is, comes back byte for
// byte: the same rows, colours and SAUCE record.
TEST_F(CheckGate, NormalisingAFileInTheFormChangesNoByte) {
  for (const char* name : {"TALOVEX.ANS", "MENU1.ANS", "MENU2.ANS", "MENU3.ANS", "MENU4.ANS"}) {
    const test::ProcessResult run = Preview({"--normalise", name});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == test::ReadFile(dir / name)) << name;
  }
}

TEST_F(CheckGate, NormaliseRefusesWhatItCannotDo) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } kCases[] = {
      {.args = {"--normalise"},
       .exit_code = 2,
       .err = "talovex-preview: --normalise takes IN and at most one OUT\n"
              "Try 'talovex-preview --help' for more information.\n"},
      {.args = {"--normalise", "MENU1.ANS", "--png", "x"},
       .exit_code = 2,
       .err = "talovex-preview: --normalise takes only IN and OUT; it does not combine with other options\n"
              "Try 'talovex-preview --help' for more information.\n"},
      {.args = {"--strict"},
       .exit_code = 2,
       .err = "talovex-preview: --strict goes with --check\nTry 'talovex-preview --help' for more information.\n"},
      {.args = {"--normalise", "NONE.ANS", "OUT.ANS"},
       .exit_code = 1,
       .err = "talovex-preview: cannot read NONE.ANS: No such file or directory (error 2)\n"},
  };
  for (const auto& c : kCases) {
    const test::ProcessResult run = Preview(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args.back();
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(fs::exists(dir / "OUT.ANS"));
}

}  // namespace
}  // namespace talovex
