// Turns the painted menu page (screen rows 1 to 21) into one page of ANSI
// text, read back cell by cell, and appends it to an open display file.
#pragma once

#include "console/console.hpp"
#include "dos/display_file.hpp"

namespace talovex {

// The painted rows a page keeps; the rows below them are the builder's own.
inline constexpr int kCapturedRows = 21;
// Every row header ends in a line end, so a caller's screen shows painted
// row r on its row r + 1.
inline constexpr int kCallerRowShift = 1;
// A page ends with the caller's cursor at column 1 of this row of the
// caller's screen, where the BBS writes what comes next: painted row 20.
inline constexpr int kPageEndRow = 21;

// The most bytes a page can take: a colour change at every cell.
inline constexpr std::size_t kLargestCapturedPage = 18'679;

// Leaves rows 1-24 as they were, row 25 blank, the cursor hidden at column 1
// of row 25 and the colours light green on black. The page ends without a
// line end, so what the caller writes next continues its last line.
void CaptureScreen(Console& console, DisplayFile& file);

}  // namespace talovex
