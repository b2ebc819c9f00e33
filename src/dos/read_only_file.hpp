// Opening one of the files the program only reads: its configuration and
// screens, the menu sources and the BBS's data files.
#pragma once

#include <filesystem>

namespace talovex {

// A descriptor open read-only, or -1 with errno set. A directory is no file
// to read (EISDIR), as under DOS, where opening one fails: the callers then
// take their "cannot be opened" path instead of failing at the first read.
int OpenReadOnly(const std::filesystem::path& path);

}  // namespace talovex
