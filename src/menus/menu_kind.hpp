// The ten kinds of menu and the four layout styles.
#pragma once

#include <array>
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

// 1 to 4: the template MENUn.ANS and a set of positions and colours.
using LayoutStyle = std::uint8_t;

}  // namespace talovex
