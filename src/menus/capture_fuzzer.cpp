// A page captured from any screen: the input's bytes are the cells (a
// character and an attribute each) and then ANSI text painted over them.
// The page may be no longer than the largest page, and the same bytes on a
// caller's fresh screen must give back every captured cell one row lower,
// in its colours (the blink bit is not written), with the cursor left at the
// start of the page's end row. A cell's character is written as it stands,
// as the BBS's display files always had it, so a cell holding a byte that a
// caller's driver acts on (ESC, CR, LF, BS, BEL, TAB) cannot come back: the
// cells made from the input hold none.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "dos/display_file.hpp"
#include "menus/capture.hpp"
#include "support/fuzz_check.hpp"
#include "support/fuzz_folder.hpp"
#include "support/memory_host.hpp"

namespace {

using talovex::Cell;
using talovex::kColumns;

constexpr std::size_t kPaintedLimit = 4096;
constexpr std::uint8_t kColourBits = 0x7F;

using talovex::test::Check;

const talovex::FuzzFolder& Folder() {
  static const talovex::FuzzFolder folder;
  return folder;
}

std::uint8_t ShownAsGlyph(char ch) {
  constexpr std::string_view kActedOn("\x1b\r\n\b\a\t");
  return kActedOn.find(ch) == std::string_view::npos ? static_cast<std::uint8_t>(ch) : std::uint8_t{'.'};
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Check(static_cast<bool>(in));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  talovex::MemoryDisplay display;
  talovex::ScriptedKeys keys;
  talovex::Console console(display, keys, [] {});
  talovex::Screen& screen = console.screen();
  for (int row = 0; row < talovex::kCapturedRows && input.size() >= 2; ++row)
    for (int col = 0; col < kColumns && input.size() >= 2; ++col) {
      screen.Put(col, row, Cell{ShownAsGlyph(input[0]), static_cast<std::uint8_t>(input[1])});
      input.remove_prefix(2);
    }
  console.Write(input.substr(0, kPaintedLimit));
  const talovex::Screen painted = console.screen();

  const std::filesystem::path path = Folder() / "PAGE.ANS";
  {
    talovex::DisplayFile file;
    file.Create(path);
    talovex::CaptureScreen(console, file);
    file.Commit();
  }
  const std::string page = ReadWhole(path);
  Check(page.size() <= talovex::kLargestCapturedPage);

  talovex::MemoryDisplay caller_display;
  talovex::ScriptedKeys caller_keys;
  talovex::Console caller(caller_display, caller_keys, [] {});
  caller.Write(page);
  const talovex::Screen& seen = caller.screen();
  for (int row = 0; row < talovex::kCapturedRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const Cell want = painted.At(col, row);
      const Cell got = seen.At(col, row + talovex::kCallerRowShift);
      Check(got.ch == want.ch && (got.attr & kColourBits) == (want.attr & kColourBits));
    }
  Check(seen.row == talovex::kPageEndRow - 1 && seen.column == 0);
  return 0;
}
