// talovex-preview --watch on a real folder: a changed menu source and a
// changed template are picked up through inotify, built into the scratch
// board by the real talovex, and the BBS's own DISPLAY stays as it was. The
// board is read as talovex reads it (its drive settings, regular files only),
// a browser is shown the gallery and nothing else, a full disk is one line,
// and the scratch folder, under TMPDIR, goes at every ending.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/chromium.hpp"
#include "support/missing_tool.hpp"
#include "support/program_bench.hpp"
#include "support/pty_session.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

int Occurrences(const std::string& text, std::string_view what) {
  int count = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++count;
  return count;
}

// How many builds the workbench has said it finished.
int Builds(const test::PtySession& session) { return Occurrences(session.output(), "workbench: built "); }

// An environment variable set for one test, as it was again after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The workbench in a board's folder, its scratch folder under a TMPDIR of
// the test's own (the test's other folders are made elsewhere).
class Workbench : public ::testing::Test {
 protected:
  test::PtySession Start(const fs::path& board, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{TALOVEX_PREVIEW_BINARY, "--watch"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ScopedVariable tmpdir("TMPDIR", tmp_.path().string());
    return test::PtySession(args, {.cwd = board, .rows = 50});
  }
  // The scratch folder the workbench said it builds into.
  static fs::path ScratchOf(const test::PtySession& session) {
    std::smatch scratch;
    const std::string out = session.output();
    return std::regex_search(out, scratch, std::regex("building into (\\S+)")) ? fs::path(scratch[1].str())
                                                                               : fs::path();
  }
  static int PortOf(const test::PtySession& session) {
    std::smatch port;
    const std::string out = session.output();
    return std::regex_search(out, port, std::regex("serving 127\\.0\\.0\\.1:([0-9]+)")) ? std::stoi(port[1]) : -1;
  }

  test::TempDir tmp_;
};

TEST_F(Workbench, BuildsEveryChangeIntoItsScratchBoardAndNeverIntoTheBbs) {
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  test::PtySession session = Start(board.path());
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 1; }, "the first build"));
  const fs::path scratch = ScratchOf(session);
  EXPECT_EQ(scratch.parent_path(), tmp_.path()) << "the scratch folder is made under TMPDIR";
  const fs::path display = scratch / "board" / "bbs" / "DISPLAY";
  const auto main_menu = [&] { return test::ReadFile(test::FindIgnoringCase(display, "MAIN10.ANS")); };
  EXPECT_NE(main_menu().find("Message menu"), std::string::npos);
  // Looked at while a build may be taking the scratch board away.
  const auto main_menu_shows = [&](std::string_view text) {
    try {
      return main_menu().find(text) != std::string::npos;
    } catch (const std::exception&) {
      return false;
    }
  };

  // A source saved with a new entry.
  test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU",
                  "Main menu\r\nM,Message menu,10\r\nZ,Zebra stripes,10\r\nS,Sysop menu,20\r\n");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 2; }, "a build after the source"));
  EXPECT_NE(main_menu().find("Zebra stripes"), std::string::npos);

  // Every template saved with a mark on the row every page keeps.
  for (LayoutStyle style = 1; style <= 4; ++style)
    test::WriteFile(board / TemplateName(style), test::SmallTemplate(style) + "\x1b[1;40H\x1b[0;37;40m%");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) >= 3; }, "a build after the art"));
  EXPECT_NE(main_menu().find('%'), std::string::npos);

  // A source moved in from another folder, as an editor that saves beside
  // and renames does: the folder sees only the name arrive.
  test::TempDir elsewhere;
  test::WriteFile(elsewhere / "MAIN.MNU", "Main menu\r\nQ,Quokka tours,10\r\n");
  const int built = Builds(session);
  fs::rename(elsewhere / "MAIN.MNU", board / "bbs" / "NWORK" / "MAIN.MNU");
  EXPECT_TRUE(
      session.WaitUntil([&](const test::PtySession& s) { return Builds(s) > built && main_menu_shows("Quokka tours"); },
                        "a build after the source moved in"));

  EXPECT_TRUE(fs::is_empty(board / "bbs" / "DISPLAY")) << "the BBS's own DISPLAY is never written";
  EXPECT_TRUE(fs::exists(scratch / "gallery" / "gallery.html"));
}

// A board whose home is C:\TRIBBS under a DOS emulator, its drive C: a
// folder of this machine: by TALOVEX.DRV or by TALOVEX_DRIVE_C, as talovex
// takes it.
struct DriveCase {
  const char* name;
  bool by_variable;
};

