#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "base/stop.hpp"
#include "os/clock.hpp"

namespace talovex {
namespace {

// SetForeground's sequences: the bright half of the colours with the bold
// attribute in front.
constexpr std::array<Sequence, 16> kForegroundSequences = [] {
  std::array<Sequence, 16> table{};
  for (std::uint8_t colour = 0; colour < 16; ++colour) {
    Sequence& sequence = table[colour];
    sequence += kSequenceStart;
    if (colour & kBrightBit) sequence += "1;";
    sequence += ForegroundParameter(colour);
    sequence += "m";
  }
  return table;
}();

constexpr std::array<Sequence, 8> kBackgroundSequences = [] {
  std::array<Sequence, 8> table{};
  for (std::uint8_t colour = 0; colour < 8; ++colour) {
    table[colour] += kSequenceStart;
    table[colour] += BackgroundParameter(colour);
    table[colour] += "m";
  }
  return table;
}();

// Every cursor position's sequence, made once and laid end to end in the
// order of the cells: MoveCursor writes one of them, the capture's walk over
// the screen a run of them.
constexpr std::size_t Digits(int value) { return value >= 10 ? 2 : 1; }

constexpr std::size_t kCursorWalkSize = [] {
  std::size_t size = 0;
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col) size += 4 + Digits(row) + Digits(col);  // ESC [ row ; col H
  return size;
}();

struct CursorWalk {
  std::array<char, kCursorWalkSize> bytes;
  std::array<std::uint16_t, kCells> ends;  // where each cell's sequence ends

  std::size_t Start(std::size_t cell) const { return cell == 0 ? 0 : ends[cell - 1]; }
  std::string_view Sequences(std::size_t first, std::size_t last) const {  // of cells first..last
    return {bytes.data() + Start(first), ends[last] - Start(first)};
  }
};

constexpr CursorWalk kCursorWalk = [] {
  CursorWalk walk{};
  std::size_t size = 0;
  const auto put = [&](int value) {
    if (value >= 10) walk.bytes[size++] = static_cast<char>('0' + value / 10);
    walk.bytes[size++] = static_cast<char>('0' + value % 10);
  };
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      walk.bytes[size++] = '\x1b';
      walk.bytes[size++] = '[';
      put(row);
      walk.bytes[size++] = ';';
      put(col);
      walk.bytes[size++] = 'H';
      walk.ends[static_cast<std::size_t>((row - 1) * kColumns + col - 1)] = static_cast<std::uint16_t>(size);
    }
  }
  return walk;
}();

}  // namespace

void Console::RealDelay() { os::SleepWhole(std::chrono::milliseconds(375)); }

Console::Console(HostDisplay& display, HostKeys& keys, Delay delay)
    : display_(display), keys_(keys), delay_(std::move(delay)), keeps_stream_(display.KeepsStream()) {}

void Console::Write(std::string_view bytes) {
  driver_.Feed(screen_, Emit(bytes), *this);
  display_.Changed(screen_);
}

