// A whole composer run on a small BBS made from the input: a kind, a style,
// then, split at lines "--", the BBS name and the level lines of
// TALOVEX.CFG, the kind's menu source or record file, and the template. Each
// piece is cut to a few kilobytes and the levels to eight, so one run stays
// short. Whether the run ends or stops, no temporary file is left, and every
// display file there is a whole one.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.hpp"
#include "console/console.hpp"
#include "dos/dos_path.hpp"
#include "menus/composer.hpp"
#include "menus/kind_profile.hpp"
#include "os/exit_guard.hpp"
#include "run/program.hpp"
#include "run/random.hpp"
#include "support/fuzz_check.hpp"
#include "support/fuzz_folder.hpp"
#include "support/memory_host.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPieceLimit = 4096;
constexpr std::size_t kLevelLimit = 8;
constexpr std::string_view kSeparator = "\n--\n";

using talovex::test::Check;

std::vector<std::string_view> Pieces(std::string_view input) {
  std::vector<std::string_view> pieces;
  while (pieces.size() < 3) {
    const std::size_t end = input.find(kSeparator);
    if (end == std::string_view::npos) break;
    pieces.push_back(input.substr(0, std::min(end, kPieceLimit)));
    input.remove_prefix(end + kSeparator.size());
  }
  pieces.push_back(input.substr(0, kPieceLimit));
  pieces.resize(4);
  return pieces;
}

// The BBS name, then at most kLevelLimit level lines.
std::string Configuration(std::string_view piece) {
  std::string text = "bbs\r\n";
  std::size_t lines = 0;
  for (const char ch : piece) {
    text.push_back(ch);
    if (ch == '\r' && ++lines > kLevelLimit) break;
  }
  return text;
}

void CheckDisplayFolder(const fs::path& display) {
  Check(talovex::exit_guard::PendingFileCount() == 0);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(display, error)) {
    const std::string name = entry.path().filename();
    Check(!name.starts_with("."));
    FILE* in = std::fopen(entry.path().c_str(), "rb");
    Check(in != nullptr);
    char start[10] = {};
    const std::size_t got = std::fread(start, 1, sizeof start, in);
    std::fclose(in);
    Check(got == sizeof start && std::string_view(start, sizeof start) == "@MOREON@\r\n");
    fs::remove(entry.path());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const talovex::FuzzFolder bbs;
  if (size < 2) return 0;
  const talovex::MenuKind kind = talovex::kAllMenuKinds[data[0] % talovex::kAllMenuKinds.size()];
  const talovex::LayoutStyle style = talovex::kAllLayoutStyles[data[1] % talovex::kStyleCount];
  const std::vector<std::string_view> pieces = Pieces({reinterpret_cast<const char*>(data + 2), size - 2});
  const talovex::KindProfile& profile = talovex::ProfileOf(kind);

  bbs.Write(bbs / "TALOVEX.CFG", Configuration(pieces[0]));
  const fs::path source = bbs / "bbs" / talovex::FromDosPath(profile.SourcePath);
  bbs.Write(source, pieces[1]);
  const fs::path template_file = bbs / ("MENU" + std::to_string(style) + ".ANS");
  bbs.Write(template_file, pieces[2]);
  fs::create_directories(bbs / "bbs/DISPLAY");

  {
    talovex::MemoryDisplay display;
    talovex::ScriptedKeys keys("\r\r\r");
    talovex::Console console(display, keys, [] {});
    talovex::TimeOfDayRandom random;
    talovex::Program program(console, random, {"/r"}, bbs.path());
    Check(program.config.Open(bbs / "TALOVEX.CFG"));
    try {
      talovex::ComposeMenu(program, kind, style);
    } catch (const talovex::ProgramStop& stop) {
      Check(stop.exit_code() > 0 && stop.exit_code() < 256 && stop.message().find('\x1b') == std::string::npos);
    }
    // The run's display files are its program's until it ends: those
    // committed go in place, a half-written one goes, as when talovex exits.
  }
  CheckDisplayFolder(bbs / "bbs/DISPLAY");
  fs::remove(source);
  fs::remove(template_file);
  return 0;
}
