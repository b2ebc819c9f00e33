// Arbitrary names into the reading of a display file's name: a menu file's
// name is its kind's prefix, its level line and ".ANS", or its kind's shared
// name, in any letter case; what the builder would name a level's file reads
// back as that kind and level; and the menu order puts levels in numeric
// order, whatever their text. A NUL byte splits the input into two names.
#include <cstdint>
#include <string>

#include "menus/kind_profile.hpp"
#include "menus/menu_line.hpp"
#include "pages/display_names.hpp"
#include "pages/names.hpp"
#include "support/fuzz_check.hpp"

namespace {

using talovex::DisplayFileRole;
using talovex::test::Check;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return upper;
}

bool IsSharedName(std::string_view name) {
  for (const talovex::MenuKind kind : talovex::kAllMenuKinds)
    if (talovex::SameNameIgnoringCase(name, talovex::DosBaseName(talovex::ProfileOf(kind).AllName))) return true;
  return false;
}

// The name is what the role says it is.
void CheckRole(std::string_view name, const DisplayFileRole& role) {
  if (!role.kind) {
    Check(role.level_text.empty() && !role.shared);
    return;
  }
  const talovex::KindProfile& profile = talovex::ProfileOf(*role.kind);
  if (role.shared) {
    Check(role.level_text.empty());
    Check(talovex::SameNameIgnoringCase(name, talovex::DosBaseName(profile.AllName)));
    return;
  }
  Check(profile.NameRule != talovex::DisplayNameRule::Single && !role.level_text.empty());
  const std::string rebuilt = std::string(talovex::DosBaseName(profile.NamePrefix)) + role.level_text + ".ANS";
  Check(talovex::SameNameIgnoringCase(name, rebuilt) && !IsSharedName(name));
}

// Letter case changes nothing but the level line's own letters.
void CheckCaseBlind(std::string_view name, const DisplayFileRole& role) {
  const DisplayFileRole upper = talovex::RoleOfDisplayFile(Upper(name));
  Check(upper.kind == role.kind && upper.shared == role.shared && upper.level_text == Upper(role.level_text));
}

// The name the builder writes for a level line reads back as that line.
void CheckBuiltNamesReadBack(std::string_view level_text) {
  if (level_text.empty() || talovex::ByteRefusedInName(level_text)) return;
  for (const talovex::MenuKind kind : talovex::kAllMenuKinds) {
    const talovex::KindProfile& profile = talovex::ProfileOf(kind);
    const auto built = talovex::DisplayNameOf(profile, level_text, talovex::ParseLevelNumber(level_text));
    if (!built || !built->holds_level_text) continue;
    const std::string name(talovex::DosBaseName(built->path));
    if (IsSharedName(name)) continue;  // "MAINALL.ANS" is the shared file, whatever made it
    const DisplayFileRole role = talovex::RoleOfDisplayFile(name);
    Check(role.kind == kind && !role.shared && role.level_text == level_text);
  }
}

// Two files of one kind, each its level's: the lower number first.
void CheckNumericOrder(const DisplayFileRole& a, const DisplayFileRole& b) {
  const talovex::MenuOrder first = talovex::MenuOrderOf(a), second = talovex::MenuOrderOf(b);
  Check(!(first < second && second < first));
  if (!a.kind || a.kind != b.kind || a.shared || b.shared) return;
  const int level_a = talovex::ParseLevelNumber(a.level_text), level_b = talovex::ParseLevelNumber(b.level_text);
  if (level_a != level_b) Check((first < second) == (level_a < level_b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view first = input.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  const DisplayFileRole role = talovex::RoleOfDisplayFile(first);
  CheckRole(first, role);
  CheckCaseBlind(first, role);
  CheckBuiltNamesReadBack(first);
  CheckNumericOrder(role, talovex::RoleOfDisplayFile(second));
  return 0;
}
