// talovex-preview --serve: real telnet callers on loopback. The real telnet
// client in a pseudo-terminal and a Python client reading its screen through
// pyte walk a level's menus, and every page they are shown has the cells of
// the preview's own picture of it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emu/cp437.hpp"
#include "pages/display_pages.hpp"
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
  if (!fs::exists(kTelnet)) GTEST_SKIP() << "telnet is not installed (apt-get install inetutils-telnet)";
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
    GTEST_SKIP() << "pyte is not installed (apt-get install python3-pyte)";
  Server server;
  const std::vector<Screen> pictures = Pictures("MAIN10.ANS");
  ASSERT_EQ(pictures.size(), 2u);
  for (const char* encoding : {"cp437", "utf-8"}) {
    SCOPED_TRACE(encoding);
    test::TempDir out;
    std::vector<std::string> args{"/usr/bin/env", std::string("CALLER_ENCODING=") + encoding,
                                  kPython,        TALOVEX_SOURCE_DIR "/tests/support/telnet_caller.py",
                                  server.port,    out.path().string()};
    if (std::string_view(encoding) == "utf-8") args.push_back("u");
    // Level 1, its first menu (the Main menu), both its pages.
    for (const char* keys : {"1\r", "1\r", " "}) args.push_back(keys);
    const test::ProcessResult run = test::RunBinary(args, {});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::size_t first = std::string_view(encoding) == "utf-8" ? 3 : 2;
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
}

}  // namespace
}  // namespace talovex
