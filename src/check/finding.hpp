// One problem that the check of a BBS's files finds, and how it is shown.
#pragma once

#include <functional>
#include <string>

namespace talovex {

struct Finding {
  std::string file;   // as shown: relative to the checked folder when inside it
  std::string where;  // "12" for a line, "record 3", "row 2, column 7", or empty for the whole file
  std::string message;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// Where the findings go as they are found.
using FindingSink = std::function<void(Finding)>;

// "FILE:WHERE: message", or "FILE: message". Every control byte in it, from
// a file, a name or a line, is written as \xNN, so no finding can act on the
// terminal it is read on.
std::string FormatFinding(const Finding& finding);

}  // namespace talovex
