// Arbitrary bytes as a small BBS: a configuration, a template, one menu
// source and one record file made from the input, on a board that is clean
// otherwise, checked whole. Nothing may crash, no finding may hold a byte
// that could act on a terminal, and every place named lies on the screen.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "art/screen_art.hpp"
#include "check/source_check.hpp"
#include "menus/kind_profile.hpp"
#include "support/fuzz_check.hpp"
#include "support/small_bbs.hpp"

namespace {

namespace fs = std::filesystem;

using talovex::test::Check;

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out));
}

// One folder for the whole run, removed at its end when the run ends by
// exit(); a run timed out by libFuzzer ends without it, so CI gives each run a
// temporary folder of its own.
const fs::path& Board() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "talovex-check-fuzz-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Board(), ignored);
    });
    return fs::path(pattern);
  }();
  return dir;
}

// The clean board of the tests, written anew before each input.
void WriteCleanBoard(const fs::path& dir) {
  for (const talovex::LayoutStyle style : talovex::kAllLayoutStyles)
    Write(dir / ("MENU" + std::to_string(style) + ".ANS"), talovex::test::SmallTemplate(style));
  Write(dir / "TALOVEX.ANS", "\x1b[2J");
  Write(dir / "MENUS.ANS", "\x1b[2J");
  for (const talovex::MenuKind kind : talovex::kAllMenuKinds) {
    const talovex::KindProfile& profile = talovex::ProfileOf(kind);
    std::string path(profile.SourcePath);
    path.replace(path.find('\\'), 1, "/");
    Write(dir / "bbs" / path, profile.Records == nullptr
                                  ? "header\r\nA,Entry,10\r\n"
                                  : talovex::EncodeRecord(*profile.Records, {.Description = "Main"}));
  }
  fs::create_directories(dir / "bbs" / "DISPLAY");
}

void CheckPlace(const talovex::ScreenPlace& place) {
  Check(place.row >= 1 && place.row <= talovex::kRows && place.column >= 1 && place.column <= talovex::kColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const fs::path& dir = Board();
  WriteCleanBoard(dir);
  Write(dir / "TALOVEX.CFG", "bbs\\\r\n" + input.ConsumeRandomLengthString(1024));
  const fs::path art = dir / ("MENU" + std::to_string(input.ConsumeIntegralInRange(1, 4)) + ".ANS");
  Write(art, input.ConsumeRandomLengthString(16 * 1024));
  const talovex::KindProfile& profile =
      talovex::ProfileOf(talovex::kAllMenuKinds[input.ConsumeIntegralInRange<std::size_t>(0, 9)]);
  std::string source(profile.SourcePath);
  source.replace(source.find('\\'), 1, "/");
  Write(dir / "bbs" / source, input.ConsumeRemainingBytesAsString());

  for (const talovex::Finding& finding : talovex::FindSourceProblems(dir)) {
    const std::string line = talovex::FormatFinding(finding);
    for (const char ch : line) Check(static_cast<unsigned char>(ch) >= 0x20 && ch != '\x7f');
  }
  talovex::ArtScan scan;
  Check(talovex::ScanScreenFile(art, scan));
  Check(scan.control_bytes.size() <= talovex::kArtProblemsKept && scan.broken_rows.size() <= talovex::kArtProblemsKept);
  Check(scan.control_bytes.size() <= scan.control_byte_count && scan.broken_rows.size() <= scan.broken_row_count);
  for (const talovex::ArtControlByte& control : scan.control_bytes) CheckPlace(control.place);
  for (const talovex::ArtLineEnd& end : scan.broken_rows) CheckPlace(end.place);
  return 0;
}
