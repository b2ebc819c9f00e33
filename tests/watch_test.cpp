// talovex-preview --watch on a real folder: a changed menu source and a
// changed template are picked up through inotify, built into the scratch
// board by the real talovex, and the BBS's own DISPLAY stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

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
  const fs::path display = fs::path(scratch[1].str()) / "bbs" / "DISPLAY";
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

}  // namespace
}  // namespace talovex
