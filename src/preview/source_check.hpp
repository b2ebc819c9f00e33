// Checks what the menus are built from before a caller sees the result: the
// configuration, the screen files, every menu source and the two record
// files, read with the readers the program itself uses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talovex {

struct Finding {
  std::string file;   // as shown: relative to the checked folder when inside it
  std::string where;  // "12" for a line, "record 3", or empty for the whole file
  std::string message;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// "FILE:WHERE: message", or "FILE: message".
std::string FormatFinding(const Finding& finding);

// dir holds TALOVEX.CFG and the screen files, as the program's current
// directory does.
std::vector<Finding> FindSourceProblems(const std::filesystem::path& dir);

// Reports every finding on fd, then a closing line; true when there were none.
bool CheckSources(const std::filesystem::path& dir, int fd);

}  // namespace talovex
