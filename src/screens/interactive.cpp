#include "screens/interactive.hpp"

#include "platform/stop.hpp"

namespace talovex {

void StartInteractive(Program&) { StopWithMessage(1, "talovex: interactive mode is not built yet"); }

}  // namespace talovex
