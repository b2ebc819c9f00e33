// Builds every display file of one kind of menu in one layout style.
#pragma once

#include "menus/menu_kind.hpp"
#include "run/program.hpp"

namespace talovex {

// How ComposeMenu leaves the menu's display files: in place with their
// folder synced, or, for a run that builds one menu after another, still on
// their way to the disk while the next is made, until the run's
// program.display.SyncCommits().
enum class MenuFiles { kSynced, kOnTheirWay };

void ComposeMenu(Program& program, MenuKind kind, LayoutStyle style, MenuFiles files = MenuFiles::kSynced);

}  // namespace talovex
