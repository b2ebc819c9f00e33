// Checks what the menus are built from before a caller sees the result: the
// configuration, the screen files, every menu source and the two record
// files, read with the readers the program itself uses, in pieces of bounded
// size: no line, file or count of findings makes the check hold more.
#pragma once

#include <cstddef>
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

struct CheckCounts {
  std::size_t errors = 0;
  std::size_t warnings = 0;
  // What a gate goes by: errors only, or with `strict` the warnings too.
  bool Passes(bool strict) const { return errors == 0 && (!strict || warnings == 0); }
};

struct CheckOptions {
  bool strict = false;  // warnings fail the check too
  // Only what fails the check is written, and the count line only when it
  // fails: a nightly job's mail comes only on a night it matters.
  bool quiet = false;
};

// "talovex-preview: 1 error and 2 warnings found in DIR", or "no problems",
// with DIR made absolute.
std::string CountLine(const CheckCounts& counts, const std::filesystem::path& dir, CheckOptions options = {});

// Writes every finding to fd as it is found, then the count line on standard
// error. Which folder the BBS home's drive letter stood for is said before
// the findings, and is none.
CheckCounts CheckSources(const std::filesystem::path& dir, int fd, std::span<const std::string> environment = {},
                         CheckOptions options = {});

}  // namespace talovex
