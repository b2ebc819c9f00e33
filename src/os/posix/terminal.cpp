#include "os/terminal.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace talovex::os {
namespace {

static_assert(sizeof(termios) <= sizeof(TerminalModes::bytes) && alignof(termios) <= 8,
              "the terminal's modes fit TerminalModes");

const termios& AsTermios(const TerminalModes& modes) { return *reinterpret_cast<const termios*>(modes.bytes); }
termios& AsTermios(TerminalModes& modes) { return *reinterpret_cast<termios*>(modes.bytes); }

}  // namespace

bool ReadTerminalModes(int file, TerminalModes& modes) {
  modes = {};
  return ::tcgetattr(file, &AsTermios(modes)) == 0;
}

TerminalModes RawModes(const TerminalModes& before) {
  TerminalModes modes = before;
  termios& raw = AsTermios(modes);
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return modes;
}

bool DisplayModes(int, TerminalModes&, TerminalModes&) { return false; }

void SetTerminalModes(int file, const TerminalModes& modes, ModesTakeEffect when) noexcept {
  ::tcsetattr(file, when == ModesTakeEffect::kNow ? TCSANOW : TCSADRAIN, &AsTermios(modes));
}

void DropUnreadKeys(int file) noexcept { ::tcflush(file, TCIFLUSH); }

bool InForeground(int file) noexcept { return file >= 0 && ::tcgetpgrp(file) == ::getpgrp(); }

bool IsTerminal(int file) { return ::isatty(file) != 0; }

bool InputHasEnded(int file) {
  pollfd p{file, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0;
}

bool NamesATerminal(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // the write names what stands in the way
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

int OpenControllingTerminal() { return ::open("/dev/tty", O_RDONLY | O_CLOEXEC); }

bool WindowSize(int file, int& columns, int& rows) {
  winsize size{};
  if (::ioctl(file, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

int WaitToRead(int file, int timeout_ms) {
  pollfd p{file, POLLIN, 0};
  return ::poll(&p, 1, timeout_ms);
}

std::ptrdiff_t ReadKeys(int file, void* bytes, std::size_t size) { return ::read(file, bytes, size); }

bool IsNullDevice(int file) {
  struct stat info;
  struct stat null_device;
  return ::fstat(file, &info) == 0 && S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && info.st_rdev == null_device.st_rdev;
}

const char* ProgramShortName() { return program_invocation_short_name; }

}  // namespace talovex::os
