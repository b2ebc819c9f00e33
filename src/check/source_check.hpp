// Checks what the menus are built from before a caller sees the result: the
// configuration, the screen files, every menu source and the two record
// files, read with the readers the program itself uses, in pieces of bounded
// size: no line, file or count of findings makes the check hold more.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "check/finding.hpp"

namespace talovex {

// dir holds TALOVEX.CFG and the screen files, as the program's current
// directory does.
std::vector<Finding> FindSourceProblems(const std::filesystem::path& dir);

struct CheckCounts {
  std::size_t errors = 0;
  std::size_t warnings = 0;
  // What a gate goes by: errors only, or with `strict` the warnings too.
  bool Passes(bool strict) const { return errors == 0 && (!strict || warnings == 0); }
};

// "talovex-preview: 1 error and 2 warnings found in DIR", or "no problems".
std::string CountLine(const CheckCounts& counts, const std::filesystem::path& dir);

// Writes every finding to fd as it is found, then the count line on standard
// error.
CheckCounts CheckSources(const std::filesystem::path& dir, int fd);

}  // namespace talovex
