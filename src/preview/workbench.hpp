// --watch: the sysop's workbench. The board's sources, records, templates
// and TALOVEX.CFG are watched; on every change they are copied into a
// scratch board of their own, built there by the real talovex /r, checked,
// and drawn as a gallery, so what the change does shows at once and the
// BBS's own DISPLAY is never written.
#pragma once

#include <filesystem>

namespace talovex {

// Watches the board of ./TALOVEX.CFG until a signal ends the process;
// `talovex` is the builder's binary. Each build ends with the line
// "workbench: built N display files: SCRATCH/gallery.html" on standard
// output.
[[noreturn]] void RunWorkbench(const std::filesystem::path& talovex);

}  // namespace talovex
