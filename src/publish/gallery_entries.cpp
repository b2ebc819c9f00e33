#include "publish/gallery_entries.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "dos/dos_path.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_kind.hpp"
#include "menus/menu_line.hpp"

namespace talovex {
namespace {

auto SortKey(const Entry& entry) { return std::make_tuple(MenuOrderOf(entry.role), FileName(entry), entry.number); }

}  // namespace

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
