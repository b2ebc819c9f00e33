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

// A layout style: the template MENUn.ANS and a set of positions and colours,
// numbered 1 to kStyleCount as the style chooser's places are.
using LayoutStyle = std::uint8_t;

// How many styles there are. Every table by style is sized by it and checked
// to have a row for each (see style_layout.cpp, the chooser's places, the art
// tool), so a new style is one more here and the build names each table that
// must answer for it.
inline constexpr std::size_t kStyleCount = 4;
inline constexpr LayoutStyle kFirstStyle = 1;
inline constexpr LayoutStyle kLastStyle = static_cast<LayoutStyle>(kStyleCount);

// Every style in order, for loops over them.
inline constexpr std::array<LayoutStyle, kStyleCount> kAllLayoutStyles = [] {
  std::array<LayoutStyle, kStyleCount> styles{};
  for (std::size_t i = 0; i < kStyleCount; ++i) styles[i] = static_cast<LayoutStyle>(kFirstStyle + i);
  return styles;
}();
constexpr std::size_t StyleIndex(LayoutStyle style) { return static_cast<std::size_t>(style - kFirstStyle); }

// The styles automatic mode draws from: the first three; the last is only
// ever chosen by hand.
inline constexpr std::array<LayoutStyle, 3> kRandomStyles = {1, 2, 3};

}  // namespace talovex
