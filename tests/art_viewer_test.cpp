// The demo's screen files open anywhere: the `ansilove` command, an ANSI
// viewer that knows nothing of TaloVex, draws each of them exactly as the
// program shows it, once with the options of the program's own pictures and
// once as the file's SAUCE record asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_helpers.hpp"
#include "picture/page_picture.hpp"
#include "support/missing_tool.hpp"
#include "support/png_pixels.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = test::SourceDir() / "demo";
using test::kScreenFiles;

// The screen after the program shows the file on a blank screen.
test::Pixels TalovexPicture(const fs::path& file) {
  test::ProgramBench bench;
  ShowAnsFile(bench.console, file);
  return test::DecodePng(ScreenPng(bench.screen()));
}

// Compares the viewer's picture with the program's, cell by cell. A viewer
// draws only the rows the file reaches, so the rows below its picture must
// be black in the program's too. Names the first cells that differ.
void ExpectSamePicture(const test::Pixels& viewer, const test::Pixels& talovex, const std::string& what) {
  ASSERT_EQ(viewer.width, talovex.width) << what;
  ASSERT_LE(viewer.height, talovex.height) << what;
  std::vector<std::string> differ;
  for (int row = 0; row < talovex.height / kCellHeight; ++row)
    for (int col = 0; col < talovex.width / kCellWidth; ++col) {
      bool same = true;
      for (int y = row * kCellHeight; same && y < (row + 1) * kCellHeight; ++y)
        for (int x = col * kCellWidth; same && x < (col + 1) * kCellWidth; ++x)
          same = (y < viewer.height ? viewer.At(x, y) : 0x000000) == talovex.At(x, y);
      if (!same)
        differ.push_back(std::string("(").append(std::to_string(col + 1)) + "," + std::to_string(row + 1) + ")");
    }
  std::string first;
  for (std::size_t i = 0; i < differ.size() && i < 12; ++i) first += " " + differ[i];
  EXPECT_TRUE(differ.empty()) << what << ": " << differ.size() << " cells (column,row) differ:" << first;
}

TEST(ArtInViewers, AnsiloveDrawsEveryScreenFileAsTheProgramShowsIt) {
  const std::string ansilove = test::FindInPath({"ansilove"});
  if (ansilove.empty()) TALOVEX_MISSING_TOOL() << "the ansilove command is not installed (Debian package ansilove)";
  // 80 columns of the 8x16 code page 437 font, 8 pixels wide, blink as
  // blink: the options of the program's own pictures. Then the file's own
  // SAUCE record decides.
  const std::vector<std::pair<std::string, std::vector<std::string>>> ways = {
      {"ansilove's options", {"-c", "80", "-f", "80x25", "-b", "8"}},
      {"the file's SAUCE record", {"-S"}},
  };
  test::TempDir out;
  for (const char* name : kScreenFiles) {
    const test::Pixels talovex = TalovexPicture(kDemo / name);
    for (const auto& [how, options] : ways) {
      std::vector<std::string> args = {ansilove, "-q"};
      args.insert(args.end(), options.begin(), options.end());
      args.insert(args.end(), {"-o", (out / "viewer.png").string(), (kDemo / name).string()});
      const auto run = test::RunBinary(args, {});
      ASSERT_EQ(run.exit_code, 0) << name << ": " << run.err;
      ExpectSamePicture(test::DecodePng(test::ReadFile(out / "viewer.png")), talovex,
                        std::string(name) + " with " + how);
    }
  }
}

}  // namespace
}  // namespace talovex
