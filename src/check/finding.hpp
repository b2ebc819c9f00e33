// One problem that the check of a BBS's files finds, and how it is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace talovex {

// An error: the menus would be built wrong, from the wrong place, or not at
// all. A warning: they are built as the sources say, but look other than
// meant (a text over the art, an entry in a box).
enum class Severity : std::uint8_t { kError, kWarning };

struct Finding {
  Severity severity;
  std::string file;   // as shown: relative to the checked folder when inside it
  std::string where;  // "12" for a line, "record 3", "row 2, column 7", or empty for the whole file
  std::string message;
  friend bool operator==(const Finding&, const Finding&) = default;
};

// Where the findings go as they are found.
using FindingSink = std::function<void(Finding)>;

// "FILE:WHERE: error: message", or "FILE: warning: message". Every control byte in it, from
// a file, a name or a line, is written as \xNN, so no finding can act on the
// terminal it is read on.
std::string FormatFinding(const Finding& finding);

}  // namespace talovex
