// Checks what the menus are built from before a caller sees the result: the
// configuration, the screen files, every menu source and the two record
// files, read with the readers the program itself uses, in pieces of bounded
// size: no line, file or count of findings makes the check hold more.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "check/finding.hpp"

namespace talovex {

// dir holds TALOVEX.CFG and the screen files, as the program's current
// directory does; `environment` holds the drive settings of the environment
// ("TALOVEX_DRIVE_C=..."), as talovex would read them.
std::vector<Finding> FindSourceProblems(const std::filesystem::path& dir,
                                        std::span<const std::string> environment = {});

// Writes every finding to fd as it is found, then a closing line; true when
// there were none. Which folder the BBS home's drive letter stood for is
// said before the findings, and is none.
bool CheckSources(const std::filesystem::path& dir, int fd, std::span<const std::string> environment = {});

}  // namespace talovex
