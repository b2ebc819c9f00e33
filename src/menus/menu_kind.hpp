// The ten kinds of menu and the four layout styles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talovex {

// Always in this order: the chooser's order and automatic mode's.
enum class MenuKind : std::uint8_t {
  Main,
  Doors,
  DoorBulletins,
  Sysop,
  Files,
  Bulletins,
  Message,
  Questionnaire,
  ConferenceList,
  FileAreaList,
};

inline constexpr std::array<MenuKind, 10> kAllMenuKinds = {
    MenuKind::Main,      MenuKind::Doors,   MenuKind::DoorBulletins, MenuKind::Sysop,          MenuKind::Files,
    MenuKind::Bulletins, MenuKind::Message, MenuKind::Questionnaire, MenuKind::ConferenceList, MenuKind::FileAreaList,
};

// Tables by kind are read by position, in the order of MenuKind. Each row
// names its kind too, and this check, run by a static_assert beside the
// table, keeps row n the row of kind n.
template <class Row, std::size_t N>
constexpr bool RowsInKindOrder(const std::array<Row, N>& rows) {
  if (N != kAllMenuKinds.size()) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].Kind != kAllMenuKinds[i]) return false;
  return true;
}

// The kinds as the sysop's menu list names them.
struct MenuListEntry {
  MenuKind Kind;
  std::string_view Name;
};
inline constexpr std::array<MenuListEntry, 10> kMenuListNames = {{
    {MenuKind::Main, "Main Menu"},
    {MenuKind::Doors, "Doors Menu"},
    {MenuKind::DoorBulletins, "Doors Bulletin Menu"},
    {MenuKind::Sysop, "SysOp Menu"},
    {MenuKind::Files, "Files Menu"},
    {MenuKind::Bulletins, "Bulletin Menu"},
    {MenuKind::Message, "Message Menu"},
    {MenuKind::Questionnaire, "Questionaire Menu"},
    {MenuKind::ConferenceList, "Conference List Menu"},
    {MenuKind::FileAreaList, "File Area Directory List"},
}};
static_assert(RowsInKindOrder(kMenuListNames));
constexpr std::string_view ListNameOf(MenuKind kind) { return kMenuListNames[static_cast<std::size_t>(kind)].Name; }

// 1 to 4: the template MENUn.ANS and a set of positions and colours.
using LayoutStyle = std::uint8_t;

}  // namespace talovex
