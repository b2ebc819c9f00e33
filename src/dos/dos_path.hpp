// DOS paths on this file system: backslashes are separators, a drive letter
// is dropped (the rest is taken from the root), and names are matched
// exactly first, then without regard to letter case, as DOS ignores case.
#pragma once

#include <filesystem>
#include <string_view>

namespace talovex {

// The path a DOS path names here; relative paths stay relative.
std::filesystem::path FromDosPath(std::string_view dos_path);
// An existing file or directory: every component matched exactly first,
// then without regard to case. Where nothing matches, the rest is kept as
// given, so opening it fails with the system's own error.
std::filesystem::path FindExisting(const std::filesystem::path& path);
// Where a file is to be created: its directory found as above, and its name
// replaced by an existing one that differs only in case, so a directory never
// holds both MAIN10.ANS and main10.ans.
std::filesystem::path FindForCreate(const std::filesystem::path& path);

}  // namespace talovex
