// What the Windows half of the signals tells the console's wait: a console
// has no SIGWINCH, and its new size comes as an event among the keys.
#pragma once

namespace talovex::os::console_events {

// Calls the `resized` hook EndOnSignals was given, if any.
void WindowResized() noexcept;

}  // namespace talovex::os::console_events
