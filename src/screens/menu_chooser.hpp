// The menu chooser: the title screen, and the title-bar screen with its
// framed list of menu kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "menus/menu_kind.hpp"
#include "run/program.hpp"

namespace talovex {

// The strings the interactive screens share, owned by one interactive run.
struct ChooserStrings {
  // Ready-made runs of one character: a bar of n cells is the first n of them.
  std::string BlankLine;
  std::string ShadeLine;
  // "Last Menu Developed : " and the entry chosen last; empty until a choice.
  std::string LastMenuLine;
  // Entry i (1-based) is ListItems[i - 1]; "~" is drawn as a rule.
  std::vector<std::string> ListItems;
  std::uint8_t ListItemCount = 0;
};

// The lengths the runs are made with: the longest a string holds, and the
// shade a title-bar screen is filled with in eight runs.
inline constexpr std::size_t kLongestBlankLine = 255;
inline constexpr std::size_t kShadeRun = 240;
inline constexpr int kShadeRuns = 8;

// Where the menu list is framed: columns 20 to 60, from row 5 down.
inline constexpr int kMenuListLeft = 20;
inline constexpr int kMenuListTop = 5;
inline constexpr int kMenuListRight = 60;

inline constexpr std::string_view kSeparatorItem = "~";
// The last entry of the menu list.
inline constexpr std::uint8_t kQuitEntry = 12;

void ShowTitleScreen(Program& program);
void ShowTitleBar(Console& console, ChooserStrings& strings);
// The framed list at (left, top) to right; returns the chosen entry, 1-based.
std::uint8_t ChooseFromList(Console& console, ChooserStrings& strings, int left, int top, int right,
                            std::string_view title);
// The menu list, stored anew in its order: the ten kinds, a rule, "Quit".
void StoreMenuList(ChooserStrings& strings);
// The kind that entry (1-based) of the menu list builds; none for the rule,
// "Quit" or a number outside the list.
std::optional<MenuKind> KindOfEntry(std::uint8_t entry);

}  // namespace talovex
