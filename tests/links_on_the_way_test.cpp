// Another user's link in a sticky folder that everyone may write into (as
// /tmp is) is never followed on the way to the display files, whatever
// fs.protected_symlinks says: not as the BBS home, nor as a drive's folder,
// nor as DISPLAY, nor behind a link of the sysop's own. The run stops before
// anything is written, in one line that names the link.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// Where each case lays its links: the board to run in, a shared sticky
// folder, and the victim's folder the links aim at, which must stay empty.
struct Layout {
  fs::path board;
  fs::path shared;
  fs::path victim;
  uid_t nobody;
};

void ForeignLink(const fs::path& target, const fs::path& link, uid_t owner) {
  fs::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
}

// The board's NWORK and MWORK moved to `home`, its DISPLAY to the victim's
// folder.
void MoveBoardTo(const Layout& at, const fs::path& home) {
  fs::create_directories(home);
  for (const char* folder : {"NWORK", "MWORK"}) fs::rename(at.board / "bbs" / folder, home / folder);
  fs::remove_all(at.board / "bbs");
}

struct Case {
  const char* name;
  // Lays out the board; the link the line names, relative to `shared`.
  std::function<void(const Layout&)> lay;
  const char* home_line;  // TALOVEX.CFG's line 1; {shared} stands for the folder
  const char* drive_file = nullptr;
  const char* display;  // the folder the line names, under {shared} or {board}
  const char* link;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Filled(std::string text, const Layout& at) {
  for (const auto& [key, value] : {std::pair<std::string, fs::path>{"{shared}", at.shared}, {"{board}", at.board}}) {
    if (const std::size_t found = text.find(key); found != std::string::npos)
      text.replace(found, key.size(), value.string());
  }
  return text;
}

const Case kCases[] = {
    {.name = "TheBbsHome",
     .lay =
         [](const Layout& at) {
           MoveBoardTo(at, at.victim / "bbs");
           fs::create_directory(at.victim / "bbs/DISPLAY");
           ForeignLink(at.victim / "bbs", at.shared / "bbs", at.nobody);
         },
     .home_line = "{shared}/bbs",
     .display = "{shared}/bbs/DISPLAY",
     .link = "{shared}/bbs"},
    {.name = "ADrivesFolder",
     .lay =
         [](const Layout& at) {
           MoveBoardTo(at, at.victim / "TRIBBS");
           fs::create_directory(at.victim / "TRIBBS/DISPLAY");
           ForeignLink(at.victim, at.shared / "drive_c", at.nobody);
         },
     .home_line = "C:\\TRIBBS",
     .drive_file = "C={shared}/drive_c\n",
     .display = "{shared}/drive_c/TRIBBS/DISPLAY",
     .link = "{shared}/drive_c"},
    {.name = "TheDisplayFolder",
     .lay =
         [](const Layout& at) {
           MoveBoardTo(at, at.shared);
           ForeignLink(at.victim, at.shared / "DISPLAY", at.nobody);
         },
     .home_line = "{shared}",
     .display = "{shared}/DISPLAY",
     .link = "{shared}/DISPLAY"},
    // The sysop's own link, anywhere, aimed at another user's link.
    {.name = "BehindTheSysopsOwnLink",
     .lay =
         [](const Layout& at) {
           MoveBoardTo(at, at.victim / "bbs");
           fs::create_directory(at.victim / "bbs/DISPLAY");
           ForeignLink(at.victim / "bbs", at.shared / "hop", at.nobody);
           fs::create_symlink(at.shared / "hop", at.board / "bbs");
         },
     .home_line = "bbs",
     .display = "./bbs/DISPLAY",
     .link = "{shared}/hop"},
};

class LinksOnTheWay : public ::testing::TestWithParam<Case> {};

TEST_P(LinksOnTheWay, AnotherUsersLinkStopsTheRunBeforeAnythingIsWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a link another user's takes root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const Case& c = GetParam();
  test::TempDir board;
  test::TempDir shared_parent;
  test::TempDir victim;
  test::CopyDemoBoard(board.path());
  const Layout at{
      .board = board.path(), .shared = shared_parent / "tmp", .victim = victim.path(), .nobody = nobody->pw_uid};
  fs::create_directory(at.shared);
  ASSERT_EQ(::chown(at.shared.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(at.shared.c_str(), 01777), 0);
  c.lay(at);
  test::WriteFile(board / "TALOVEX.CFG", Filled(c.home_line, at) + "\r\nThe Rusty Modem BBS\r\n10\r\n\r\n");
  if (c.drive_file != nullptr) test::WriteFile(board / "TALOVEX.DRV", Filled(c.drive_file, at));
  std::set<fs::path> before;
  for (const auto& entry : fs::recursive_directory_iterator(victim.path())) before.insert(entry.path());

  const test::ProcessResult run =
      test::RunBinary({"/usr/bin/env", "-i", test::TalovexBinary(), "/r"},
                      {.cwd = board.path(), .stdin_path = "/dev/null", .stdout_path = "/dev/null"});
  EXPECT_EQ(run.exit_code, EACCES);
  EXPECT_EQ(run.err, "talovex: cannot write into " + Filled(c.display, at) + ": its path goes through " +
                         Filled(c.link, at) +
                         ", a symbolic link in a sticky folder that anyone may write into, owned by another user: it "
                         "is not followed (as the kernel's fs.protected_symlinks refuses it); name the folder it "
                         "leads to instead, or remove the link (error 13)\n");
  std::set<fs::path> after;
  for (const auto& entry : fs::recursive_directory_iterator(victim.path())) after.insert(entry.path());
  EXPECT_EQ(after, before);

  // The same links made the sysop's own are followed, as the kernel would.
  for (const auto& entry : fs::recursive_directory_iterator(at.shared)) {
    if (entry.is_symlink()) {
      ASSERT_EQ(::lchown(entry.path().c_str(), 0, 0), 0);
    }
  }
  const test::ProcessResult own =
      test::RunBinary({"/usr/bin/env", "-i", test::TalovexBinary(), "/r"},
                      {.cwd = board.path(), .stdin_path = "/dev/null", .stdout_path = "/dev/null"});
  EXPECT_EQ(own.exit_code, 0) << own.err;
  EXPECT_EQ(own.err, "");
}

INSTANTIATE_TEST_SUITE_P(Links, LinksOnTheWay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace talovex
