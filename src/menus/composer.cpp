#include "menus/composer.hpp"

#include "platform/stop.hpp"

namespace talovex {

// Placeholder until the composer lands.
void ComposeMenu(Program&, MenuKind, LayoutStyle) { StopWithMessage(1, "talovex: menu building is not built yet"); }

}  // namespace talovex
