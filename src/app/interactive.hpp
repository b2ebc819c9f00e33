// Interactive mode: the title screen, then the menu chooser loop.
#pragma once

#include "run/program.hpp"
#include "screens/menu_chooser.hpp"

namespace talovex {

void StartInteractive(Program& program);
// Title bar, list, style, build; again until "Quit".
void RunInteractive(Program& program, ChooserStrings& strings);

}  // namespace talovex
