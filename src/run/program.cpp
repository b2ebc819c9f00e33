#include "run/program.hpp"

#include <algorithm>

#include "dos/dos_path.hpp"
#include "run/drives.hpp"

namespace talovex {

std::filesystem::path Program::OwnFile(std::string_view name) const { return FindExisting(home / FromDosPath(name)); }

void Program::Notice(std::string line) {
  if (std::ranges::find(notices, line) == notices.end()) notices.push_back(std::move(line));
}

void Program::Tell(std::string line) {
  if (tell_failures) Notice(std::move(line));
}

void Program::LoadDrives() {
  drive_file = OwnFile(kDriveFileName);
  DriveSettings settings = LoadDriveSettings(drive_file, environment, home);
  drives = std::move(settings.drives);
  for (const DriveProblem& problem : settings.problems) Notice(problem.Line());
}

std::filesystem::path Program::BbsPath(std::string_view relative) const {
  std::string dos = config.BbsRoot();
  dos.append(relative);
  return home / FromDosPath(dos, drives);
}

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : tail) {
    if (static_cast<unsigned char>(ch) > ' ') {
      word.push_back(ch);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail.push_back(' ');
    tail.append(argv[i]);
  }
  return tail;
}

}  // namespace talovex
