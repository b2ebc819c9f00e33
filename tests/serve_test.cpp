// talovex-preview --serve: real telnet callers on loopback. The real telnet
// client in a pseudo-terminal and a Python client reading its screen through
// pyte walk a level's menus, and every page they are shown has the cells of
// the preview's own picture of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emu/cp437.hpp"
#include "pages/display_pages.hpp"
#include "serve/server.hpp"
#include "support/missing_tool.hpp"
#include "support/pty_session.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"
#include "support/two_page_board.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kTelnet = "/usr/bin/telnet";
// The caller's row where a page leaves the cursor and the BBS prompts.
constexpr int kPromptRow = 21;

// A small board whose Main menu takes two pages, built by the real talovex.
class Serve : public test::TwoPageBoardTest {
 protected:
  // The server, started in the board's folder, and the port it took.
  struct Server {
    explicit Server(std::vector<std::string> extra = {}) : session(Args(std::move(extra)), {.cwd = Dir()}) {
      EXPECT_TRUE(session.WaitForText("serving 127.0.0.1:"));
      std::smatch match;
      const std::string row = session.Row(1);
      if (std::regex_search(row, match, std::regex("127\\.0\\.0\\.1:([0-9]+)"))) port = match[1];
    }
    static std::vector<std::string> Args(std::vector<std::string> extra) {
      std::vector<std::string> args{TALOVEX_PREVIEW_BINARY, "--serve", "0"};
      args.insert(args.end(), extra.begin(), extra.end());
      return args;
    }
    test::PtySession session;
    std::string port;
  };

  // The preview's picture of every page of a display file.
  static std::vector<Screen> Pictures(const std::string& file) {
    return PaintPages(SplitPages(test::ReadFile(Dir() / "bbs" / "DISPLAY" / file)));
  }
};

// The display file a menu line of the menus screen names: "(MAIN10.ANS)".
std::string FileOnRow(const std::string& row) {
  std::smatch match;
  return std::regex_search(row, match, std::regex("\\(([^)]+\\.ANS)\\)")) ? match[1].str() : "";
}

testing::AssertionResult SameCells(const test::PtySession& caller, const Screen& picture) {
  for (int row = 1; row <= kRows; ++row) {
    if (row == kPromptRow) continue;
    const std::string shown = caller.RowCp437(row);
    // A clear leaves the terminal's own colours, the PC's light grey on black.
    const auto colour = [](int shown_colour, int pc_default) {
      return shown_colour == test::kDefaultColour ? pc_default : shown_colour;
    };
    for (int col = 1; col <= kColumns; ++col) {
      const Cell& cell = picture.At(col - 1, row - 1);
      const std::uint8_t attr = cell.attr;
      if (static_cast<std::uint8_t>(shown[static_cast<std::size_t>(col - 1)]) != cell.ch ||
          colour(caller.Foreground(col, row), kLightGrey) != (attr & 15) ||
          colour(caller.Background(col, row), kBlack) != ((attr >> 4) & 7) ||
          caller.Blink(col, row) != ((attr & 0x80) != 0))
        return testing::AssertionFailure() << "row " << row << ", column " << col << " differs: the picture has "
                                           << int{cell.ch} << "/" << int{attr} << ", the caller "
                                           << int{static_cast<std::uint8_t>(shown[static_cast<std::size_t>(col - 1)])}
                                           << "/" << caller.Foreground(col, row) << "/" << caller.Background(col, row)
                                           << "/" << caller.Blink(col, row) << "\n"
                                           << caller.ScreenDump();
    }
  }
  return testing::AssertionSuccess();
}

