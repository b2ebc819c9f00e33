#include "host/terminal_host.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "emu/keyboard.hpp"
#include "host/terminal_guard.hpp"
#include "os/clock.hpp"
#include "os/files.hpp"
#include "os/terminal.hpp"

namespace talovex {
namespace {

constexpr const char* kTerminalName = "the terminal";

// Read after every console write, so it must be cheap: the coarse clock
// costs a few nanoseconds, and its grain of a few milliseconds is well
// under a frame. It runs on the same base as the steady clock.
TerminalDisplay::Clock::time_point CoarseNow() {
  return TerminalDisplay::Clock::time_point(
      std::chrono::duration_cast<TerminalDisplay::Clock::duration>(os::CoarseTime()));
}

std::string SizeText(TerminalSize size) { return std::to_string(size.columns) + "x" + std::to_string(size.rows); }

// Words in lines of at most `width` bytes; a longer word is cut.
std::vector<std::string> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> lines(1);
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    while (!word.empty()) {
      std::string& line = lines.back();
      const std::size_t room = width - line.size() - (line.empty() ? 0 : 1);
      if (word.size() > room && !line.empty()) {
        lines.emplace_back();
        continue;
      }
      if (!line.empty()) line += ' ';
      line.append(word.substr(0, room));
      word.remove_prefix(std::min(room, word.size()));
    }
  }
  return lines;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, int warning_fd) : fd_(fd), warning_fd_(warning_fd) {
  size_ = QuerySize();
  terminal_guard::WatchDisplay(fd_);
  os::TerminalModes before;
  os::TerminalModes shown;
  if (os::DisplayModes(fd_, before, shown)) {
    // Watched first, so an end right after the change undoes it.
    terminal_guard::WatchDisplayModes(before);
    os::SetTerminalModes(fd_, shown, os::ModesTakeEffect::kNow);
  }
  terminal_guard::SetRepaint([](void* self) { static_cast<TerminalDisplay*>(self)->RepaintAfterResume(); }, this);
}

TerminalDisplay::~TerminalDisplay() {
  try {
    Flush();
  } catch (const ProgramStop&) {
  }
  terminal_guard::ClearRepaint(this);
  terminal_guard::RestoreDisplay();
  // Below the shell's prompt line, where it stays readable.
  if (!small_) return;
  const std::string warning = std::string(os::ProgramShortName()) + ": the terminal is " + SizeText(*small_) +
                              ", smaller than the " + SizeText({}) + " screen; only its top left part was shown\n";
  [[maybe_unused]] const std::ptrdiff_t ignored = os::WriteSome(warning_fd_, warning.data(), warning.size());
}

TerminalSize TerminalDisplay::QuerySize() const {
  TerminalSize size;
  if (!os::WindowSize(fd_, size.columns, size.rows)) return {};
  return size;
}

void TerminalDisplay::NoteSize(TerminalSize size) {
  if (size.columns < kColumns || size.rows < kRows) small_ = size;
}

bool TerminalDisplay::UseWholeScreen(HostKeys& keys) {
  whole_screen_ = true;
  if (size_.columns >= kColumns && size_.rows >= kRows) return true;
  // Keys from a file or a pipe are a script's, every one of them the
  // program's: only a sysop at a terminal is asked for Enter.
  if (dynamic_cast<TerminalKeys*>(&keys) == nullptr) return true;
  notice_shown_ = true;
  ShowSmallNotice();
  std::optional<std::uint8_t> key;
  do {
    key = keys.Wait();
  } while (key && *key != kEnter && *key != kCtrlC);
  notice_shown_ = false;
  // The picture starts on a clear screen.
  out_ += "\x1b[0m\x1b[2J";
  renderer_.ForgetAll();
  Flush();
  return key == kEnter;
}

// On the alternate screen, from its top left corner, in words that fit the
// terminal's width; the prompt always on a row the terminal has.
void TerminalDisplay::ShowSmallNotice() {
  size_ = QuerySize();
  if (!terminal_guard::AlternateScreenShown()) {
    terminal_guard::ShowingAlternateScreen();
    out_ += kEnterAlternateScreen;
  }
  // Shown again when the window is resized, grown large enough included.
  const std::string text =
      size_.columns >= kColumns && size_.rows >= kRows
          ? "The terminal is " + SizeText(size_) + " now, large enough for the " + SizeText({}) + " screen."
          : "The terminal is " + SizeText(size_) + ", smaller than the " + SizeText({}) +
                " screen: only its top left part will show. Make the window larger to see it all.";
  const auto width = static_cast<std::size_t>(std::max(size_.columns - 1, 1));
  std::vector<std::string> lines = WrapWords(text, width);
  lines.emplace_back();
  for (std::string& line : WrapWords("Press [ENTER] to go on.", width)) lines.push_back(std::move(line));
  const std::size_t room = static_cast<std::size_t>(std::max(size_.rows - 1, 1));
  if (lines.size() > room) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(room));
  out_ += "\x1b[0m\x1b[2J\x1b[?25h";
  int row = 1;
  for (const std::string& line : lines) {
    out_ += "\x1b[" + std::to_string(row++) + ";1H";
    out_ += line;
  }
  Flush();
  renderer_.ForgetAll();
  terminal_guard::SetDisplayExit(row - 1, 0, size_.rows);
}

