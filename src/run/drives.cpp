#include "run/drives.hpp"

#include <cerrno>
#include <cstddef>

#include "base/printable.hpp"
#include "dos/read_only_file.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExample = "C=/home/bbs/.dosemu/drive_c";

bool IsComment(std::string_view line) { return line.empty() || line.starts_with(';') || line.starts_with('#'); }

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Blanks an editor leaves around the folder are no part of it.
std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "C=FOLDER" (or "C:=FOLDER"): the letter and the folder, or false.
bool SplitSetting(std::string_view line, char& letter, std::string_view& folder) {
  if (line.size() < 3 || DriveLetterOf(std::string(1, line[0]) + ":") == 0) return false;
  std::size_t at = 1;
  if (line[at] == ':') ++at;
  if (at >= line.size() || line[at] != '=') return false;
  letter = line[0];
  folder = WithoutBlanks(line.substr(at + 1));
  return !folder.empty();
}

// Why a folder cannot be taken as written, or empty: no path holds a NUL,
// and nothing here expands a ~ as a shell would (cron has no HOME to give).
// The problem's line makes its bytes printable.
std::string FolderRefusal(std::string_view folder) {
  if (folder.find('\0') != std::string_view::npos)
    return "the folder \"" + std::string(folder) + "\" holds a NUL byte, which no path can hold";
  if (folder.starts_with('~'))
    return "the folder \"" + std::string(folder) +
           "\" starts with ~, which is not expanded here: write the whole path (" + std::string(kExample.substr(2)) +
           ")";
  return {};
}

fs::path FolderFrom(std::string_view folder, const fs::path& own_home) {
  // In the system's one separator, for the messages that name it.
  const fs::path path(folder);
  fs::path found = path.is_absolute() ? path : own_home / path;
  return found.make_preferred();
}

