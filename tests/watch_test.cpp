// talovex-preview --watch on a real folder: a changed menu source and a
// changed template are picked up through inotify, built into the scratch
// board by the real talovex, and the BBS's own DISPLAY stays as it was.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/chromium.hpp"
#include "support/program_bench.hpp"
#include "support/pty_session.hpp"
#include "support/small_bbs.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// How many builds the workbench has said it finished.
int Builds(const test::PtySession& session) {
  int builds = 0;
  for (std::size_t at = 0; (at = session.output().find("workbench: built ", at)) != std::string::npos; ++at) ++builds;
  return builds;
}

TEST(Workbench, BuildsEveryChangeIntoItsScratchBoardAndNeverIntoTheBbs) {
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  test::PtySession session({TALOVEX_PREVIEW_BINARY, "--watch"}, {.cwd = board.path(), .rows = 50});
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) == 1; }, "the first build"));
  std::smatch scratch;
  const std::string out = session.output();
  ASSERT_TRUE(std::regex_search(out, scratch, std::regex("building into (\\S+)")));
  const fs::path display = fs::path(scratch[1].str()) / "board" / "bbs" / "DISPLAY";
  const auto main_menu = [&] { return test::ReadFile(test::FindIgnoringCase(display, "MAIN10.ANS")); };
  EXPECT_NE(main_menu().find("Message menu"), std::string::npos);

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

  EXPECT_TRUE(fs::is_empty(board / "bbs" / "DISPLAY")) << "the BBS's own DISPLAY is never written";
  EXPECT_TRUE(fs::exists(fs::path(scratch[1].str()) / "gallery.html"));
  fs::remove_all(scratch[1].str());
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
// its pages poll the build count, and a telnet caller is still greeted.
TEST(Workbench, ServesItsGalleryToABrowserBesideTheCallers) {
  test::TempDir board;
  test::WriteSmallBbs(board.path());
  test::PtySession session({TALOVEX_PREVIEW_BINARY, "--watch", "--serve", "0"}, {.cwd = board.path(), .rows = 50});
  ASSERT_TRUE(session.WaitForText("serving 127.0.0.1:"));
  std::smatch port_text;
  const std::string out = session.output();
  ASSERT_TRUE(std::regex_search(out, port_text, std::regex("serving 127\\.0\\.0\\.1:([0-9]+)")));
  const int port = std::stoi(port_text[1]);

  EXPECT_TRUE(Get(port, "/build").ends_with("\r\n\r\n1"));
  const std::string front = Get(port, "/");
  EXPECT_TRUE(front.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html")) << front.substr(0, 200);
  EXPECT_NE(front.find("fetch('/build'"), std::string::npos) << "the page reloads itself after a build";
  for (const char* refused : {"/../../etc/passwd", "/.hidden", "/board/../../../etc/passwd", "//etc/passwd"})
    EXPECT_TRUE(Get(port, refused).starts_with("HTTP/1.1 404")) << refused;
  EXPECT_TRUE(Fetch(port, "POST / HTTP/1.1\r\n\r\ng").find("Call as a caller") != std::string::npos)
      << "what is no GET is a telnet caller's keys";

  test::WriteFile(board / "bbs" / "NWORK" / "MAIN.MNU", "Main menu\r\nZ,Zebra stripes,10\r\n");
  ASSERT_TRUE(session.WaitUntil([](const test::PtySession& s) { return Builds(s) >= 2; }, "a build after the source"));
  EXPECT_TRUE(Get(port, "/build").ends_with("\r\n\r\n2"));

  const std::string chromium = test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium, or set TALOVEX_CHROMIUM)";
  const test::ProcessResult dom =
      test::RunChromium(chromium, board / "profile",
                        {"--dump-dom", "http://127.0.0.1:" + std::to_string(port) + "/gallery_files/level-10.html"});
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  EXPECT_NE(dom.out.find("Zebra stripes"), std::string::npos) << "the view of the new build";
  std::smatch scratch;
  if (std::regex_search(out, scratch, std::regex("building into (\\S+)"))) fs::remove_all(scratch[1].str());
}

}  // namespace
}  // namespace talovex
