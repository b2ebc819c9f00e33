// Where a page writes on its template, from the program's own tables: each
// kind's style layout, titles, description offsets and status lines, the
// status line's row, and where the capture leaves the caller's cursor.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "art/screen_art.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_kind.hpp"
#include "menus/style_layout.hpp"

namespace talovex {

// n for MENUn.ANS (in any letter case), the template of style n; none for any
// other name.
std::optional<LayoutStyle> TemplateStyle(const std::filesystem::path& path);

// Columns `first` to `last` of one screen row, counted from 1.
struct CellRun {
  int row;
  int first;
  int last;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// The cells a text of `length` characters takes from (column, row) on,
// wrapped after column 80 as the console driver wraps it; none below row 25.
std::vector<CellRun> TextRuns(int column, int row, std::size_t length);

// The characters a description has in the left or the right column of
// entries before it runs into the right column or past column 80.
int DescriptionRoom(const StyleLayout& layout, const KindProfile& profile, bool right_column);

// A kind's longest title and status text: its first page's or its later
// pages'.
std::string_view LongestTitle(const KindProfile& profile);
std::string_view LongestStatus(const KindProfile& profile);

// The style a caller's page was drawn in, told by its title: each style
// writes it at a place and in colours of its own. None for a page with no
// such title (not a menu page, or one whose art hides it).
std::optional<LayoutStyle> StyleOfPage(const Screen& page);

// The template's cell that a caller sees where a page leaves the cursor.
ScreenPlace PageEndCell();

// A kind's entries as its source gives them.
struct EntryFacts {
  std::size_t shown = 0;    // entries with a description
  std::size_t longest = 0;  // the longest description
};

// Where one kind's entries stand in one style, at most: `spans` from each
// opening bracket to the end of the longest description that fits its
// column, `written` the cells written in them (brackets, key or number, and
// description, not the blanks between). Every item row the entries can
// fill, both columns once there are two entries.
struct EntryCells {
  std::vector<CellRun> spans;
  std::vector<CellRun> written;
};
EntryCells EntryCellsOf(MenuKind kind, LayoutStyle style, const EntryFacts& facts);

}  // namespace talovex