void TerminalDisplay::Changed(const Screen& screen) {
  // A build writes a few thousand times a page; the clock is looked at only
  // every few writes.
  if (++changes_ % kChangesPerClockRead != 0) return;
  if (terminal_guard::TakeRepaint()) renderer_.ForgetAll();
  if (CoarseNow() >= next_paint_) Paint(screen);
}

void TerminalDisplay::Present(const Screen& screen) {
  if (terminal_guard::TakeRepaint()) renderer_.ForgetAll();
  Paint(screen);
}

void TerminalDisplay::RepaintAfterResume() {
  if (!terminal_guard::TakeRepaint()) return;
  if (notice_shown_) {
    ShowSmallNotice();
    return;
  }
  // The shell may have written over the picture while the process was
  // stopped: everything is sent again.
  renderer_.ForgetAll();
  Paint(last_);
}

void TerminalDisplay::Paint(const Screen& screen) {
  const Clock::time_point start = Clock::now();
  if (const TerminalSize now = QuerySize(); now != size_) {
    // A resized terminal may have moved or dropped what it showed; the
    // alternate screen is the picture's alone, so it is cleared first.
    size_ = now;
    renderer_.Forget();
    if (terminal_guard::AlternateScreenShown()) out_ += "\x1b[0m\x1b[2J";
  }
  // Told after the exit only if a picture was cut: not for a notice the
  // window then grew past.
  NoteSize(size_);
  if (whole_screen_ && !terminal_guard::AlternateScreenShown()) {
    // The first paint of the whole screen, or the first after a stop.
    terminal_guard::ShowingAlternateScreen();
    out_ += kEnterAlternateScreen;
    renderer_.ForgetAll();
  }
  out_.append(bells_, '\a');
  bells_ = 0;
  renderer_.Paint(screen, out_, size_);
  last_ = screen;
  Flush();
  if (renderer_.touched()) terminal_guard::SetDisplayExit(renderer_.exit_row(), renderer_.exit_column(), size_.rows);
  const Clock::time_point end = Clock::now();
  next_paint_ = end + std::max<Clock::duration>(kFrame, kSlowPaintFactor * (end - start));
}

void TerminalDisplay::Flush() {
  // Taken out first, so a stop does not try these bytes again.
  std::string out;
  out.swap(out_);
  WriteAllOrStop(fd_, out.data(), out.size(), kTerminalName);
  out.clear();
  out_.swap(out);
}

TerminalKeys::TerminalKeys(int fd) : fd_(fd) {
  os::TerminalModes saved;
  if (!os::ReadTerminalModes(fd_, saved)) return;  // not a terminal after all: keys as they come
  const os::TerminalModes raw = os::RawModes(saved);
  // Watched first, so a signal arriving right after the change undoes it.
  terminal_guard::WatchKeys(fd_, saved, raw);
  os::SetTerminalModes(fd_, raw, os::ModesTakeEffect::kNow);
}

TerminalKeys::~TerminalKeys() { terminal_guard::RestoreKeys(); }

KeyDecoder::Time TerminalKeys::Now() {
  return std::chrono::duration_cast<KeyDecoder::Time>(std::chrono::steady_clock::now().time_since_epoch());
}

void TerminalKeys::Read(int timeout_ms) {
  int ready;
  for (;;) {
    ready = os::WaitToRead(fd_, timeout_ms);
    if (ready >= 0 || errno != EINTR) break;
    // Going on after a stop interrupts the wait: the picture comes back first.
    terminal_guard::RepaintIfResumed();
  }
  if (ready < 0) IoErrorStop("poll", kTerminalName, errno);
  if (ready == 0) return;
  std::uint8_t chunk[256];
  std::ptrdiff_t n;
  do {
    n = os::ReadKeys(fd_, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno != EAGAIN) IoErrorStop("read", kTerminalName, errno);
  if (n == 0) ended_ = true;  // the terminal hung up
  if (n > 0) decoder_.Feed({chunk, static_cast<std::size_t>(n)}, Now());
}

std::optional<std::uint8_t> TerminalKeys::Poll() {
  if (!decoder_.ready() && !ended_) {
    Read(0);
    decoder_.Expire(Now());
  }
  return decoder_.Next();
}

std::optional<std::uint8_t> TerminalKeys::Wait() {
  while (!decoder_.ready()) {
    if (ended_) return std::nullopt;
    int timeout_ms = -1;
    if (const auto deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::max<std::int64_t>(0, (*deadline - Now()).count()) + 1);
    }
    Read(timeout_ms);
    decoder_.Expire(Now());
  }
  return decoder_.Next();
}

}  // namespace talovex
