// The sysop's word on which folder a DOS drive letter stands for: the file
// TALOVEX.DRV beside TALOVEX.CFG, one "C=/home/bbs/.dosemu/drive_c" a line,
// and for one run the environment's TALOVEX_DRIVE_C and its kin, which win.
// A setting that lives with the board works under cron's empty environment.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.hpp"

namespace talovex {

inline constexpr std::string_view kDriveFileName = "TALOVEX.DRV";
inline constexpr std::string_view kDriveVariablePrefix = "TALOVEX_DRIVE_";

// A setting that could not be read or used.
struct DriveProblem {
  std::string source;  // the file, or the variable's name
  std::string where;   // "line 3", or empty
  std::string message;
  // The line for standard error: "SOURCE[ WHERE]: MESSAGE".
  std::string Line() const;
};

struct DriveSettings {
  DriveMap drives;
  std::vector<DriveProblem> problems;
};

// The environment's TALOVEX_DRIVE_ entries, all a run reads of it.
std::vector<std::string> DriveVariables(const char* const* entries);

// Reads `file` (its absence is no problem) and the TALOVEX_DRIVE_X entries of
// `environment` ("NAME=VALUE" each). A relative folder is taken from
// `own_home`, where the program's own files are.
DriveSettings LoadDriveSettings(const std::filesystem::path& file, std::span<const std::string> environment,
                                const std::filesystem::path& own_home);

// What to do about a BBS home that is no folder: mend line 1 of
// `config_name` (the configuration as it is spelt where it was found), or
// for a drive the setting to make or mend.
std::string HomeMend(std::string_view dos_home, const DriveMap& drives, const std::filesystem::path& drive_file,
                     std::string_view config_name = "TALOVEX.CFG");
// Which folder the drive of a DOS home stands for, and by which setting
// ("drive C: is /home/bbs/.dosemu/drive_c by TALOVEX.DRV line 1"); empty for
// a home without a drive letter.
std::string DriveOfHome(std::string_view dos_home, const DriveMap& drives);

// Where the BBS path `dos_path` is for a program whose own files are in
// `own_home`: a drive's folder was taken from `own_home` when it was read,
// any other relative path is taken from it now.
std::filesystem::path BbsPathFrom(std::string_view dos_path, const DriveMap& drives,
                                  const std::filesystem::path& own_home);

// The line for a BBS home (`dos_home`, as TALOVEX.CFG gives it) whose folder
// `found` is not there: what it was taken as and, for a drive, the setting to
// make or mend. `consequence` says what the run does without it.
std::string MissingHomeLine(std::string_view dos_home, const std::filesystem::path& found, const DriveMap& drives,
                            const std::filesystem::path& drive_file, std::string_view consequence,
                            std::string_view config_name = "TALOVEX.CFG");

}  // namespace talovex
