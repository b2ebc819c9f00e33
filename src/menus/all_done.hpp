// The framed "All Done" box after a kind is built.
#pragma once

#include "console/console.hpp"

namespace talovex {

// Nothing at all when the program was started with parameters, since nobody
// is there to press Enter.
void ShowAllDone(Console& console, bool started_with_parameters);

}  // namespace talovex
