// Automatic mode: all ten kinds, unattended, in random styles.
#pragma once

#include "shell/program.hpp"

namespace talovex {

void RunAutomatic(Program& program);

}  // namespace talovex
