// The ten kinds of menu and the four layout styles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

// 1 to 4: the template MENUn.ANS and a set of positions and colours.
using LayoutStyle = std::uint8_t;

}  // namespace talovex
