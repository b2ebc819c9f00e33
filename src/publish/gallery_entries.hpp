// The display files as the gallery and the sheet show them: each with its
// menu kind and level, grouped by kind in the menu list's order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check/finding.hpp"
#include "pages/display_names.hpp"
#include "pages/page_files.hpp"
#include "publish/access_view.hpp"

namespace talovex {

struct GalleryOptions {
  // The BBS's last level line, when its configuration is at hand: the level
  // whose menu the kinds written once hold.
  std::optional<std::string> last_level;
  // The board's templates (MENUn.ANS), to show their layouts.
  std::vector<std::filesystem::path> templates;
  // The board's sources and levels, for the view of who sees which entry.
  std::optional<AccessBoard> access;
  // What the check found in the board's files: the templates' findings with
  // cells mark the pages drawn on them.
  std::vector<Finding> findings;
};

// Cells of a caller's page where the check found a problem of its template.
struct PageMark {
  int first_row, last_row, first_column, last_column;  // on the caller's screen
  std::string message;
};

// One display file as the gallery shows it.
struct Entry {
  const DisplayFileInfo* file;
  std::size_t number;  // in the order given, for anchors and names
  DisplayFileRole role;
  std::string picture_stem;  // its pictures are STEM-1.png, ...
  std::string anchor;        // the view document and anchor of its first page
  std::string view_stem;     // that view, and the pages before the file there
  std::size_t view_offset = 0;
  // Whether its copy and its UTF-8 copy stand in the gallery's folder.
  bool copied = false;
  bool utf8_copied = false;
  // The links under its heading, from a view and from the front page: made
  // once, as every view part that shows the file writes them.
  std::string view_links;
  std::string front_links;
  // The style its first page was drawn in, once its pictures are drawn.
  std::optional<LayoutStyle> style;
  // The findings of that style's template, on every page.
  std::vector<PageMark> marks;
  // The name that template's SAUCE record gives its picture, if any.
  std::string template_title;
};

// The marks the findings put on the pages drawn on a style's template.
std::vector<PageMark> MarksOfStyle(const std::vector<Finding>& findings, LayoutStyle style);

// The menu's name as the sysop's list has it; "Other files" for no kind.
std::string MenuName(const Entry& entry);
// "level 10", or what the shared file of a kind stands for.
std::string LevelLabel(const Entry& entry, const GalleryOptions& options);
std::string FileName(const Entry& entry);
// Levels in their numeric order, the shared file of a kind after them.
bool ShownBefore(const Entry& a, const Entry& b);

std::vector<Entry> MakeEntries(const std::vector<DisplayFileInfo>& files);

// The kinds in the menu list's order, files of no kind last; in a kind by level.
struct Group {
  std::string heading;
  std::vector<const Entry*> entries;
};

std::vector<Group> GroupsByKind(const std::vector<Entry>& entries);

// What the callers of one level line see: for each kind the level's own
// file, or the kind's one file, in the BBS's order.
struct LevelFiles {
  std::string level_text;
  bool empty_line = false;  // the level line "", level 0
  // The level's number for a file name ("100", "0"); a level line written
  // like another ("010" beside "10") gets its place in the list behind it.
  std::string stem;
  std::vector<const Entry*> files;
};

// Every level line the files are made for, in numeric order, the empty
// level line last.
std::vector<LevelFiles> LevelsOf(const std::vector<Entry>& entries);

}  // namespace talovex
