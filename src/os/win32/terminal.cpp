#include "os/terminal.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "os/win32/console_events.hpp"

namespace talovex::os {
namespace {

// A console handle has one side: the input buffer the keys come from, or a
// screen buffer the screen is shown on, each with modes of its own; the
// screen buffer's side holds the output code page too.
enum class ConsoleSide : std::uint32_t { kNone, kInput, kOutput };

struct ConsoleModes {
  ConsoleSide side;
  DWORD mode;
  UINT code_page;
};

static_assert(sizeof(ConsoleModes) <= sizeof(TerminalModes::bytes) && alignof(ConsoleModes) <= 8,
              "the console's modes fit TerminalModes");

const ConsoleModes& AsConsole(const TerminalModes& modes) {
  return *reinterpret_cast<const ConsoleModes*>(modes.bytes);
}
ConsoleModes& AsConsole(TerminalModes& modes) { return *reinterpret_cast<ConsoleModes*>(modes.bytes); }

// Steps of the wait on a pipe, which Windows cannot wait on.
constexpr DWORD kPipePollMs = 10;

// The sequences a Linux terminal (xterm's) sends for the keys with no
// character, which the key decoder reads: a console gives them as virtual
// key codes, and only Windows 10's console turns them into these itself.
struct KeySequence {
  WORD key;
  const char* bytes;
};
constexpr KeySequence kKeySequences[] = {
    {VK_UP, "\x1b[A"},    {VK_DOWN, "\x1b[B"},    {VK_RIGHT, "\x1b[C"},   {VK_LEFT, "\x1b[D"},   {VK_HOME, "\x1b[H"},
    {VK_END, "\x1b[F"},   {VK_INSERT, "\x1b[2~"}, {VK_DELETE, "\x1b[3~"}, {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"},
    {VK_F1, "\x1bOP"},    {VK_F2, "\x1bOQ"},      {VK_F3, "\x1bOR"},      {VK_F4, "\x1bOS"},     {VK_F5, "\x1b[15~"},
    {VK_F6, "\x1b[17~"},  {VK_F7, "\x1b[18~"},    {VK_F8, "\x1b[19~"},    {VK_F9, "\x1b[20~"},   {VK_F10, "\x1b[21~"},
    {VK_F11, "\x1b[23~"}, {VK_F12, "\x1b[24~"},
};
// A console types Shift-Tab as a Tab with Shift held.
constexpr char kShiftTab[] = "\x1b[Z";
// The most bytes one key press turns into: ESC before a character typed
// with Alt, in up to three bytes of UTF-8, or the longest sequence.
constexpr std::size_t kMostBytesPerKey = 6;

HANDLE HandleOf(int file) noexcept {
  if (file < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(file));
}

bool IsConsoleInput(HANDLE handle) noexcept {
  DWORD events;
  return ::GetNumberOfConsoleInputEvents(handle, &events) != 0;
}

bool IsConsole(HANDLE handle) noexcept {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// The deadline of a wait for ever.
constexpr ULONGLONG kNoDeadline = ~ULONGLONG{0};

// The bytes one key press turns into, written to `out` (kMostBytesPerKey of
// room): none for a key with neither a character nor a sequence.
std::size_t KeyBytes(const KEY_EVENT_RECORD& key, char* out) {
  const wchar_t character = key.uChar.UnicodeChar;
  const DWORD state = key.dwControlKeyState;
  if (key.wVirtualKeyCode == VK_TAB && (state & SHIFT_PRESSED) != 0) {
    std::memcpy(out, kShiftTab, sizeof kShiftTab - 1);
    return sizeof kShiftTab - 1;
  }
  if (character == 0) {
    for (const KeySequence& each : kKeySequences)
      if (each.key == key.wVirtualKeyCode) {
        const std::size_t length = std::strlen(each.bytes);
        std::memcpy(out, each.bytes, length);
        return length;
      }
    return 0;
  }
  std::size_t length = 0;
  // Alt with a character is ESC before it, as a terminal's meta key sends;
  // AltGr (Ctrl with the right Alt) types the character alone.
  if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0)
    out[length++] = '\x1b';
  const auto code = static_cast<unsigned>(character);
  if (code < 0x80) {
    out[length++] = static_cast<char>(code);
  } else if (code < 0x800) {
    out[length++] = static_cast<char>(0xC0 | (code >> 6));
    out[length++] = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0xD800 || code > 0xDFFF) {
    out[length++] = static_cast<char>(0xE0 | (code >> 12));
    out[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[length++] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out[length++] = '?';  // half of a character beyond the BMP: no DOS key has one
  }
  return length;
}

// A key that brings bytes to a read: pressed, not let go, and not Shift or
// the like alone.
bool BringsBytes(const INPUT_RECORD& record) {
  char bytes[kMostBytesPerKey];
  return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown && KeyBytes(record.Event.KeyEvent, bytes) > 0;
}

// Reads the console's events until a key brings bytes, and then what more
// is there without waiting, as a read of a terminal does.
std::ptrdiff_t ReadConsoleKeys(HANDLE input, char* bytes, std::size_t size) {
  std::size_t length = 0;
  while (length == 0 || length + kMostBytesPerKey <= size) {
    DWORD pending = 0;
    if (length > 0 && (!::GetNumberOfConsoleInputEvents(input, &pending) || pending == 0)) break;
    INPUT_RECORD record;
    DWORD taken = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &taken)) {
      if (length > 0) break;
      errno = EIO;
      return -1;
    }
    if (taken == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) console_events::WindowResized();
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    char key[kMostBytesPerKey];
    const std::size_t key_length = KeyBytes(record.Event.KeyEvent, key);
    // A key held down comes once with its count of repeats.
    for (WORD repeat = 0; repeat < std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); ++repeat) {
      if (length + key_length > size) break;
      std::memcpy(bytes + length, key, key_length);
      length += key_length;
    }
  }
  return static_cast<std::ptrdiff_t>(length);
}

// Milliseconds left of a wait that ends at `deadline`.
DWORD Remaining(ULONGLONG deadline) {
  if (deadline == kNoDeadline) return INFINITE;
  const ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// Waits for a key on the console's input buffer. The buffer holds every
// event (focus, mouse, a key let go, a new size): those are taken out
// unread, so only a key counts as input, and a new size calls the resized
// hook and breaks the wait off as SIGWINCH does on POSIX.
int WaitForKey(HANDLE input, ULONGLONG deadline) {
  for (;;) {
    const DWORD waited = ::WaitForSingleObject(input, Remaining(deadline));
    if (waited == WAIT_TIMEOUT) return 0;
    if (waited != WAIT_OBJECT_0) {
      errno = EIO;
      return -1;
    }
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!::PeekConsoleInputW(input, records, sizeof records / sizeof records[0], &count)) {
      errno = EIO;
      return -1;
    }
    DWORD not_keys = 0;
    bool resized = false;
    while (not_keys < count && !BringsBytes(records[not_keys])) {
      resized = resized || records[not_keys].EventType == WINDOW_BUFFER_SIZE_EVENT;
      ++not_keys;
    }
    if (not_keys > 0) {
      DWORD taken = 0;
      if (!::ReadConsoleInputW(input, records, not_keys, &taken)) {
        errno = EIO;
        return -1;
      }
    }
    if (resized) {
      console_events::WindowResized();
      errno = EINTR;
      return -1;
    }
    if (not_keys < count) return 1;
    if (Remaining(deadline) == 0) return 0;
  }
}

// A pipe has nothing to wait on: its content is looked at every few
// milliseconds. A pipe whose writer is gone is ready (the read tells the end).
int WaitForPipe(HANDLE pipe, ULONGLONG deadline) {
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) return 1;
      errno = EIO;
      return -1;
    }
    if (available > 0) return 1;
    const DWORD left = Remaining(deadline);
    if (left == 0) return 0;
    ::Sleep(left < kPipePollMs ? left : kPipePollMs);
  }
}

}  // namespace

