#include "publish/gallery_entries.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "dos/dos_path.hpp"
#include "emu/page_geometry.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_kind.hpp"
#include "menus/menu_line.hpp"
#include "menus/style_layout.hpp"

namespace talovex {
namespace {

auto SortKey(const Entry& entry) { return std::make_tuple(MenuOrderOf(entry.role), FileName(entry), entry.number); }

const Entry* FindEntry(const std::vector<Entry>& entries, MenuKind kind, bool shared, std::string_view level_text) {
  for (const Entry& entry : entries)
    if (entry.role.kind == kind && entry.role.shared == shared && (shared || entry.role.level_text == level_text))
      return &entry;
  return nullptr;
}

// The file a caller of the level line sees for each kind: the level's own,
// or the kind's one file; none for the level line "" of the questionnaire.
std::vector<const Entry*> FilesOfLevel(const std::vector<Entry>& entries, const std::string& level_text) {
  std::vector<const Entry*> seen;
  for (MenuKind kind : kAllMenuKinds) {
    const Entry* entry = nullptr;
    switch (ProfileOf(kind).NameRule) {
      case DisplayNameRule::PerLevel: entry = FindEntry(entries, kind, level_text.empty(), level_text); break;
      case DisplayNameRule::Single: entry = FindEntry(entries, kind, true, {}); break;
      case DisplayNameRule::PerLevelBelow1000:
        if (!level_text.empty()) entry = FindEntry(entries, kind, ParseLevelNumber(level_text) >= 1000, level_text);
        break;
    }
    if (entry) seen.push_back(entry);
  }
  return seen;
}

}  // namespace

std::vector<LevelFiles> LevelsOf(const std::vector<Entry>& entries) {
  std::vector<const Entry*> levels;
  bool empty_line = false;
  for (const Entry& entry : entries) {
    if (!entry.role.kind || ProfileOf(*entry.role.kind).NameRule == DisplayNameRule::Single) continue;
    if (!entry.role.shared) levels.push_back(&entry);
    if (entry.role.shared && ProfileOf(*entry.role.kind).NameRule == DisplayNameRule::PerLevel) empty_line = true;
  }
  std::ranges::sort(levels, [](const Entry* a, const Entry* b) { return ShownBefore(*a, *b); });
  std::vector<LevelFiles> found;
  std::set<std::string> done;
  std::set<std::string> stems;
  const auto add = [&](const std::string& text, bool empty) {
    std::string stem = std::to_string(empty ? 0 : ParseLevelNumber(text));
    if (!stems.insert(stem).second) stem += "-" + std::to_string(found.size() + 1);
    found.push_back({text, empty, std::move(stem), FilesOfLevel(entries, text)});
  };
  // The empty level line is level 0, among the others by its number, as
  // talovex(5) orders the levels.
  bool empty_added = !empty_line;
  for (const Entry* level : levels) {
    if (!empty_added && ParseLevelNumber(level->role.level_text) > 0) {
      add("", true);
      empty_added = true;
    }
    if (done.insert(level->role.level_text).second) add(level->role.level_text, false);
  }
  if (!empty_added) add("", true);
  return found;
}

std::vector<PageMark> MarksOfStyle(const std::vector<Finding>& findings, LayoutStyle style) {
  // The check names a template's cells "row 3, column 11" or "rows 8-18,
  // columns 78-80".
  static const std::regex kCellsNamed("rows? ([0-9]+)(?:-([0-9]+))?, columns? ([0-9]+)(?:-([0-9]+))?");
  std::vector<PageMark> marks;
  for (const Finding& finding : findings) {
    if (!SameNameIgnoringCase(std::filesystem::path(finding.file).filename().string(), TemplateName(style))) continue;
    std::smatch cells;
    if (!std::regex_match(finding.where, cells, kCellsNamed)) continue;
    const auto number = [&cells](int at, int fallback) {
      return cells[at].matched ? std::stoi(cells[at].str()) : std::stoi(cells[fallback].str());
    };
    // A template's row lands one row lower on the caller's screen.
    marks.push_back(
        {number(1, 1) + kCallerRowShift, number(2, 1) + kCallerRowShift, number(3, 3), number(4, 3), finding.message});
  }
  return marks;
}

bool ShownBefore(const Entry& a, const Entry& b) { return SortKey(a) < SortKey(b); }

std::string MenuName(const Entry& entry) {
  return entry.role.kind ? std::string(ListNameOf(*entry.role.kind)) : std::string("Other files");
}

std::string LevelLabel(const Entry& entry, const GalleryOptions& options) {
  const DisplayFileRole& role = entry.role;
  if (!role.kind) return "";
  if (!role.shared) return "level " + role.level_text;
  switch (ProfileOf(*role.kind).NameRule) {
    case DisplayNameRule::PerLevel: return "level 0 (the empty level line)";
    case DisplayNameRule::PerLevelBelow1000: return "levels 1000 and up";
    case DisplayNameRule::Single:
      if (options.last_level) return "level " + std::to_string(ParseLevelNumber(*options.last_level));
      return "the last level line";
  }
  return "";
}

std::string FileName(const Entry& entry) { return entry.file->path.filename().string(); }

std::vector<Entry> MakeEntries(const std::vector<DisplayFileInfo>& files) {
  std::vector<Entry> entries;
  std::set<std::string> stems;
  for (std::size_t i = 0; i < files.size(); ++i) {
    Entry entry{.file = &files[i], .number = i + 1, .role = RoleOfDisplayFile(files[i].path.filename().string())};
    // Two files of one name in different folders or letter cases: the later
    // one's pictures carry its number.
    std::string stem = files[i].path.stem().string();
    if (!stems.insert(UpperName(stem)).second) stem += "." + std::to_string(entry.number);
    entry.picture_stem = stem;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<Group> GroupsByKind(const std::vector<Entry>& entries) {
  std::map<std::size_t, std::vector<const Entry*>> by_kind;
  for (const Entry& entry : entries)
    by_kind[entry.role.kind ? static_cast<std::size_t>(*entry.role.kind) : kAllMenuKinds.size()].push_back(&entry);
  std::vector<Group> groups;
  for (auto& [kind, members] : by_kind) {
    std::ranges::sort(members, [](const Entry* a, const Entry* b) { return ShownBefore(*a, *b); });
    groups.push_back({MenuName(*members.front()), members});
  }
  return groups;
}

}  // namespace talovex