class WorkbenchDrives : public Workbench, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(WorkbenchDrives, WatchesTheBoardWhereItsDriveIs) {
  test::TempDir board;
  test::TempDir drive;
  test::WriteSmallBbs(board.path());
  fs::rename(board / "bbs", drive / "TRIBBS");
  test::WriteFile(board / "TALOVEX.CFG", "C:\\TRIBBS\r\nTest BBS\r\n10\r\n20\r\n");
  std::optional<ScopedVariable> variable;
  if (GetParam().by_variable) {
    variable.emplace("TALOVEX_DRIVE_C", drive.path().string());
  } else {
    test::WriteFile(board / "TALOVEX.DRV", "C=" + drive.path().string() + "\n");
  }
  test::PtySession session = Start(board.path());
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 1; }, "the first build"));
  const fs::path display = ScratchOf(session) / "board" / "bbs" / "DISPLAY";
  const auto main_menu = [&] { return test::ReadFile(test::FindIgnoringCase(display, "MAIN10.ANS")); };
  EXPECT_NE(main_menu().find("Message menu"), std::string::npos);

  test::WriteFile(drive / "TRIBBS" / "NWORK" / "MAIN.MNU", "Main menu\r\nZ,Zebra stripes,10\r\n");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 2; }, "a build after the source"));
  EXPECT_NE(main_menu().find("Zebra stripes"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(drive / "TRIBBS" / "DISPLAY"));
}

INSTANTIATE_TEST_SUITE_P(Settings, WorkbenchDrives,
                         ::testing::Values(DriveCase{.name = "DriveFile", .by_variable = false},
                                           DriveCase{.name = "DriveVariable", .by_variable = true}),
                         [](const ::testing::TestParamInfo<DriveCase>& each) { return each.param.name; });

// A configuration that turns into a FIFO is one line and no wait: the
// workbench goes on watching and builds once it is a file again. A link in
// NWORK that leads out of the board is not followed.
TEST_F(Workbench, ReadsOnlyTheBoardsOwnRegularFiles) {
  test::TempDir board;
  test::TempDir outside;
  test::WriteSmallBbs(board.path());
  test::WriteFile(outside / "SECRET.MNU", "Main menu\r\nX,Secret entry,10\r\n");
  fs::remove(board / "bbs" / "NWORK" / "MAIN.MNU");
  fs::create_symlink(outside / "SECRET.MNU", board / "bbs" / "NWORK" / "MAIN.MNU");
  test::PtySession session = Start(board.path());
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 1; }, "the first build"));
  const fs::path scratch = ScratchOf(session);
  EXPECT_TRUE(session.output().find("MAIN.MNU: a symbolic link") != std::string::npos) << session.output();
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "board" / "bbs" / "NWORK" / "MAIN.MNU")));
  for (const auto& entry : fs::directory_iterator(scratch / "board" / "bbs" / "DISPLAY"))
    EXPECT_EQ(test::ReadFile(entry.path()).find("Secret entry"), std::string::npos) << entry.path();

  const std::string config = test::ReadFile(board / "TALOVEX.CFG");
  ASSERT_EQ(::mkfifo((board / "fifo").c_str(), 0644), 0);
  fs::rename(board / "fifo", board / "TALOVEX.CFG");
  ASSERT_TRUE(session.WaitForText("TALOVEX.CFG: a FIFO"));
  test::WriteFile(board / "config", config);
  fs::rename(board / "config", board / "TALOVEX.CFG");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 2; }, "a build after the FIFO"));
  EXPECT_EQ(Occurrences(session.output(), "a FIFO"), 1);
}

// One request on the server's port; what came back until it closed.
std::string Fetch(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "cannot connect";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string got;
  char buffer[65536];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return got;
}

