// --watch: the sysop's workbench. The board's sources, records, templates
// and TALOVEX.CFG are watched; on every change they are copied into a
// scratch board of their own, built there by the real talovex /r, checked,
// and drawn as a gallery, so what the change does shows at once and the
// BBS's own DISPLAY is never written.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

#include "serve/server.hpp"

namespace talovex {

// Watches the board of ./TALOVEX.CFG, found through its drive settings,
// until a signal ends the process; `talovex` is the builder's binary. The
// scratch folder, made under $TMPDIR (else /tmp) and removed at every
// ending, holds the copy of the board's regular files (board/) and its
// gallery (gallery/gallery.html, replaced file by file, so a browser never
// meets it half made). Each build ends with the line "workbench: built N
// display files: SCRATCH/gallery/gallery.html" on standard output; a build
// that fails is one line, and the watch goes on. With `serve`, the server
// runs beside it and shows the gallery's folder, and nothing else, to a
// browser on its port, each page reloading itself after a build.
// `callers_of` gives the telnet callers' board of a DISPLAY folder.
[[noreturn]] void RunWorkbench(const std::filesystem::path& talovex, std::optional<ServeOptions> serve,
                               const std::function<CallerBoard(const std::filesystem::path&)>& callers_of);

}  // namespace talovex
