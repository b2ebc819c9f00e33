// The nightly job as cron runs it (an empty environment, standard input and
// output on /dev/null): whatever keeps a kind or the whole run from being
// built is one line on standard error, naming the file and what to do,
// while the exit code and the console stream stay what they always were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/entry.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// Far beyond anything read, and instant as a sparse file.
constexpr std::uintmax_t kSparse = std::uintmax_t{64} << 30;
const std::string kTooLarge =
    "the file is too large (68719476736 bytes; a text file is read up to 64 MiB, a record "
    "file up to 65535 records)";
const std::string kDamaged = " (the file is damaged: put a good copy in its place)";

void Sparse(const fs::path& file) {
  test::WriteFile(file, "");
  fs::resize_file(file, kSparse);
}

void DosText(const fs::path& file, const std::string& lf_text) { test::WriteFile(file, lf_text); }

struct Night {
  const char* name;
  std::function<void(const fs::path&)> spoil;
  // The one line on standard error; "{here}" is the board's folder.
  std::string line;
  int exit_code = 0;
  // A display file that the run still writes, and one it must not.
  const char* built = "MAIN10.ANS";
  const char* not_built = nullptr;
  // What the check says of the same file, where it names it.
  std::string check;
};

void PrintTo(const Night& c, std::ostream* os) { *os << c.name; }

class NightJob : public ::testing::TestWithParam<Night> {
 protected:
  NightJob() {
    test::CopyDemoBoard(dir.path());
    GetParam().spoil(dir.path());
  }
  std::string Line() const {
    std::string line = GetParam().line;
    if (const std::size_t at = line.find("{here}"); at != std::string::npos)
      line.replace(at, 6, fs::canonical(dir.path()).string());
    return line + "\n";
  }
  // The console stream and the exit code of an in-process run, with the
  // failures told or not.
  std::pair<std::string, int> InProcess(bool tell) {
    MemoryDisplay display;
    ScriptedKeys keys;
    Console console(display, keys, [] {});
    test::FixedSeedRandom random(5);
    Program program(console, random, {"/r"}, dir.path());
    program.tell_failures = tell;
    const RunResult result = RunTalovex(program);
    return {display.bytes(), result.exit_code};
  }
  test::TempDir dir;
};

TEST_P(NightJob, OneLineOnStandardErrorAndNothingElseChanges) {
  const Night& c = GetParam();
  const auto start = std::chrono::steady_clock::now();
  const test::ProcessResult run = test::RunBinary(
      {"/usr/bin/env", "-i", test::TalovexBinary(), "/r"},
      {.cwd = dir.path(), .stdin_path = "/dev/null", .stdout_path = "/dev/null", .timeout_seconds = 40});
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_code, c.exit_code);
  std::string line = Line();
  if (const std::size_t at = line.find("{style}"); at != std::string::npos && run.err.size() > at)
    line.replace(at, 7, run.err.substr(at, 1));
  EXPECT_EQ(run.err, line);
  // No error screen waits for an Enter that cannot come, and no file is read
  // to its end that is far beyond any board's.
  EXPECT_LT(seconds, 10.0);
  const fs::path display = dir / "bbs" / "DISPLAY";
  if (c.built != nullptr) {
    EXPECT_TRUE(fs::exists(display / c.built));
  }
  if (c.not_built != nullptr) {
    EXPECT_FALSE(fs::exists(display / c.not_built));
  }
  // Telling the failures changes neither the console stream nor the exit.
  const auto [told, told_exit] = InProcess(true);
  const auto [quiet, quiet_exit] = InProcess(false);
  EXPECT_EQ(told_exit, quiet_exit);
  EXPECT_TRUE(told == quiet) << "the console streams differ";
  if (!c.check.empty()) {
    const test::ProcessResult check = test::RunBinary({TALOVEX_PREVIEW_BINARY, "--check"}, {.cwd = dir.path()});
    EXPECT_NE(check.out.find(c.check), std::string::npos) << check.out;
  }
}

const std::string kCfg = "TALOVEX.CFG";

