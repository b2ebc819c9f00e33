// The display files as the gallery and the sheet show them: each with its
// menu kind and level, grouped by kind in the menu list's order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pages/display_names.hpp"
#include "pages/page_files.hpp"

namespace talovex {

struct GalleryOptions {
  // Where this run wrote the UTF-8 copies, to link them.
  std::optional<std::filesystem::path> utf8_dir;
  // The BBS's last level line, when its configuration is at hand: the level
  // whose menu the kinds written once hold.
  std::optional<std::string> last_level;
  // The board's templates (MENUn.ANS), to show their layouts.
  std::vector<std::filesystem::path> templates;
};

// One display file as the gallery shows it.
struct Entry {
  const DisplayFileInfo* file;
  std::size_t number;  // in the order given, for anchors and names
  DisplayFileRole role;
  std::string picture_stem;  // its pictures are STEM-1.png, ...
  std::string anchor;        // the view document and anchor of its first page
  // The links under its heading, from a view and from the front page: made
  // once, as every view part that shows the file writes them.
  std::string view_links;
  std::string front_links;
};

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

}  // namespace talovex