TEST_F(Serve, TheTelnetClientWalksALevelsMenusAndSeesThePreviewsPictures) {
  if (!fs::exists(kTelnet)) TALOVEX_MISSING_TOOL() << "telnet is not installed (apt-get install inetutils-telnet)";
  Server server;
  ASSERT_FALSE(server.port.empty());
  test::PtySession caller({kTelnet, "127.0.0.1", server.port}, {.bold_is_bright = true});
  ASSERT_TRUE(caller.WaitForText("Call as a caller of which security level?"));
  EXPECT_TRUE(caller.Shows("CALL IN : Test BBS")) << "the board's name from its TALOVEX.CFG";
  // The pty's terminal speaks UTF-8.
  caller.Send("u");
  ASSERT_TRUE(caller.WaitForText("CP437 characters"));
  caller.Send("1\r");
  ASSERT_TRUE(caller.WaitForText("The menus a caller of level 10 sees"));
  std::vector<std::string> files;
  for (int row = 5; row < 20; ++row)
    if (const std::string file = FileOnRow(caller.Row(row)); !file.empty()) files.push_back(file);
  ASSERT_GE(files.size(), 8u) << caller.ScreenDump();
  std::size_t pages_seen = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    caller.Send(std::to_string(i + 1) + "\r");
    const std::vector<Screen> pictures = Pictures(files[i]);
    for (std::size_t page = 0; page < pictures.size(); ++page) {
      const bool last = page + 1 == pictures.size();
      ASSERT_TRUE(caller.WaitForText(last ? "End of the menu" : "More: Enter or Space goes on"));
      EXPECT_TRUE(SameCells(caller, pictures[page])) << "page " << page + 1;
      ++pages_seen;
      caller.Send(page % 2 ? " " : "\r");
    }
    ASSERT_TRUE(caller.WaitForText("The menus a caller of level 10 sees"));
  }
  EXPECT_GT(pages_seen, files.size()) << "the Main menu has two pages";
  // q leaves a file at its first page; G says goodbye and the client ends.
  caller.Send("1\r");
  ASSERT_TRUE(caller.WaitForText("More: Enter or Space goes on"));
  caller.Send("q");
  ASSERT_TRUE(caller.WaitForText("The menus a caller of level 10 sees"));
  caller.Send("g");
  ASSERT_TRUE(caller.WaitForExit());
  EXPECT_TRUE(server.session.running()) << "the server goes on after a call";
}

// A screen the Python caller wrote: each cell's character and colours.
struct ShownCell {
  char32_t ch;
  int fg, bg;
};
std::vector<ShownCell> ReadSnapshot(const fs::path& path) {
  std::vector<ShownCell> cells;
  std::istringstream in(test::ReadFile(path));
  std::string token;
  while (in >> token) {
    unsigned ch = 0, fg = 0, bg = 0, blink = 0;
    std::sscanf(token.c_str(), "%x:%x:%x:%x", &ch, &fg, &bg, &blink);
    cells.push_back({static_cast<char32_t>(ch), static_cast<int>(fg), static_cast<int>(bg)});
  }
  return cells;
}