INSTANTIATE_TEST_SUITE_P(
    Cron, NightJob,
    ::testing::Values(
        Night{.name = "SourceMissing",
              .spoil = [](const fs::path& d) { fs::remove(d / "bbs/NWORK/MAIN.MNU"); },
              .line = "talovex: cannot open ./bbs/NWORK/MAIN.MNU: No such file or directory; the Main Menu is not "
                      "built (write it, or copy it into ./bbs/NWORK)",
              .built = "FILE10.ANS",
              .not_built = "MAIN10.ANS"},
        Night{.name = "RecordsMissing",
              .spoil = [](const fs::path& d) { fs::remove(d / "bbs/MWORK/FAREA.DAT"); },
              .line = "talovex: cannot open ./bbs/MWORK/FAREA.DAT: No such file or directory; the File Area "
                      "Directory List is not built (write it, or copy it into ./bbs/MWORK)",
              .not_built = "DIRS10.ANS"},
        Night{.name = "SourceIsAFolder",
              .spoil =
                  [](const fs::path& d) {
                    fs::remove(d / "bbs/NWORK/Doors.MNU");
                    fs::create_directory(d / "bbs/NWORK/Doors.MNU");
                  },
              .line = "talovex: cannot open ./bbs/NWORK/Doors.MNU: Is a directory; the Doors Menu is not built (a "
                      "folder stands at its name: put the file there instead)",
              .not_built = "Door10.ANS"},
        Night{.name = "WorkFolderMissing",
              .spoil = [](const fs::path& d) { fs::remove_all(d / "bbs/NWORK"); },
              .line = "talovex: the folder ./bbs/NWORK is not there; the menus read from it are not built (make it, "
                      "and copy the BBS's NWORK files into it)",
              .built = "MSG10.ANS",
              .not_built = "MAIN10.ANS"},
        Night{.name = "WorkFolderIsAFile",
              .spoil =
                  [](const fs::path& d) {
                    fs::remove_all(d / "bbs/MWORK");
                    test::WriteFile(d / "bbs/MWORK", "");
                  },
              .line = "talovex: ./bbs/MWORK is a file, not a folder; the menus read from it are not built (put the "
                      "BBS's MWORK folder in its place)",
              .not_built = "MSG10.ANS"},
        Night{.name = "SourceLinesEndInLfAlone",
              .spoil = [](const fs::path& d) { DosText(d / "bbs/NWORK/MAIN.MNU", "header\nA,Entry,0\n"); },
              .line = "talovex: ./bbs/NWORK/MAIN.MNU: its lines end in LF alone; DOS text needs CR LF (unix2dos "
                      "./bbs/NWORK/MAIN.MNU); the menu is built without entries"},
        Night{.name = "NoConfiguration",
              .spoil = [](const fs::path& d) { fs::remove(d / kCfg); },
              .line = "talovex: cannot open ./TALOVEX.CFG: No such file or directory; nothing is built (write "
                      "TALOVEX.CFG in {here}, the folder talovex is started in: see talovex(5))",
              .built = nullptr,
              .not_built = "MAIN10.ANS"},
        Night{.name = "ConfigurationLinesEndInLfAlone",
              .spoil = [](const fs::path& d) { DosText(d / kCfg, "bbs\nThe Rusty Modem\n10\n"); },
              .line = "talovex: ./TALOVEX.CFG: its lines end in LF alone; DOS text needs CR LF (unix2dos "
                      "./TALOVEX.CFG); nothing is built",
              .built = nullptr,
              .not_built = "MAIN10.ANS"},
        Night{.name = "HomeMissing",
              .spoil = [](const fs::path& d) { test::WriteFile(d / kCfg, "C:\\TRIBBS\r\nX\r\n10\r\n"); },
              .line = "talovex: the BBS home C:\\TRIBBS (line 1 of TALOVEX.CFG) is /TRIBBS here, which is no folder; "
                      "nothing is built (if drive C: is a folder of a DOS emulator, say which in ./TALOVEX.DRV: "
                      "C=/home/bbs/.dosemu/drive_c)",
              .built = nullptr,
              .check =
                  "TALOVEX.CFG:1: drive C: is the root, as no setting names it, so the BBS home C:\\TRIBBS is "
                  "/TRIBBS\nTALOVEX.CFG:1: error: the BBS home \"C:\\TRIBBS\\\" is no folder here (/TRIBBS/): no menu "
                  "source can be read (if drive C: is a folder of a DOS emulator, say which in TALOVEX.DRV: "
                  "C=/home/bbs/.dosemu/drive_c)"},
        // Every path would be cut at the NUL, and read and written elsewhere.
        Night{.name = "HomeLineHoldsANul",
              .spoil = [](const fs::path& d) { test::WriteFile(d / kCfg, std::string("bb\0s\r\nX\r\n10\r\n", 11)); },
              .line = "talovex: cannot use the BBS home \"bb\\x00s\" (line 1 of TALOVEX.CFG): a NUL byte cuts every "
                      "path at it; correct line 1 of ./TALOVEX.CFG (error 22)",
              .exit_code = EINVAL,
              .built = nullptr},
        Night{.name = "ConfigurationEmpty",
              .spoil = [](const fs::path& d) { test::WriteFile(d / kCfg, ""); },
              .line = "talovex: ./TALOVEX.CFG is empty; nothing is built (write the BBS home, its name and a security "
                      "level in it, one a line, each ended by CR LF: see talovex(5))",
              .built = nullptr},
        // The line names the file as it was found.
        Night{.name = "HomeMissingInALowerCaseConfiguration",
              .spoil =
                  [](const fs::path& d) {
                    fs::remove(d / kCfg);
                    test::WriteFile(d / "talovex.cfg", "board\r\nX\r\n10\r\n");
                  },
              .line = "talovex: the BBS home board (line 1 of talovex.cfg) is ./board here, which is no folder; "
                      "nothing is built (correct line 1 of talovex.cfg)",
              .built = nullptr},
        Night{.name = "DriveFileTooLarge",
              .spoil = [](const fs::path& d) { Sparse(d / "TALOVEX.DRV"); },
              .line = "talovex: ./TALOVEX.DRV: cannot be read (the file is too large (68719476736 bytes; it is read "
                      "up to 64 KiB)); its drive letters are taken from the root"},
        Night{.name = "RelativeHomeMissing",
              .spoil = [](const fs::path& d) { test::WriteFile(d / kCfg, "board\r\nX\r\n10\r\n"); },
              .line = "talovex: the BBS home board (line 1 of TALOVEX.CFG) is ./board here, which is no folder; "
                      "nothing is built (correct line 1 of TALOVEX.CFG)",
              .built = nullptr},
        Night{.name = "DriveFolderMissing",
              .spoil =
                  [](const fs::path& d) {
                    test::WriteFile(d / kCfg, "C:\\TRIBBS\r\nX\r\n10\r\n");
                    test::WriteFile(d / "talovex.drv", "c=/nowhere/drive_c\n");
                  },
              .line = "talovex: the BBS home C:\\TRIBBS (line 1 of TALOVEX.CFG) is /nowhere/drive_c/TRIBBS here, "
                      "which is no folder; nothing is built (drive C: is /nowhere/drive_c by talovex.drv line 1, a "
                      "folder that is not there: correct that setting)",
              .built = nullptr},
        Night{.name = "DisplayFolderMissing",
              .spoil = [](const fs::path& d) { fs::remove_all(d / "bbs/DISPLAY"); },
              .line = "talovex: cannot create ./bbs/DISPLAY/MAIN10.ANS: the folder ./bbs/DISPLAY is not there (make "
                      "it: the BBS shows its menus from it) (error 2)",
              .exit_code = ENOENT,
              .built = nullptr},
        // The home found in another letter case: one spelling for both.
        Night{.name = "DisplayFolderMissingInAHomeOfOtherCase",
              .spoil =
                  [](const fs::path& d) {
                    fs::remove_all(d / "bbs/DISPLAY");
                    fs::rename(d / "bbs", d / "Bbs");
                  },
              .line = "talovex: cannot create ./Bbs/DISPLAY/MAIN10.ANS: the folder ./Bbs/DISPLAY is not there (make "
                      "it: the BBS shows its menus from it) (error 2)",
              .exit_code = ENOENT,
              .built = nullptr},
        Night{.name = "SourceTooLarge",
              .spoil = [](const fs::path& d) { Sparse(d / "bbs/NWORK/Sysop.MNU"); },
              .line = "talovex: cannot open ./bbs/NWORK/Sysop.MNU: " + kTooLarge +
                      "; the SysOp Menu is not built, as for a missing file" + kDamaged,
              .not_built = "SYSOPALL.ANS",
              .check = "bbs/NWORK/Sysop.MNU: error: cannot be read (" + kTooLarge + ")"},
        Night{.name = "RecordsTooLarge",
              .spoil = [](const fs::path& d) { Sparse(d / "bbs/MWORK/MCONF.DAT"); },
              .line = "talovex: cannot open ./bbs/MWORK/MCONF.DAT: " + kTooLarge +
                      "; the Conference List Menu is not built, as for a missing file" + kDamaged,
              .not_built = "MSG10.ANS",
              .check = "bbs/MWORK/MCONF.DAT: error: cannot be read (" + kTooLarge + ")"},
        Night{.name = "ConfigurationTooLarge",
              .spoil = [](const fs::path& d) { Sparse(d / kCfg); },
              .line = "talovex: cannot open ./TALOVEX.CFG: " + kTooLarge + "; halting as without a configuration" +
                      kDamaged,
              .built = nullptr,
              .not_built = "MAIN10.ANS",
              .check = "TALOVEX.CFG: error: cannot be read (" + kTooLarge + ")"},
        Night{.name = "TemplatesTooLarge",
              .spoil =
                  [](const fs::path& d) {
                    for (const char* name : {"MENU1.ANS", "MENU2.ANS", "MENU3.ANS"}) Sparse(d / name);
                  },
              // Whichever style the first kind draws.
              .line = "talovex: cannot open ./MENU{style}.ANS: " + kTooLarge + " (error 27)",
              .exit_code = EFBIG,
              .built = nullptr,
              .not_built = "MAIN10.ANS",
              .check = "MENU1.ANS: error: cannot be read (" + kTooLarge + ")"}),
    [](const auto& each) { return std::string(each.param.name); });

