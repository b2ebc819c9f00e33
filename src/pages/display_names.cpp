/*
 * Works out from a display file's name which menu kind and level it belongs to, and turns that
 * role into a sort key. Names and prefixes come from the kind profiles, so a new kind needs no
 * code here.
 */
#include "pages/display_names.hpp"

#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "pages/names.hpp"

namespace talovex {
namespace {

constexpr std::string_view kExtension = ".ANS";

}  // namespace

DisplayFileRole RoleOfDisplayFile(std::string_view file_name) {
  // The shared names first: DoorBull.ANS is the door bulletins' file, not
  // the doors menu of a level "Bull".
  for (MenuKind kind : kAllMenuKinds)
    if (SameNameIgnoringCase(file_name, DosBaseName(ProfileOf(kind).AllName)))
      return {.kind = kind, .level_text = {}, .shared = true};
  if (!EndsWithIgnoringCase(file_name, kExtension)) return {};
  const std::string_view stem = file_name.substr(0, file_name.size() - kExtension.size());
  for (MenuKind kind : kAllMenuKinds) {
    const KindProfile& profile = ProfileOf(kind);
    // Such a kind has just its one shared file, already tried above.
    if (profile.NameRule == DisplayNameRule::Single) continue;
    const std::string_view prefix = DosBaseName(profile.NamePrefix);
    // The stem must be longer than the prefix, so a bare prefix with no level text is no match.
    if (stem.size() > prefix.size() && SameNameIgnoringCase(stem.substr(0, prefix.size()), prefix))
      return {.kind = kind, .level_text = std::string(stem.substr(prefix.size())), .shared = false};
  }
  return {};
}

std::string KindTitle(MenuKind kind) {
  std::string_view title = ProfileOf(kind).FirstTitle;
  while (!title.empty() && (title.back() == ' ' || title.back() == ':')) title.remove_suffix(1);
  return std::string(title);
}

// Files of no kind get an index one past the last kind and so sort last. Level texts such as "10"
// and "010" give equal levels, and the text then decides.
MenuOrder MenuOrderOf(const DisplayFileRole& role) {
  return {.kind = role.kind ? static_cast<std::size_t>(*role.kind) : kAllMenuKinds.size(),
          .shared = role.shared,
          .level = role.shared ? 0 : ParseLevelNumber(role.level_text),
          .level_text = role.level_text};
}

}  // namespace talovex
