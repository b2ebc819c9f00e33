// The constants of each kind of menu: where its entries come from, what its
// pages say and which display files it writes. All kinds share one composer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "menus/menu_item.hpp"
#include "menus/menu_kind.hpp"
#include "menus/menu_line.hpp"
#include "menus/records.hpp"

namespace talovex {

// What stands between the brackets.
enum class MarkerKind : std::uint8_t {
  Key,     // the entry's key
  Number,  // the running item number
};

enum class DisplayNameRule : std::uint8_t {
  PerLevel,           // prefix + level line + ".ANS"; an empty line gives the ALL name
  Single,             // the ALL name for every level: the last level's menu stays
  PerLevelBelow1000,  // levels of 1000 and more share the ALL name; an empty line ends the run
};

struct KindProfile {
  MenuKind Kind;
  // Relative to the BBS home, in DOS form.
  std::string_view SourcePath;
  // Menu source text files: how a line splits into an entry.
  LineLayout Layout;
  // Record files: where a record's fields stand; none for a menu source.
  const RecordLayout* Records;
  MarkerKind Marker;
  // Columns from the opening bracket to the description.
  int DescriptionOffset;
  std::string_view MissingFileLine;
  int BellsFirst;
  std::string_view FirstTitle;
  std::string_view LaterTitle;
  std::string_view FirstStatus;
  std::string_view LaterStatus;
  DisplayNameRule NameRule;
  // Relative to the BBS home, in DOS form; the level line and ".ANS" follow.
  std::string_view NamePrefix;
  // The ALL name, or the one name of the Single rule.
  std::string_view AllName;
  // Marked records are drawn in the style's alternate text colours.
  bool MarkedAreas;
};

const KindProfile& ProfileOf(MenuKind kind);

// The display file of one level line, relative to the BBS home in DOS form.
struct DisplayName {
  std::string path;
  // The level line stands in the name as read, so it must be a name part.
  bool holds_level_text = false;
};
// Nothing for the questionnaire's empty level line, which ends its run.
std::optional<DisplayName> DisplayNameOf(const KindProfile& profile, std::string_view level_text, std::int16_t level);
// The first byte of a level line that keeps it out of a display file's name,
// or nothing when the line may stand in one: a slash or a backslash would name
// a file in another folder, and a control byte (NUL ends a name here; ESC and
// the others act on the terminal of whoever lists the folder) makes no name
// DOS takes. talovex stops at such a line; the source check names it.
std::optional<char> ByteRefusedInName(std::string_view level_text);

}  // namespace talovex
