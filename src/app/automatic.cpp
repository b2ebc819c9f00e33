#include "app/automatic.hpp"

#include "app/entry.hpp"
#include "menus/composer.hpp"

namespace talovex {
namespace {

void ShowRandomMenusDone(Console& console) {
  console.SetColors(kLightGrey, kBlack);
  console.ClearScreen();
  console.WriteLine();
  console.WriteLine();
  console.WriteLine("RANDOM MENUS DONE!");
  console.WriteLine();
  for (const std::string& row : BannerBox()) console.WriteLine(row);
  console.WriteLine();
  console.WriteLine();
}

}  // namespace

void RunAutomatic(Program& program) {
  program.random.SeedFromTimeOfDay();
  for (const MenuKind kind : kAllMenuKinds) {
    // Drawn right before its build, so each kind's look is its own.
    const LayoutStyle style =
        kRandomStyles[static_cast<std::size_t>(program.random.Draw(static_cast<int>(kRandomStyles.size())))];
    // Each menu's files go to the disk while the next menu is made.
    ComposeMenu(program, kind, style, MenuFiles::kOnTheirWay);
  }
  // Every menu's files in place and their folder synced before the run says
  // it is done.
  program.display.SyncCommits();
  ShowRandomMenusDone(program.console);
}

}  // namespace talovex
