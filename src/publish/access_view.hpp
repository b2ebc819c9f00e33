// Who sees which entry: for every menu built from a source, its entries
// against the board's security levels, as the builder lets a level see an
// entry (the level at least the entry's), and what each level gains over
// the one below it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talovex {

// The board the menus are built for: its home (the sources are beneath it)
// and its level lines as its TALOVEX.CFG has them.
struct AccessBoard {
  std::filesystem::path bbs_home;
  std::vector<std::string> level_lines;
};

// A menu's entries this long are shown at most; the note under the table
// says how many more there are.
inline constexpr std::size_t kAccessRowsShown = 400;

// The view's sections, one a menu kind with a source there, as HTML. A
// source that cannot be read gets a line that says so.
std::string AccessSections(const AccessBoard& board);

}  // namespace talovex