bool ReadTerminalModes(int file, TerminalModes& modes) {
  modes = {};
  const HANDLE handle = HandleOf(file);
  ConsoleModes& console = AsConsole(modes);
  if (!::GetConsoleMode(handle, &console.mode)) return false;
  console.side = IsConsoleInput(handle) ? ConsoleSide::kInput : ConsoleSide::kOutput;
  if (console.side == ConsoleSide::kOutput) console.code_page = ::GetConsoleOutputCP();
  return true;
}

TerminalModes RawModes(const TerminalModes& before) {
  TerminalModes modes = before;
  ConsoleModes& raw = AsConsole(modes);
  if (raw.side != ConsoleSide::kInput) return modes;
  // No line editing, echo or Ctrl-C of the console's own; the keys Linux's
  // terminals send as sequences come as the same sequences, for the key
  // decoder; a new size comes as an event among them.
  raw.mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT);
  raw.mode |= ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT;
  return modes;
}

bool DisplayModes(int file, TerminalModes& before, TerminalModes& display) {
  if (!ReadTerminalModes(file, before) || AsConsole(before).side != ConsoleSide::kOutput) return false;
  display = before;
  ConsoleModes& shown = AsConsole(display);
  // The escape sequences acted on, the characters taken as the UTF-8 they are
  // written in.
  shown.mode |= ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  shown.code_page = CP_UTF8;
  return true;
}