void Console::CheckForBreak() {
  output_since_break_check_ = 0;
  bool break_typed = false;
  // Keys typed meanwhile join the keyboard buffer in order; only a Ctrl-C
  // among them acts now.
  // A full buffer leaves the rest where it is (in the terminal's or the
  // pipe's own buffer): input without end, such as /dev/zero, is never
  // taken in whole.
  while (typeahead_.size() < kKeyboardBufferSize) {
    const std::optional<std::uint8_t> key = keys_.Poll();
    if (!key) break;
    typeahead_.push_back(*key);
    if (*key == kCtrlC) break_typed = true;
  }
  if (break_typed && break_on_ctrl_c_) StopProgram(kCtrlCExitCode);
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::WriteRepeated(char ch, int count) {
  if (count <= 0) return;
  Write(std::string(static_cast<std::size_t>(count), ch));
}

void Console::Reply(std::string_view keys) {
  // A report that finds the buffer full is lost, as on the PC: art full of
  // status requests must not fill the memory.
  ++driver_answers_;
  const std::size_t room = kKeyboardBufferSize - std::min(kKeyboardBufferSize, typeahead_.size());
  keys = keys.substr(0, room);
  typeahead_.insert(typeahead_.end(), keys.begin(), keys.end());
}

void Console::WriteRepaint(std::string_view bytes, Repaint& repaint) {
  // Between sequences, a reset and a clear (or a clear alone) leave a
  // screen made by the driver alone.
  const bool clears_first = bytes.starts_with("\x1b[2J") || bytes.starts_with("\x1b[0m\x1b[2J");
  if (!clears_first || !repaint.known || !(driver_ == repaint.driver_before)) {
    const AnsiDriver before = driver_;
    const std::uint64_t answers = driver_answers_;
    Write(bytes);
    if (clears_first && before.at_ground() && driver_answers_ == answers) repaint = {true, before, driver_, screen_};
    return;
  }
  Emit(bytes);
  // The cursor's shape is the BIOS's, not the driver's.
  const CursorShape shape = screen_.shape;
  screen_ = repaint.screen_after;
  screen_.shape = shape;
  driver_ = repaint.driver_after;
  display_.Changed(screen_);
}

void Console::UseWholeScreen() {
  if (!display_.UseWholeScreen(keys_)) StopProgram(kCtrlCExitCode);
}

void Console::InitConsole() {
  break_on_ctrl_c_ = true;
  last_background_ = 0;
  Write("\x1b[6n");
  if (!KeyWaiting()) {
    Write("\r\aThis program requires the ANSI driver and it is not loaded.  Aborting.\r\n");
    StopProgram(0);
  }
  // The driver's report and any keys typed ahead of the start.
  while (KeyWaiting()) ReadKeyRaw();
}

// The colour operations write their sequences in one piece and give the
// screen their effect directly: the same bytes reach the host, without the
// driver parsing what the console has just formatted.
namespace {

template <std::size_t N>
constexpr std::size_t Longest(const std::array<Sequence, N>& table) {
  std::size_t longest = 0;
  for (const Sequence& sequence : table) longest = std::max<std::size_t>(longest, sequence.size);
  return longest;
}

// SetColors writes the most: the reset, the last background again, the
// blink, the foreground (its intensity and colour) and the new background.
constexpr std::size_t kMostColourBytes = kResetSequence.size() + Longest(kBackgroundSequences) + kBlinkSequence.size() +
                                         Longest(kForegroundSequences) + Longest(kBackgroundSequences);
constexpr std::size_t kMostColourParameters = 1 + 1 + 1 + 2 + 1;

}  // namespace

class Console::ColourWrite {
 public:
  // A sequence that would not fit is left out whole; none does, by the sizes
  // above.
  void Add(std::string_view sequence, int first, int second = -1) {
    const std::size_t parameters = second >= 0 ? 2 : 1;
    if (sequence.size() > bytes_.size() - size_ || parameters > params_.size() - count_) return;
    sequence.copy(bytes_.data() + size_, sequence.size());
    size_ += sequence.size();
    params_[count_++] = first;
    if (second >= 0) params_[count_++] = second;
  }
  std::string_view bytes() const { return {bytes_.data(), size_}; }
  void ApplyTo(AnsiDriver& driver) const { driver.SelectRendition(std::span<const int>(params_.data(), count_)); }

 private:
  std::array<char, kMostColourBytes> bytes_{};
  std::size_t size_ = 0;
  std::array<int, kMostColourParameters> params_{};
  std::size_t count_ = 0;
};

void Console::AddForeground(ColourWrite& out, std::uint8_t colour) {
  if (colour > 15 && (colour < kBlinking || colour > kBlinking + 15)) return;
  out.Add(kResetSequence, kSgrReset);
  AddBackground(out, last_background_);
  if (colour >= kBlinking) {
    out.Add(kBlinkSequence, kSgrBlink);
    colour = static_cast<std::uint8_t>(colour - kBlinking);
  }
  const int parameter = kSgrForeground + AnsiColour(colour);
  if (colour & kBrightBit) {
    out.Add(kForegroundSequences[colour].view(), kSgrBold, parameter);
  } else {
    out.Add(kForegroundSequences[colour].view(), parameter);
  }
}

void Console::AddBackground(ColourWrite& out, std::uint8_t colour) {
  if (colour > 7) return;
  last_background_ = colour;
  out.Add(kBackgroundSequences[colour].view(), kSgrBackground + AnsiColour(colour));
}

void Console::WriteColours(const ColourWrite& out) {
  const std::string_view bytes = out.bytes();
  if (bytes.empty()) return;
  WriteOwn(bytes, [&] { out.ApplyTo(driver_); });
}

void Console::SetForeground(std::uint8_t colour) {
  ColourWrite out;
  AddForeground(out, colour);
  WriteColours(out);
}

void Console::SetBackground(std::uint8_t colour) {
  ColourWrite out;
  AddBackground(out, colour);
  WriteColours(out);
}

void Console::SetColors(std::uint8_t fg, std::uint8_t bg) {
  ColourWrite out;
  AddForeground(out, fg);
  AddBackground(out, bg);
  WriteColours(out);
}

void Console::MoveCursor(std::uint8_t col, std::uint8_t row) {
  if (col == 0 || row == 0 || col > kColumns || row > kRows) return;
  const auto cell = static_cast<std::size_t>((row - 1) * kColumns + col - 1);
  WriteOwn(kCursorWalk.Sequences(cell, cell), [&] {
    screen_.column = col - 1;
    screen_.row = row - 1;
  });
}

void Console::WalkCursor(int rows) {
  const auto place = [this](std::size_t cell) {
    screen_.column = static_cast<int>(cell % kColumns);
    screen_.row = static_cast<int>(cell / kColumns);
  };
  const auto cells = static_cast<std::size_t>(rows * kColumns);
  // In pieces that end where a MoveCursor of each cell would have looked at
  // the keyboard, so the keys are looked at after the same bytes, and a
  // Ctrl-C leaves the cursor where it would have stood.
  for (std::size_t first = 0; first < cells;) {
    const std::size_t due = kCursorWalk.Start(first) + (kBreakCheckInterval - output_since_break_check_);
    const std::size_t last =
        static_cast<std::size_t>(std::lower_bound(kCursorWalk.ends.begin() + static_cast<std::ptrdiff_t>(first),
                                                  kCursorWalk.ends.begin() + static_cast<std::ptrdiff_t>(cells), due) -
                                 kCursorWalk.ends.begin());
    const std::size_t piece_end = std::min(last, cells - 1);
    const std::string_view piece = kCursorWalk.Sequences(first, piece_end);
    if (keeps_stream_) display_.Output({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
    if (last < cells) {
      if (last > 0) place(last - 1);
      CheckForBreak();
    } else {
      output_since_break_check_ += piece.size();
    }
    first = piece_end + 1;
  }
  place(cells - 1);
  display_.Changed(screen_);
}

void Console::ClearScreen() { Write("\x1b[2J"); }

bool Console::KeyWaiting() {
  if (!typeahead_.empty()) return true;
  if (auto key = keys_.Poll()) {
    typeahead_.push_back(*key);
    return true;
  }
  return false;
}

std::uint8_t Console::ReadKeyRaw() {
  if (typeahead_.empty()) {
    display_.Present(screen_);
    auto key = keys_.Wait();
    if (!key) StopWithMessage(kCtrlCExitCode, "standard input ended while a key was awaited");
    typeahead_.push_back(*key);
  }
  const std::uint8_t code = typeahead_.front();
  typeahead_.pop_front();
  if (code == kCtrlC && break_on_ctrl_c_) StopProgram(kCtrlCExitCode);
  return code;
}

void Console::WaitForEnter() {
  display_.Present(screen_);
  bool enter = false;
  std::int16_t passes = 0;
  do {
    if (KeyWaiting() && ReadKeyRaw() == kEnter) enter = true;
    delay_();
    ++passes;
    delay_();
  } while (!enter && passes <= 3);
}

void Console::HideCursor() {
  talovex::HideCursor(screen_);
  display_.Changed(screen_);
}

void Console::SetCursorShape(bool large) {
  talovex::SetCursorShape(screen_, large);
  display_.Changed(screen_);
}

void Console::ClearWindow(Rect window, std::uint8_t attr) {
  talovex::ClearWindow(screen_, window, attr);
  display_.Changed(screen_);
}

}  // namespace talovex