TEST_F(Serve, APythonCallerSeesEveryPageCellForCellInCp437AndUtf8) {
  if (test::RunBinary({kPython, "-c", "import pyte"}, {}).exit_code != 0)
    TALOVEX_MISSING_TOOL() << "pyte is not installed (apt-get install python3-pyte)";
  Server server;
  const std::vector<Screen> pictures = Pictures("MAIN10.ANS");
  ASSERT_EQ(pictures.size(), 2u);
  struct Case {
    const char* encoding;
    std::vector<std::string> toggles;  // U at the levels menu, each time
  };
  const Case cases[] = {
      {.encoding = "cp437", .toggles = {}},
      {.encoding = "utf-8", .toggles = {"u"}},
      {.encoding = "cp437", .toggles = {"u", "u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " after " + std::to_string(c.toggles.size()) + " U");
    test::TempDir out;
    std::vector<std::string> args{"/usr/bin/env", std::string("CALLER_ENCODING=") + c.encoding,
                                  kPython,        TALOVEX_SOURCE_DIR "/tests/support/telnet_caller.py",
                                  server.port,    out.path().string()};
    args.insert(args.end(), c.toggles.begin(), c.toggles.end());
    // Level 1, its first menu (the Main menu), both its pages.
    for (const char* keys : {"1\r", "1\r", " "}) args.push_back(keys);
    const test::ProcessResult run = test::RunBinary(args, {});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::size_t first = c.toggles.size() + 2;
    for (std::size_t page = 0; page < pictures.size(); ++page) {
      const std::vector<ShownCell> shown = ReadSnapshot(out / ("screen-" + std::to_string(first + page) + ".txt"));
      ASSERT_EQ(shown.size(), static_cast<std::size_t>(kCells));
      int differ = 0;
      for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col <= kColumns && row != kPromptRow; ++col) {
          const Cell& cell = pictures[page].At(col - 1, row - 1);
          const ShownCell& got = shown[static_cast<std::size_t>((row - 1) * kColumns + col - 1)];
          if (got.ch != Cp437ToUnicode(cell.ch) || got.fg != (cell.attr & 15) || got.bg != ((cell.attr >> 4) & 7))
            ++differ;
        }
      EXPECT_EQ(differ, 0) << "page " << page + 1;
    }
  }
}

int Connect(const std::string& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Reads until the server closes the call or the time is up.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds limit) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + limit;
  timeval tick{0, 100'000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return got + "<closed>";
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// The server as a process of its own, for its memory in /proc and its
// standard error apart from its standard output.
class ServerProcess {
 public:
  // The real talovex-preview --serve 0 with `extra`, in `cwd`.
  ServerProcess(const fs::path& cwd, const std::vector<std::string>& extra) {
    std::vector<std::string> args{TALOVEX_PREVIEW_BINARY, "--serve", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    Start([&] {
      if (chdir(cwd.c_str()) != 0) _exit(127);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    });
  }
  // This process's own Serve, for what only the workbench serves.
  explicit ServerProcess(const std::function<void()>& serve) { Start(serve); }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& port() const { return port_; }
  pid_t pid() const { return pid_; }
  // A line of /proc/PID/status in kilobytes: "VmRSS", "VmHWM".
  long Kilobytes(std::string_view field) const {
    std::istringstream status(test::ReadFile("/proc/" + std::to_string(pid_) + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.starts_with(std::string(field) + ":")) return std::stol(line.substr(field.size() + 1));
    return -1;
  }
  std::string Errors() const { return test::ReadFile(errors_ / "stderr"); }

 private:
  void Start(const std::function<void()>& run) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string err_path = (errors_ / "stderr").string();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, STDERR_FILENO);
      close(out[0]);
      run();
      _exit(127);
    }
    close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; said.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(said, match, std::regex("serving 127\\.0\\.0\\.1:([0-9]+)"))) << said;
    port_ = match[1];
  }

  test::TempDir errors_;
  pid_t pid_ = -1;
  std::string port_;
};

// Memory a server may reach with every call at its bound; AddressSanitizer's
// quarantine keeps what was freed.
constexpr long kBoundedKilobytes = test::kAddressSanitizer ? 1024 * 1024 : 64 * 1024;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what has come, without waiting; false once the server closed.
bool ReadWaiting(int fd, std::string& got) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

// Reads until `text` has come, or the call closed, or the time is up.
std::string ReadUntil(int fd, std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd polled{fd, POLLIN, 0};
    poll(&polled, 1, 50);
    if (!ReadWaiting(fd, got)) break;
  }
  return got;
}

