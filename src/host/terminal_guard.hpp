// What the terminal hosts must undo however the process ends or stops: the
// terminal's modes before raw mode, and the bytes that give the screen back.
// A signal handler can reach only globals, so the state lives here, and every
// function that undoes something is safe in a signal handler; the ones for
// the way out act only once.
#pragma once

#include "os/terminal.hpp"

namespace talovex::terminal_guard {

// The terminal the screen is shown on. Registers RestoreAll with the exit
// guard.
void WatchDisplay(int fd);
// The watched display's modes before it was put in the ones the screen is
// shown in (os::DisplayModes), given back with the screen.
void WatchDisplayModes(const os::TerminalModes& saved);
// After a paint that reached the terminal: where the prompt belongs
// (TerminalRenderer::exit_row and exit_column) on a terminal of this many rows.
void SetDisplayExit(int exit_row, int exit_column, int terminal_rows);
// The terminal's alternate screen is shown: giving the screen back leaves it,
// so the shell's text is back with its cursor.
void ShowingAlternateScreen() noexcept;
bool AlternateScreenShown() noexcept;
// Gives the screen back (colours, cursor, the prompt on a fresh line below
// the picture, the alternate screen left) if anything was ever painted, then
// the display's modes of before.
void RestoreDisplay() noexcept;

// The terminal the keys come from, its modes before raw mode and its raw
// modes. Registers RestoreAll with the exit guard.
void WatchKeys(int fd, const os::TerminalModes& saved, const os::TerminalModes& raw);
// Puts the saved modes back and drops keys nobody read, so they do not reach
// the shell.
void RestoreKeys() noexcept;

void RestoreAll() noexcept;

// A stop (SIGTSTP): the screen and the modes given back for the shell, the
// terminal still watched.
void Suspend() noexcept;
// Going on (SIGCONT) in the terminal's foreground: raw mode again, and a
// repaint asked for. In the background nothing happens; the shell continues
// the process again when it brings it to the foreground.
void Resume() noexcept;

// How the display repaints its whole picture, in the program's own flow.
using RepaintFunction = void (*)(void* display);
void SetRepaint(RepaintFunction repaint, void* display);
void ClearRepaint(void* display);
// The terminal's size changed (SIGWINCH): a repaint asked for, as after a
// resume.
void Resized() noexcept;
// Whether a resume or a resize asked for a repaint since the last call.
bool TakeRepaint() noexcept;
// Repaints if a resume asked for it: for a wait for keys, which a resume
// interrupts.
void RepaintIfResumed();

}  // namespace talovex::terminal_guard
