// Where a painted menu page stands on the screen and on a caller's screen:
// the rows a display file's page keeps, and how its line ends move them.
#pragma once

namespace talovex {

// The painted rows a page keeps; the rows below them are the builder's own.
inline constexpr int kCapturedRows = 21;
// Every row header ends in a line end, so a caller's screen shows painted
// row r on its row r + 1.
inline constexpr int kCallerRowShift = 1;
// A page ends with the caller's cursor at column 1 of this row of the
// caller's screen, where the BBS writes what comes next: painted row 20.
inline constexpr int kPageEndRow = 21;

}  // namespace talovex