// Clients that send telnet commands as fast as the server takes them and
// never read a byte: the server's answers pile up for them alone. Each is
// held at its bound, and dropped with a line once it has read nothing for
// the time of --idle; a caller beside them is served all along.
TEST_F(Serve, AClientThatSendsAndNeverReadsIsHeldAtItsBoundAndDropped) {
  ServerProcess server(Dir(), {"--idle", "2"});
  struct Flood {
    const char* what;
    std::string command;  // answered by the server every time
  };
  const Flood floods[] = {
      {.what = "Are You There", .command = "\xff\xf6"},
      {.what = "an option refused", .command = "\xff\xfb\x05"},
  };
  struct Flooder {
    int fd;
    std::string burst;
  };
  std::vector<Flooder> flooders;
  for (const Flood& flood : floods) {
    const int fd = Connect(server.port());
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SetNonBlocking(fd);
    std::string burst;
    for (int n = 0; n < 4096; ++n) burst += flood.command;
    flooders.push_back({.fd = fd, .burst = std::move(burst)});
  }
  // Three seconds of it, or until the server has grown past any bound.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end && server.Kilobytes("VmRSS") < kBoundedKilobytes)
    for (const Flooder& flooder : flooders) send(flooder.fd, flooder.burst.data(), flooder.burst.size(), MSG_NOSIGNAL);
  // Meanwhile another caller is greeted and says goodbye.
  const int caller = Connect(server.port());
  EXPECT_NE(ReadUntil(caller, "Your choice").find("Call as a caller of which security level?"), std::string::npos);
  send(caller, "g", 1, MSG_NOSIGNAL);
  EXPECT_TRUE(ReadUntilClosed(caller, std::chrono::seconds(5)).ends_with("Goodbye.\r\n<closed>"));
  close(caller);
  EXPECT_LT(server.Kilobytes("VmHWM"), kBoundedKilobytes) << "kilobytes at the server's peak";

  const auto dropped = [&] {
    const std::string errors = server.Errors();
    std::size_t lines = 0;
    for (std::size_t at = 0;
         (at = errors.find("talovex-preview: dropped the call from 127.0.0.1:", at)) != std::string::npos; ++at)
      ++lines;
    return lines;
  };
  for (int wait = 0; wait < 100 && dropped() < 2; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(dropped(), 2u) << server.Errors();
  EXPECT_NE(server.Errors().find("its client read nothing for 2 seconds while it kept sending"), std::string::npos);
  for (const Flooder& flooder : flooders) close(flooder.fd);
}

// --idle counts the caller's keys: a caller who types now and then stays,
// one whose client sends only NOPs and NULs is ended.
TEST_F(Serve, OnlyKeysKeepACallFromBeingIdle) {
  ServerProcess server(Dir(), {"--idle", "2"});
  const int typing = Connect(server.port());
  const int nop = Connect(server.port());
  std::string typing_got, nop_got;
  bool typing_open = true, nop_open = true;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(4500)) {
    send(typing, "x", 1, MSG_NOSIGNAL);  // a key that shows nothing on the levels menu
    send(nop, "\xff\xf1\0", 3, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    typing_open = typing_open && ReadWaiting(typing, typing_got);
    nop_open = nop_open && ReadWaiting(nop, nop_got);
  }
  EXPECT_FALSE(nop_open) << "a NOP and a NUL every half second are no keys";
  EXPECT_NE(nop_got.find("No key for too long"), std::string::npos);
  EXPECT_TRUE(typing_open) << "a key every half second, --idle 2";
  send(typing, "g", 1, MSG_NOSIGNAL);
  EXPECT_TRUE(ReadUntilClosed(typing, std::chrono::seconds(5)).ends_with("Goodbye.\r\n<closed>"));
  close(typing);
  close(nop);
}

// A caller who types the keys of a page and closes their side of the line
// (as `printf | nc` does) is sent the whole page, at the pace, then the call
// ends.
TEST_F(Serve, ACallerWhoHalfClosesIsSentTheRestOfThePage) {
  ServerProcess server(Dir(), {"--baud", "38400"});
  const int call = Connect(server.port());
  send(call, "1\r1\r", 4, MSG_NOSIGNAL);
  shutdown(call, SHUT_WR);
  const std::string got = ReadUntilClosed(call, std::chrono::seconds(20));
  EXPECT_NE(got.find("More: Enter or Space goes on"), std::string::npos) << got.size() << " bytes came";
  EXPECT_TRUE(got.ends_with("<closed>"));
  close(call);
}

// A modem's pace is ten bits a byte: at 2400 baud no more than 240 bytes
// a second ever reach the caller.
TEST_F(Serve, ThePaceIsTenBitsAByte) {
  ServerProcess server(Dir(), {"--baud", "2400"});
  const auto start = std::chrono::steady_clock::now();
  const int call = Connect(server.port());
  std::string got;
  double seconds = 0;
  while (seconds < 1.5) {
    pollfd polled{call, POLLIN, 0};
    poll(&polled, 1, 20);
    ASSERT_TRUE(ReadWaiting(call, got));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  EXPECT_GT(got.size(), 0u);
  EXPECT_LE(static_cast<double>(got.size()), seconds * 2400 / 10 + 1) << "bytes in " << seconds << " seconds";
  close(call);
}

// 64 calls at once; the 65th caller is told the lines are busy, and once a
// call ends the next is let in.
TEST_F(Serve, SixtyFourCallsAtOnceAndNoMore) {
  ServerProcess server(Dir(), {});
  std::vector<int> calls;
  for (int i = 0; i < 64; ++i) {
    calls.push_back(Connect(server.port()));
    ASSERT_NE(ReadUntil(calls.back(), "Your choice").find("Your choice"), std::string::npos) << "call " << i + 1;
  }
  const int busy = Connect(server.port());
  EXPECT_EQ(ReadUntilClosed(busy, std::chrono::seconds(5)), "\r\nAll lines are busy: call again later.\r\n<closed>");
  close(busy);
  close(calls.back());
  calls.pop_back();
  // A caller who comes as the line is freed may still find it busy, and
  // calls again.
  bool greeted = false;
  for (int attempt = 0; attempt < 50 && !greeted; ++attempt) {
    const int next = Connect(server.port());
    greeted = ReadUntil(next, "Your choice").find("Call as a caller") != std::string::npos;
    close(next);
    if (!greeted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(greeted);
  for (const int fd : calls) close(fd);
}

// What the board's name (line 2 of TALOVEX.CFG) and a level's text (from a
// display file's name) hold reaches a caller shown, never as the bytes a
// terminal acts on: no title set, no screen cleared, no device control.
TEST_F(Serve, TheBoardsNameAndALevelsTextReachACallerPrintable) {
  test::TempDir board;
  fs::copy(Dir(), board.path(), fs::copy_options::recursive);
  const std::string hostile =
      "\x1b]0;owned\x07\x1b[2J\x1bP+q\x1b\\\x9b"
      "31m";
  std::string config = test::ReadFile(board / "TALOVEX.CFG");
  const std::size_t name_start = config.find('\n') + 1;
  config.replace(name_start, config.find('\r', name_start) - name_start, "Test" + hostile);
  test::WriteFile(board / "TALOVEX.CFG", config);
  fs::copy_file(board / "bbs" / "DISPLAY" / "MAIN10.ANS", board / "bbs" / "DISPLAY" / ("MAIN7" + hostile + ".ANS"));

  ServerProcess server(board.path(), {});
  const int call = Connect(server.port());
  std::string got = ReadUntil(call, "Your choice");
  // Level 7 comes first; its menus name the file.
  send(call, "1\r", 2, MSG_NOSIGNAL);
  got += ReadUntil(call, "sees:");
  close(call);
  const auto count = [&got](std::string_view bytes) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = got.find(bytes, at)) != std::string::npos; ++at) ++found;
    return found;
  };
  EXPECT_EQ(count("\x1b]"), 0u) << "an OSC";
  EXPECT_EQ(count("\x1bP"), 0u) << "a DCS";
  EXPECT_EQ(count("\x07"), 0u) << "a bell";
  EXPECT_EQ(count("\x9b"), 0u) << "an 8-bit CSI";
  EXPECT_EQ(count("\x1b[2J"), 2u) << "the view's own clear of each screen, no other";
  EXPECT_NE(got.find("Test\\x1B]0;owned\\x07\\x1B[2J"), std::string::npos) << "the name as --check shows it";
  EXPECT_NE(got.find("Level 7\\x1B]0;owned"), std::string::npos);
}

// The levels as the BBS reads a level line, by number (65535 is -1, the
// empty line is 0), not by the files' names; lines of one number keep the
// board's order.
TEST_F(Serve, TheLevelsComeInTheirNumbersOrder) {
  test::TempDir board;
  fs::copy(Dir(), board.path(), fs::copy_options::recursive);
  const fs::path display = board / "bbs" / "DISPLAY";
  for (const char* level : {"100", "9", "65535", "ALL", "$14"})
    fs::copy_file(display / "MAIN10.ANS", display / ("MAIN" + std::string(level) + ".ANS"));
  ServerProcess server(board.path(), {});
  const int call = Connect(server.port());
  const std::string got = ReadUntil(call, "Your choice");
  close(call);
  std::vector<std::string> levels;
  const std::regex entry("\\] Level ([^\x1b]+)");
  for (auto it = std::sregex_iterator(got.begin(), got.end(), entry); it != std::sregex_iterator(); ++it)
    levels.push_back((*it)[1]);
  EXPECT_EQ(levels, (std::vector<std::string>{"65535", "0", "9", "10", "$14", "20", "100"}));
}

// A key while a page is on its way at a modem's pace stops it at once: q
// brings the menus, the rest of the page never comes.
TEST_F(Serve, AKeyDuringAPacedPageBringsTheMenusAtOnce) {
  test::TempDir board;
  fs::copy(Dir(), board.path(), fs::copy_options::recursive);
  // 25 rows of 240 bytes: 25 seconds at 2400 baud.
  std::string page = "\x1b[2J";
  for (int row = 1; row <= 25; ++row)
    page += "\x1b[" + std::to_string(row) + ";1H\x1b[0;1;3" + std::to_string(row % 8) + ";44m" + std::string(220, 'x');
  test::WriteFile(board / "bbs" / "DISPLAY" / "MAIN10.ANS", page + "\x1b[0mTHE END");
  ServerProcess server(board.path(), {"--baud", "2400"});
  const int call = Connect(server.port());
  // The levels, then the menus of level 10, each sent whole.
  for (const char* keys : {"1\r", "1\r"}) {
    ASSERT_NE(ReadUntil(call, "Your choice: \x1b[0;37;40m", std::chrono::seconds(30)).find("Your choice"),
              std::string::npos);
    send(call, keys, 2, MSG_NOSIGNAL);
  }
  const std::string before = ReadUntil(call, "never sent", std::chrono::seconds(2));
  ASSERT_NE(before.find("\x1b[0;1;31;44m"), std::string::npos) << testing::PrintToString(before);
  send(call, "q", 1, MSG_NOSIGNAL);
  const auto pressed = std::chrono::steady_clock::now();
  const std::string after = ReadUntil(call, "LEVEL 10", std::chrono::seconds(30));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  ASSERT_NE(after.find("LEVEL 10"), std::string::npos);
  EXPECT_LT(seconds, 1.0) << "seconds from the key to the menus";
  EXPECT_EQ((before + after).find("THE END"), std::string::npos);
  EXPECT_LT(before.size() + after.size(), page.size() / 2) << "the rest of the page is dropped";
  close(call);
}

// The colour changes a call sends that leave bold on with a dark number for
// the foreground (ESC[1;34m), which some terminals draw dark, and those that
// name a bright one (90-97).
struct BoldColours {
  int dark = 0;
  int bright = 0;
};
BoldColours CountBoldColours(const std::string& bytes) {
  BoldColours count;
  bool bold = false;
  int named = 0;  // the foreground's number last named
  static const std::regex kSgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), kSgr); it != std::sregex_iterator(); ++it) {
    std::istringstream parameters((*it)[1].str());
    for (std::string p; std::getline(parameters, p, ';');) {
      const int n = p.empty() ? 0 : std::stoi(p);
      if (n == 0) bold = false, named = 0;
      if (n == 1) bold = true;
      if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) named = n;
    }
    if (bold) ++(named >= 90 ? count.bright : count.dark);
  }
  return count;
}

