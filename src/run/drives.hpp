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

struct DriveSettings {
  DriveMap drives;
  // Lines for standard error: settings that could not be read or used.
  std::vector<std::string> problems;
};

// Reads `file` (its absence is no problem) and the TALOVEX_DRIVE_X entries of
// `environment` ("NAME=VALUE" each). A relative folder is taken from
// `own_home`, where the program's own files are.
DriveSettings LoadDriveSettings(const std::filesystem::path& file, std::span<const std::string> environment,
                                const std::filesystem::path& own_home);

// The line for a BBS home (`dos_home`, as TALOVEX.CFG gives it) whose folder
// `found` is not there: what it was taken as and, for a drive, the setting to
// make or mend. `consequence` says what the run does without it.
std::string MissingHomeLine(std::string_view dos_home, const std::filesystem::path& found, const DriveMap& drives,
                            const std::filesystem::path& drive_file, std::string_view consequence);

}  // namespace talovex