std::string Get(int port, const std::string& path) {
  return Fetch(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
}

// With --serve, a browser sees the workbench's gallery on the server's port,
// and only that: its pages poll the build count, and a telnet caller is
// still greeted.
TEST_F(Workbench, ServesItsGalleryToABrowserBesideTheCallers) {
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  test::PtySession session = Start(board.path(), {"--serve", "0"});
  ASSERT_TRUE(session.WaitForText("serving 127.0.0.1:"));
  const int port = PortOf(session);

  EXPECT_TRUE(Get(port, "/build").ends_with("\r\n\r\n1"));
  const std::string front = Get(port, "/");
  EXPECT_TRUE(front.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html")) << front.substr(0, 200);
  EXPECT_NE(front.find("fetch('/build'"), std::string::npos) << "the page reloads itself after a build";
  for (const char* refused : {"/../../etc/passwd", "/.hidden", "/board/../../../etc/passwd", "//etc/passwd",
                              "/board/TALOVEX.CFG", "/board/bbs/NWORK/MAIN.MNU", "/board/bbs/MWORK/MCONF.DAT"})
    EXPECT_TRUE(Get(port, refused).starts_with("HTTP/1.1 404")) << refused;
  EXPECT_TRUE(Fetch(port, "POST / HTTP/1.1\r\n\r\ng").find("Call as a caller") != std::string::npos)
      << "what is no GET is a telnet caller's keys";

  test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU", "Main menu\r\nZ,Zebra stripes,10\r\n");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) >= 2; }, "a build after the source"));
  EXPECT_TRUE(Get(port, "/build").ends_with("\r\n\r\n2"));

  const std::string chromium = test::FindChromium();
  if (chromium.empty())
    TALOVEX_MISSING_TOOL() << "chromium is not installed (apt-get install chromium, or set TALOVEX_CHROMIUM)";
  const test::ProcessResult dom =
      test::RunChromium(chromium, board / "profile",
                        {"--dump-dom", "http://127.0.0.1:" + std::to_string(port) + "/gallery_files/level-10.html"});
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  EXPECT_NE(dom.out.find("Zebra stripes"), std::string::npos) << "the view of the new build";
}

// How a workbench is ended: a signal (during a build or between builds,
// with the server's thread or without), or a stop of its own.
struct Ending {
  const char* name;
  int signal_number = 0;  // 0: the server's port is taken, a stop
  bool serve = false;
  bool during_a_build = false;
  int exit_code = 0;
};

class WorkbenchEndings : public Workbench, public ::testing::WithParamInterface<Ending> {};

// A socket listening on a port of loopback, for the workbench to find taken.
int ListeningSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  port = ntohs(address.sin_port);
  return fd;
}

TEST_P(WorkbenchEndings, RemoveTheScratchFolder) {
  const Ending& ending = GetParam();
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  int taken_port = 0;
  const int taken = ending.signal_number == 0 ? ListeningSocket(taken_port) : -1;
  std::vector<std::string> extra;
  if (ending.serve || taken >= 0) extra = {"--serve", std::to_string(taken_port)};
  test::PtySession session = Start(board.path(), extra);
  if (ending.signal_number != 0) {
    ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 1; }, "the first build"));
    if (ending.during_a_build) {
      // The change is seen once the saves have been quiet a moment; the
      // signal comes somewhere in the build that follows.
      test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU", "Main menu\r\nZ,Zebra stripes,10\r\n");
      ::usleep(300'000);
    }
    session.Signal(ending.signal_number);
  }
  ASSERT_TRUE(session.WaitForExit());
  if (taken >= 0) ::close(taken);
  EXPECT_EQ(session.exit_code(), ending.exit_code);
  const fs::path scratch = ScratchOf(session);
  EXPECT_EQ(scratch.parent_path(), tmp_.path()) << session.output();
  EXPECT_TRUE(fs::is_empty(tmp_.path())) << "left: " << test::Visible(session.output());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, WorkbenchEndings,
    ::testing::Values(Ending{.name = "Term", .signal_number = SIGTERM, .exit_code = 128 + SIGTERM},
                      Ending{.name = "Interrupt", .signal_number = SIGINT, .serve = true, .exit_code = 128 + SIGINT},
                      Ending{.name = "HangUp", .signal_number = SIGHUP, .exit_code = 128 + SIGHUP},
                      Ending{.name = "TermDuringABuild",
                             .signal_number = SIGTERM,
                             .serve = true,
                             .during_a_build = true,
                             .exit_code = 128 + SIGTERM},
                      Ending{.name = "PortTaken", .exit_code = 1}),
    [](const ::testing::TestParamInfo<Ending>& each) { return each.param.name; });

// A tmpfs of its own, mounted over a folder for the test.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0700") == 0;
    error_ = errno;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  int error() const { return error_; }

  // Writes a file until the disk is full.
  void Fill(const fs::path& file) const {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(64 * 1024, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    for (char byte = 'x'; ::write(fd, &byte, 1) > 0;) {
    }
    ::close(fd);
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  int error_ = 0;
};

// Whether a call's socket is still open (nothing to read yet is open).
bool StillOpen(int fd) {
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

// A full disk under TMPDIR is one line; the server and its callers stay,
// and the next change after room is made builds again.
TEST_F(Workbench, AFullDiskIsOneLineAndTheWatchGoesOn) {
  const SmallDisk disk(tmp_.path());
  if (!disk.mounted())
    GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(disk.error())
                 << "): root in a machine that lets it";
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  test::PtySession session = Start(board.path(), {"--serve", "0"});
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 1; }, "the first build"));
  const int port = PortOf(session);
  const int caller = Connect(port);
  ASSERT_GE(caller, 0);

  disk.Fill(tmp_ / "filler");
  test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU", "Main menu\r\nZ,Zebra stripes,10\r\n");
  // The line is read from what was written: on the terminal a long path
  // wraps it.
  ASSERT_TRUE(session.WaitUntil(
      [](const test::PtySession& s) { return s.output().find("No space left on device") != std::string::npos; },
      "the full disk's line"));
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession&) { return true; }, "the build's end"));
  EXPECT_EQ(Occurrences(session.output(), "No space left on device"), 1) << session.output();
  EXPECT_TRUE(session.running());
  EXPECT_TRUE(StillOpen(caller)) << "the caller's call goes on";

  fs::remove(tmp_ / "filler");
  test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU", "Main menu\r\nQ,Quokka tours,10\r\n");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 2; }, "a build with room"));
  EXPECT_TRUE(StillOpen(caller));
  ::close(caller);
  session.Signal(SIGTERM);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

}  // namespace
}  // namespace talovex