// In UTF-8 every bold foreground goes by its bright number, the menus' and
// the page's; in code page 437 the display file goes byte for byte, as a
// BBS terminal reads bold as bright.
TEST_F(Serve, UnderUtf8BrightForegroundsGoAsBright) {
  ServerProcess server(Dir(), {});
  const std::string first_page = SplitPages(test::ReadFile(Dir() / "bbs" / "DISPLAY" / "MAIN10.ANS")).front();
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
    const int call = Connect(server.port());
    // The levels come first in code page 437.
    ReadUntil(call, "Your choice: \x1b[0;37;40m");
    std::string got;
    for (const char* keys : {"u", "1\r", "1\r"}) {
      if (!utf8 && keys == std::string_view("u")) continue;
      send(call, keys, std::strlen(keys), MSG_NOSIGNAL);
      const bool page_next = got.find("sees:") != std::string::npos;
      got += ReadUntil(call, page_next ? "More:" : "Your choice: \x1b[0;37;40m");
    }
    close(call);
    ASSERT_NE(got.find("More:"), std::string::npos);
    const BoldColours count = CountBoldColours(got);
    if (utf8) {
      EXPECT_EQ(count.dark, 0) << "bold with a dark foreground";
      EXPECT_GT(count.bright, 100);
      EXPECT_EQ(got.find(first_page), std::string::npos);
    } else {
      EXPECT_NE(got.find(first_page), std::string::npos) << "the page as the file has it";
      EXPECT_EQ(count.bright, 0);
    }
  }
}

