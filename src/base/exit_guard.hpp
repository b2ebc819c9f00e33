// What must be undone however the process ends, a signal from outside
// included: the display file being written is removed (the previous one stays
// as it was) and the terminal is given back. A signal handler can reach only
// globals, so this is the one piece of process-wide state.
#pragma once

#include <filesystem>

namespace talovex::exit_guard {

// The temporary file of the display file being written, or none.
void SetPendingFile(const std::filesystem::path& path);
void ClearPendingFile();
// Removes the pending file; safe inside a signal handler.
void RemovePendingFile() noexcept;

// Bytes to write to the terminal on the way out (show the cursor, reset
// colours) and the file descriptor they go to; a restore function for the
// terminal modes. Both safe inside a signal handler.
using RestoreFunction = void (*)() noexcept;
void SetTerminalRestore(RestoreFunction restore);
void ClearTerminalRestore();
void RestoreTerminal() noexcept;

}  // namespace talovex::exit_guard
