// Interactive mode: the title screen, then the menu chooser loop.
#pragma once

#include "shell/program.hpp"

namespace talovex {

void StartInteractive(Program& program);

}  // namespace talovex