void SetTerminalModes(int file, const TerminalModes& modes, ModesTakeEffect) noexcept {
  // A console writes what it is given before the call returns: there is no
  // output left to wait for.
  const ConsoleModes& console = AsConsole(modes);
  if (console.side == ConsoleSide::kNone) return;
  ::SetConsoleMode(HandleOf(file), console.mode);
  if (console.side == ConsoleSide::kOutput && console.code_page != 0) ::SetConsoleOutputCP(console.code_page);
}

void DropUnreadKeys(int file) noexcept {
  const HANDLE handle = HandleOf(file);
  if (IsConsoleInput(handle)) ::FlushConsoleInputBuffer(handle);
}

// A console has no background: every process attached to it may read it.
bool InForeground(int file) noexcept { return IsConsole(HandleOf(file)); }

bool IsTerminal(int file) { return IsConsole(HandleOf(file)); }

bool InputHasEnded(int file) {
  const HANDLE handle = HandleOf(file);
  if (::GetFileType(handle) != FILE_TYPE_PIPE) return false;
  DWORD available = 0;
  return !::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && ::GetLastError() == ERROR_BROKEN_PIPE;
}

bool NamesATerminal(const std::filesystem::path& path) {
  // CON, CONOUT$ and the like; opened to be looked at, never created. Opened
  // for writing alone, as CON must be (for reading too it is refused), so
  // the console's modes cannot be read: a write of nothing is what only a
  // console takes.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;  // the write names what stands in the way
  DWORD written = 0;
  const bool terminal = ::GetFileType(handle) == FILE_TYPE_CHAR && ::WriteConsoleW(handle, L"", 0, &written, nullptr);
  ::CloseHandle(handle);
  return terminal;
}

int OpenControllingTerminal() {
  // The console's input buffer, whatever standard input is; written to as
  // well, so its unread keys can be dropped.
  const HANDLE handle = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ENXIO;  // as /dev/tty for a process with no terminal
    return -1;
  }
  const int file = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
  if (file < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return file;
}

bool WindowSize(int file, int& columns, int& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(HandleOf(file), &info)) return false;
  // The window onto the buffer, which may be much longer: the rows the
  // picture has to fit.
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (width <= 0 || height <= 0) return false;
  columns = width;
  rows = height;
  return true;
}

int WaitToRead(int file, int timeout_ms) {
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  const ULONGLONG deadline = timeout_ms < 0 ? kNoDeadline : ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  if (IsConsoleInput(handle)) return WaitForKey(handle, deadline);
  if (::GetFileType(handle) == FILE_TYPE_PIPE) return WaitForPipe(handle, deadline);
  return 1;  // a file or the null device: a read never waits
}

std::ptrdiff_t ReadKeys(int file, void* bytes, std::size_t size) {
  const HANDLE handle = HandleOf(file);
  if (!IsConsoleInput(handle)) return ::_read(file, bytes, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
  if (size < kMostBytesPerKey) {
    errno = EINVAL;
    return -1;
  }
  return ReadConsoleKeys(handle, static_cast<char*>(bytes), size);
}

bool IsNullDevice(int file) {
  // NUL is a character device that is neither a console nor a serial port.
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_CHAR || IsConsole(handle)) return false;
  DCB serial{};
  serial.DCBlength = sizeof serial;
  return ::GetCommState(handle, &serial) == 0;
}

const char* ProgramShortName() {
  // The module's file name without its folder or ".exe", found once.
  static const char* const name = [] {
    static char buffer[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "talovex";
    char* start = buffer;
    for (char* each = buffer; *each != '\0'; ++each)
      if (*each == '\\' || *each == '/') start = each + 1;
    if (char* dot = std::strrchr(start, '.'); dot != nullptr && ::_stricmp(dot, ".exe") == 0) *dot = '\0';
    return static_cast<const char*>(start);
  }();
  return name;
}

}  // namespace talovex::os