// A browser's answer is read from its file as the browser takes it: 64
// that ask for a file of 30 MiB and read slowly hold a piece of it each.
TEST(ServeWeb, SlowReadersOfALargeFileHoldAPieceOfItEach) {
  test::TempDir root;
  std::string big(30u << 20, 'x');
  test::WriteFile(root / "sheet.png", big);
  big = "<html><body>" + std::string(1 << 20, 'y') + "</body></html>\n";
  test::WriteFile(root / "gallery.html", big);
  big.clear();
  big.shrink_to_fit();
  ServerProcess server([&root] {
    const CallerBoard board;
    ServeOptions options;
    options.port = "0";
    options.web_root = root.path();
    talovex::Serve(board, options);
  });
  std::vector<int> readers;
  for (int i = 0; i < 64; ++i) {
    const int fd = Connect(server.port());
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const std::string request = "GET /sheet.png HTTP/1.1\r\nHost: x\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    readers.push_back(fd);
  }
  for (const int fd : readers) {
    char head[64];
    EXPECT_GT(recv(fd, head, sizeof head, 0), 0) << "the answer has begun";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(server.Kilobytes("VmHWM"), kBoundedKilobytes) << "kilobytes at the server's peak";
  for (const int fd : readers) close(fd);

  // And an answer read whole is the file's bytes, a page with its reload
  // script before its end, as long as its head says.
  struct Whole {
    const char* path;
    std::string_view starts, ends;
  };
  const Whole wholes[] = {
      {.path = "/sheet.png", .starts = "xxxxxxxx", .ends = "xxxxxxxx"},
      {.path = "/", .starts = "<html><body>yyyy", .ends = "500); })();</script>\n</body></html>\n"},
  };
  for (const Whole& whole : wholes) {
    const int fd = Connect(server.port());
    const std::string request = std::string("GET ") + whole.path + " HTTP/1.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got = ReadUntilClosed(fd, std::chrono::seconds(20));
    close(fd);
    ASSERT_TRUE(got.ends_with("<closed>")) << whole.path;
    got.resize(got.size() - std::string_view("<closed>").size());
    const std::size_t body = got.find("\r\n\r\n") + 4;
    EXPECT_NE(got.find("Content-Length: " + std::to_string(got.size() - body) + "\r\n"), std::string::npos)
        << whole.path;
    EXPECT_EQ(got.substr(body, whole.starts.size()), whole.starts) << whole.path;
    EXPECT_TRUE(got.ends_with(whole.ends)) << whole.path;
  }
}

TEST_F(Serve, GarbageVanishingAndIdleCallersEndOnlyThemselves) {
  Server server({"--idle", "1"});
  // Garbage: broken negotiation, a subnegotiation that never ends, keys
  // without meaning, a megabyte of it; then the caller vanishes.
  const int garbage = Connect(server.port);
  std::string junk = "\xff\xfd\xff\xfb\x18\xff\xfa\x1f\x00\x50";
  for (std::uint32_t i = 0; i < 1u << 20; ++i) junk.push_back(static_cast<char>(i * 7919u % 251u));
  send(garbage, junk.data(), junk.size(), MSG_NOSIGNAL);
  const linger abrupt{1, 0};  // a reset, not a goodbye
  setsockopt(garbage, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
  close(garbage);
  // A caller that types and never reads what it is sent.
  const int deaf = Connect(server.port);
  for (int i = 0; i < 200; ++i) send(deaf, "1\r1\r \r", 6, MSG_NOSIGNAL);

  // A caller who does nothing is told and dropped.
  const int idle = Connect(server.port);
  const std::string idle_got = ReadUntilClosed(idle, std::chrono::seconds(5));
  EXPECT_NE(idle_got.find("No key for too long"), std::string::npos);
  EXPECT_TRUE(idle_got.ends_with("<closed>"));
  close(idle);
  close(deaf);

  // And the next caller is served as ever.
  const int next = Connect(server.port);
  send(next, "g", 1, MSG_NOSIGNAL);
  const std::string next_got = ReadUntilClosed(next, std::chrono::seconds(5));
  EXPECT_NE(next_got.find("Call as a caller of which security level?"), std::string::npos);
  EXPECT_TRUE(next_got.ends_with("Goodbye.\r\n<closed>"));
  close(next);
  EXPECT_TRUE(server.session.running());
}

TEST_F(Serve, SigtermAndCtrlCEndTheServerAndItsCalls) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    Server server;
    const int call = Connect(server.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.session.Signal(signal_number);
    ASSERT_TRUE(server.session.WaitForExit());
    EXPECT_EQ(server.session.exit_code(), 128 + signal_number);
    EXPECT_TRUE(ReadUntilClosed(call, std::chrono::seconds(5)).ends_with("<closed>"));
    close(call);
  }
}

TEST_F(Serve, AddressesAndSpeedsOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {.args = {"--serve", "x"}, .error = "invalid address 'x' for --serve"},
      {.args = {"--serve", "1.2.3.4:70000"}, .error = "invalid address '1.2.3.4:70000'"},
      {.args = {"--serve", "::1:23"}, .error = "invalid address '::1:23'"},
      {.args = {"--serve", "[]:0"}, .error = "invalid address '[]:0'"},
      {.args = {"--serve", "[127.0.0.1]:0"}, .error = "invalid address '[127.0.0.1]:0'"},
      {.args = {"--baud", "2400"}, .error = "--baud and --idle are for --serve"},
      {.args = {"--serve", "0", "--baud", "fast"}, .error = "invalid speed 'fast' for --baud"},
      {.args = {"--serve", "0", "--idle", "0"}, .error = "invalid time '0' for --idle"},
      {.args = {"--serve", "0", "--html", "x.html"}, .error = "--serve combines only with"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{TALOVEX_PREVIEW_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ProcessResult run = test::RunBinary(args, {.cwd = Dir()});
    EXPECT_EQ(run.exit_code, 2) << c.args.back();
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
  // A port that is taken: one line, and the exit status of a failure.
  test::PtySession first({TALOVEX_PREVIEW_BINARY, "--serve", "0"}, {.cwd = Dir()});
  ASSERT_TRUE(first.WaitForText("serving"));
  std::smatch match;
  const std::string row = first.Row(1);
  ASSERT_TRUE(std::regex_search(row, match, std::regex(":([0-9]+)")));
  const test::ProcessResult taken =
      test::RunBinary({TALOVEX_PREVIEW_BINARY, "--serve", "127.0.0.1:" + match[1].str()}, {.cwd = Dir()});
  EXPECT_EQ(taken.exit_code, 1);
  EXPECT_NE(taken.err.find("cannot listen on 127.0.0.1:" + match[1].str() + ": Address already in use"),
            std::string::npos)
      << taken.err;
  // An address of no interface here, in IPv6: named as it was given.
  const test::ProcessResult elsewhere =
      test::RunBinary({TALOVEX_PREVIEW_BINARY, "--serve", "[2001:db8::1]:0"}, {.cwd = Dir()});
  EXPECT_EQ(elsewhere.exit_code, 1);
  EXPECT_NE(elsewhere.err.find("cannot listen on [2001:db8::1]:0: "), std::string::npos) << elsewhere.err;
}

}  // namespace
}  // namespace talovex
