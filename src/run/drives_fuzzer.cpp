// Arbitrary bytes as TALOVEX.DRV and, after the first 0xFF byte, as the
// environment's TALOVEX_DRIVE_ entries (one a line), read as a run reads
// them. Every folder a setting gives is whole (absolute, no NUL, no blank
// around it, no ~ taken for a home), every line for standard error shows its
// bytes printable, a problem stands for a line or an entry, and a DOS home
// on each drive goes through the map: under its folder, or from the root.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "run/drives.hpp"
#include "support/fuzz_check.hpp"
#include "support/memory_file.hpp"

namespace {

using talovex::test::Check;

constexpr char kSeparator = '\xFF';

bool Printable(std::string_view line) {
  for (const char ch : line) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::vector<std::string> Entries(std::string_view text) {
  std::vector<std::string> entries;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    entries.push_back(std::string(talovex::kDriveVariablePrefix) + std::string(text.substr(start, end - start)));
    start = end + 1;
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static talovex::MemoryFile file;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(kSeparator);
  const std::string_view drive_file = input.substr(0, split);
  const std::vector<std::string> environment =
      split == std::string_view::npos ? std::vector<std::string>{} : Entries(input.substr(split + 1));
  file.Assign({data, drive_file.size()});

  const std::filesystem::path own_home = "/board";
  const talovex::DriveSettings settings = talovex::LoadDriveSettings(file.path(), environment, own_home);
  std::size_t lines = 1;
  for (const char ch : drive_file) lines += ch == '\n' ? 1 : 0;
  Check(settings.problems.size() <= lines + environment.size());
  for (const talovex::DriveProblem& problem : settings.problems) Check(Printable(problem.Line()));

  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const talovex::DriveMap::Drive* drive = settings.drives.Find(letter);
    const std::string home = std::string(1, letter) + ":\\TRIBBS";
    if (drive != nullptr) {
      const std::string& folder = drive->folder.native();
      Check(drive->folder.is_absolute() && folder.find('\0') == std::string::npos);
      Check(folder.back() != ' ' && folder.back() != '\t');
      Check(!drive->folder.lexically_relative(own_home).native().starts_with('~'));
      Check(!drive->origin.empty());
    }
    const std::filesystem::path path = talovex::BbsPathFrom(home + "\\DISPLAY", settings.drives, own_home);
    Check(drive != nullptr ? path == drive->folder / "TRIBBS/DISPLAY" : path == "/TRIBBS/DISPLAY");
    Check(Printable(talovex::DriveOfHome(home, settings.drives)));
    Check(Printable(talovex::MissingHomeLine(home, path, settings.drives, file.path(), "nothing is built")));
  }
  return 0;
}