// The whole file, or false with errno set; a missing file is empty.
bool ReadDriveFile(const fs::path& file, std::string& text) {
  // A handful of lines; anything larger is no drive file.
  const int fd = OpenReadOnly(file, kSettingsFileLimit);
  if (fd < 0) return errno == ENOENT;
  char buffer[4096];
  std::ptrdiff_t n;
  while ((n = os::ReadSome(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      os::Close(fd);
      errno = error;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  os::Close(fd);
  return true;
}

void ReadFileSettings(const fs::path& file, const fs::path& own_home, DriveSettings& settings) {
  std::string text;
  if (!ReadDriveFile(file, text)) {
    const int error = errno;
    settings.problems.push_back({.source = file.string(),
                                 .where = {},
                                 .message = "cannot be read (" + OpenFailure(file, error, kSettingsFileLimit) +
                                            "); its drive letters are taken from the root"});
    return;
  }
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = WithoutLineEnd(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++number;
    if (IsComment(line)) continue;
    char letter = 0;
    std::string_view folder;
    const std::string origin = file.filename().string() + " line " + std::to_string(number);
    if (SplitSetting(line, letter, folder)) {
      if (const std::string refusal = FolderRefusal(folder); !refusal.empty()) {
        settings.problems.push_back({.source = file.string(),
                                     .where = "line " + std::to_string(number),
                                     .message = refusal + "; the line is left out"});
        continue;
      }
      settings.drives.Set(letter, {.folder = FolderFrom(folder, own_home), .origin = origin});
    } else {
      settings.problems.push_back({.source = file.string(),
                                   .where = "line " + std::to_string(number),
                                   .message = "\"" + std::string(line) +
                                              "\" is no drive setting (a letter, \"=\" and its folder: " +
                                              std::string(kExample) + "); the line is left out"});
    }
  }
}

void ReadVariableSettings(std::span<const std::string> environment, const fs::path& own_home, DriveSettings& settings) {
  for (const std::string& entry : environment) {
    if (!entry.starts_with(kDriveVariablePrefix)) continue;
    const std::string_view setting = std::string_view(entry).substr(kDriveVariablePrefix.size());
    char letter = 0;
    std::string_view folder;
    const std::string name(setting.substr(0, setting.find('=')));
    if (name.size() == 1 && SplitSetting(setting, letter, folder)) {
      if (const std::string refusal = FolderRefusal(folder); !refusal.empty()) {
        settings.problems.push_back(
            {.source = std::string(kDriveVariablePrefix) + name, .where = {}, .message = refusal + "; it is left out"});
        continue;
      }
      settings.drives.Set(letter,
                          {.folder = FolderFrom(folder, own_home), .origin = std::string(kDriveVariablePrefix) + name});
    } else if (name.size() != 1 || DriveLetterOf(name + ":") == 0) {
      settings.problems.push_back({.source = std::string(kDriveVariablePrefix) + name,
                                   .where = {},
                                   .message = "names no drive (TALOVEX_DRIVE_A to TALOVEX_DRIVE_Z); it is left out"});
    }
    // An empty value sets nothing: the file's setting, or the root, stays.
  }
}

}  // namespace

DriveSettings LoadDriveSettings(const std::filesystem::path& file, std::span<const std::string> environment,
                                const std::filesystem::path& own_home) {
  DriveSettings settings;
  ReadFileSettings(file, own_home, settings);
  ReadVariableSettings(environment, own_home, settings);
  return settings;
}

std::string DriveProblem::Line() const {
  return Printable(source) + (where.empty() ? "" : " " + where) + ": " + Printable(message);
}

std::string HomeMend(std::string_view dos_home, const DriveMap& drives, const std::filesystem::path& drive_file,
                     std::string_view config_name) {
  const char letter = DriveLetterOf(dos_home);
  if (letter == 0) return "correct line 1 of " + Printable(config_name);
  const std::string drive = std::string(1, letter) + ":";
  if (const DriveMap::Drive* set = drives.Find(letter)) {
    std::error_code error;
    const bool there = std::filesystem::is_directory(set->folder, error);
    return "drive " + drive + " is " + Printable(set->folder.string()) + " by " + Printable(set->origin) +
           (there ? "" : ", a folder that is not there") + ": correct that setting";
  }
  return "if drive " + drive + " is a folder of a DOS emulator, say which in " + Printable(drive_file.string()) + ": " +
         std::string(1, letter) + "=/home/bbs/.dosemu/drive_" + static_cast<char>(letter - 'A' + 'a');
}

std::filesystem::path BbsPathFrom(std::string_view dos_path, const DriveMap& drives,
                                  const std::filesystem::path& own_home) {
  std::filesystem::path path = FromDosPath(dos_path, drives);
  const char letter = DriveLetterOf(dos_path);
  if (path.is_absolute() || (letter != 0 && drives.Find(letter) != nullptr)) return path;
  return own_home / path;
}

std::string DriveOfHome(std::string_view dos_home, const DriveMap& drives) {
  const char letter = DriveLetterOf(dos_home);
  if (letter == 0) return {};
  const std::string drive = "drive " + std::string(1, letter) + ": is ";
  const DriveMap::Drive* set = drives.Find(letter);
  if (set == nullptr) return drive + "the root, as no setting names it";
  return drive + Printable(set->folder.string()) + " by " + Printable(set->origin);
}

std::string MissingHomeLine(std::string_view dos_home, const std::filesystem::path& found, const DriveMap& drives,
                            const std::filesystem::path& drive_file, std::string_view consequence,
                            std::string_view config_name) {
  const std::filesystem::path shown = found.has_filename() ? found : found.parent_path();
  return "the BBS home " + Printable(dos_home) + " (line 1 of " + Printable(config_name) + ") is " +
         Printable(shown.string()) + " here, which is no folder; " + std::string(consequence) + " (" +
         HomeMend(dos_home, drives, drive_file, config_name) + ")";
}

std::vector<std::string> DriveVariables(const char* const* entries) {
  std::vector<std::string> found;
  for (; entries != nullptr && *entries != nullptr; ++entries) {
    if (std::string_view(*entries).starts_with(kDriveVariablePrefix)) found.emplace_back(*entries);
  }
  return found;
}

}  // namespace talovex
