// The terminal and the streams the screen is shown on and the keys come
// from: its modes taken and given back, its size, a wait for input. Every
// function marked noexcept is safe inside a signal handler.
#pragma once

#include <cstddef>
#include <filesystem>

namespace talovex::os {

// A terminal's modes as the system keeps them, held whole, so a signal
// handler can give them back without allocating.
struct TerminalModes {
  alignas(8) unsigned char bytes[128];
};

// The modes of the terminal `file`: false when it is no terminal.
bool ReadTerminalModes(int file, TerminalModes& modes);
// The raw modes the keys are read in, from the modes of before: every byte
// as it comes, one at a time, with no echo, no line editing, no signals or
// flow control from keys, no translation of CR.
TerminalModes RawModes(const TerminalModes& before);

// The modes the screen is shown in, where the terminal `file` needs others
// than it has: a Windows console acts on the escape sequences and shows UTF-8
// only when told to (`before` gets its modes, `display` the ones to set). A
// POSIX terminal shows the screen as it is: false, and no call made.
bool DisplayModes(int file, TerminalModes& before, TerminalModes& display);

// When new modes take effect: at once, or after what was written is sent.
enum class ModesTakeEffect { kNow, kAfterOutput };
void SetTerminalModes(int file, const TerminalModes& modes, ModesTakeEffect when) noexcept;
// Drops the keys typed that nobody read, so they do not reach the shell.
void DropUnreadKeys(int file) noexcept;
// Whether the process is in the terminal's foreground (false for no terminal).
bool InForeground(int file) noexcept;

// Whether `file` is a terminal.
bool IsTerminal(int file);
// Whether input can never come on `file` again: a pipe whose writer is gone
// with nothing left in it. Looked at without waiting.
bool InputHasEnded(int file);

// Whether `path` names a terminal (/dev/tty, a pseudo-terminal, standard
// output through /dev/stdout): looked at on a file of its own, opened for
// writing, which neither waits nor takes the terminal as the process's own.
bool NamesATerminal(const std::filesystem::path& path);

// The process's controlling terminal opened for reading keys: -1 with errno
// set when it has none.
int OpenControllingTerminal();

// The terminal's size in columns and rows: false when it tells none.
bool WindowSize(int file, int& columns, int& rows);

// Waits up to `timeout_ms` (-1: for ever) for something to read on `file`:
// 1 when there is, 0 when the time ran out, -1 with errno set (EINTR when a
// signal broke the wait off).
int WaitToRead(int file, int timeout_ms);

// Reads the keys typed on the terminal `file` as the bytes a terminal sends
// for them (a key without a character as its escape sequence), at least one
// byte, waiting for it: the bytes read, 0 when the terminal hung up, -1 with
// errno set. A POSIX terminal sends the bytes itself; a Windows console
// gives key events, which are turned into them.
std::ptrdiff_t ReadKeys(int file, void* bytes, std::size_t size);

// Whether `file` is the null device.
bool IsNullDevice(int file);

// The program's name as it was started, without its folder, for messages.
const char* ProgramShortName();

}  // namespace talovex::os
