// What the terminal hosts must undo however the process ends: the terminal's
// modes before raw mode, and the bytes that give the screen back. A signal
// handler can reach only globals, so the state lives here, and every function
// that undoes something is safe in a signal handler and acts only once.
#pragma once

#include <termios.h>

namespace talovex::terminal_guard {

// The terminal the screen is shown on. Registers RestoreAll with the exit
// guard.
void WatchDisplay(int fd);
// After a paint that reached the terminal: where the prompt belongs
// (TerminalRenderer::exit_row and exit_column) on a terminal of this many rows.
void SetDisplayExit(int exit_row, int exit_column, int terminal_rows);
// Gives the screen back (colours, cursor, prompt below the picture) if
// anything was ever painted.
void RestoreDisplay() noexcept;

// The terminal the keys come from and its modes before raw mode. Registers
// RestoreAll with the exit guard.
void WatchKeys(int fd, const termios& saved);
// Puts the saved modes back and drops keys nobody read, so they do not reach
// the shell.
void RestoreKeys() noexcept;

void RestoreAll() noexcept;

}  // namespace talovex::terminal_guard
