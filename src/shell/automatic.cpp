/*
 * Stops the run with a message, leaving the program argument unused.
 */
#include "shell/automatic.hpp"

#include "platform/stop.hpp"

namespace talovex {

void RunAutomatic(Program&) { StopWithMessage(1, "talovex: automatic mode (/r) is not built yet"); }

}  // namespace talovex
