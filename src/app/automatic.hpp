// Automatic mode: all ten kinds, unattended, in random styles.
#pragma once

#include "run/program.hpp"

namespace talovex {

void RunAutomatic(Program& program);

}  // namespace talovex