// A board copied from a DOS emulator's drive C:, in lower case, its home
// written as the BBS writes it: TALOVEX.DRV says where C: is, and it works
// from cron's empty environment; the variable wins for one run.
TEST(EmulatedDrive, AMappedDriveIsFoundWithoutRegardToCase) {
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  const fs::path home = dir / "emulator/drive_c/tribbs";
  fs::create_directories(home);
  for (const char* folder : {"NWORK", "MWORK", "DISPLAY"}) {
    std::string lower = folder;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    fs::rename(dir / "bbs" / folder, home / lower);
  }
  fs::remove_all(dir / "bbs");
  test::WriteFile(dir / "TALOVEX.CFG", "C:\\TRIBBS\r\nThe Rusty Modem BBS\r\n10\r\n\r\n");
  test::WriteFile(dir / "Talovex.Drv", "# dosemu2's drive C:\nC=emulator/drive_c\n");

  const std::vector<std::string> env = {"/usr/bin/env", "-i"};
  const auto run = [&](std::vector<std::string> args) {
    args.push_back(test::TalovexBinary());
    args.push_back("/r");
    return test::RunBinary(args, {.cwd = dir.path(), .stdin_path = "/dev/null", .stdout_path = "/dev/null"});
  };
  const test::ProcessResult mapped = run(env);
  EXPECT_EQ(mapped.exit_code, 0);
  EXPECT_EQ(mapped.err, "");
  const test::ProcessResult check =
      test::RunBinary({"/usr/bin/env", "-i", TALOVEX_PREVIEW_BINARY, "--check"}, {.cwd = dir.path()});
  EXPECT_EQ(check.exit_code, 0) << check.out;
  EXPECT_TRUE(
      check.out.starts_with("TALOVEX.CFG:1: drive C: is ./emulator/drive_c by Talovex.Drv line 2, so the BBS "
                            "home C:\\TRIBBS is ./emulator/drive_c/tribbs\n"))
      << check.out;
  EXPECT_TRUE(fs::exists(home / "display/MAIN10.ANS"));
  EXPECT_TRUE(fs::exists(home / "display/MSGALL.ANS"));
  // Checked from the folder above, the drive's folder is still the board's.
  const test::ProcessResult from_above =
      test::RunBinary({"/usr/bin/env", "-i", TALOVEX_PREVIEW_BINARY, "--check", dir.path().filename().string()},
                      {.cwd = dir.path().parent_path()});
  EXPECT_EQ(from_above.exit_code, 0) << from_above.out;

  fs::create_directories(dir / "elsewhere");
  const test::ProcessResult variable = run({"/usr/bin/env", "-i", "TALOVEX_DRIVE_C=" + (dir / "elsewhere").string()});
  EXPECT_EQ(variable.exit_code, 0);
  EXPECT_EQ(variable.err, "talovex: the BBS home C:\\TRIBBS (line 1 of TALOVEX.CFG) is " +
                              (dir / "elsewhere/TRIBBS").string() +
                              " here, which is no folder; nothing is built (drive C: is " +
                              (dir / "elsewhere").string() + " by TALOVEX_DRIVE_C: correct that setting)\n");
}

}  // namespace
}  // namespace talovex
