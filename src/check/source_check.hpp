// Checks what the menus are built from before a caller sees the result: the
// configuration, the screen files, every menu source and the two record
// files, read with the readers the program itself uses, in pieces of bounded
// size: no line, file or count of findings makes the check hold more.
#pragma once

#include <filesystem>
#include <vector>

#include "check/finding.hpp"

namespace talovex {

// dir holds TALOVEX.CFG and the screen files, as the program's current
// directory does.
std::vector<Finding> FindSourceProblems(const std::filesystem::path& dir);

// Writes every finding to fd as it is found, then a closing line; true when
// there were none.
bool CheckSources(const std::filesystem::path& dir, int fd);

}  // namespace talovex
