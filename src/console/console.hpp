// The ANSI console: colours, cursor and keyboard through the console byte
// stream and the keyboard, and the video BIOS services, over one emulated
// screen. Every write has reached the screen when the call returns.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "emu/ansi_driver.hpp"
#include "emu/colour.hpp"
#include "emu/keyboard.hpp"
#include "emu/rect.hpp"
#include "emu/screen.hpp"
#include "emu/video_bios.hpp"
#include "host/host.hpp"

namespace talovex {

// A foreground colour plus this blinks: 128..143 are the colours 0..15, blinking.
inline constexpr std::uint8_t kBlinking = 128;

class Console : private DriverSink {
 public:
  // One of the busy-wait delays of WaitForEnter; eight of them make the
  // whole wait when no Enter comes.
  using Delay = std::function<void()>;
  static void RealDelay();  // 375 ms, so the full wait is about 3 seconds

  Console(HostDisplay& display, HostKeys& keys, Delay delay = RealDelay);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  HostDisplay& display() { return display_; }

  // DOS looks for a Ctrl-C in the keyboard while it writes to the console,
  // so a long build can be stopped; here the keyboard is looked at once per
  // this many bytes of output.
  static constexpr std::size_t kBreakCheckInterval = 16 * 1024;
  // Keys the keyboard buffer holds: the keys typed ahead and the driver's
  // replies. Far more than the PC's 15: a reply that finds it full is lost,
  // keys typed beyond it wait in the host until there is room.
  static constexpr std::size_t kKeyboardBufferSize = 4096;

  // Console output: text and sequences, as they stand.
  void Write(std::string_view bytes);
  void Write(char ch) { Write(std::string_view(&ch, 1)); }
  void WriteLine(std::string_view text = {});  // text, then CR LF
  void WriteRepeated(char ch, int count);

  void InitConsole();
  void SetForeground(std::uint8_t colour);
  void SetBackground(std::uint8_t colour);
  void SetColors(std::uint8_t fg, std::uint8_t bg);
  void SetColors(ColourPair colours) { SetColors(colours.fg, colours.bg); }
  void MoveCursor(std::uint8_t col, std::uint8_t row);
  void ClearScreen();
  std::uint8_t ReadKeyRaw();
  bool KeyWaiting();
  void WaitForEnter();

  // Video BIOS services.
  void HideCursor();
  void SetCursorShape(bool large);
  BiosCursor ReadCursorPosition() const { return talovex::ReadCursorPosition(screen_); }
  Cell ReadScreenCell() const { return talovex::ReadScreenCell(screen_); }
  void ClearWindow(Rect window, std::uint8_t attr);  // zero-based, as the BIOS counts

  // Shows everything written so far; the entry calls it before the program ends.
  void Present() { display_.Present(screen_); }

  std::uint8_t last_background() const { return last_background_; }

 private:
  class ColourWrite;
  void AddForeground(ColourWrite& out, std::uint8_t colour);
  void AddBackground(ColourWrite& out, std::uint8_t colour);
  void WriteColours(const ColourWrite& out);
  // Bytes the console formatted itself: `effect` does to the screen what the
  // driver would do with them, unless the driver is inside a sequence that
  // earlier free text left open, which they then continue.
  template <class Effect>
  void WriteOwn(std::string_view bytes, Effect effect) {
    const std::span<const std::uint8_t> span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    display_.Output(span);
    CountOutput(bytes.size());
    if (driver_.at_ground()) {
      effect();
    } else {
      driver_.Feed(screen_, span, *this);
    }
    display_.Changed(screen_);
  }

  void CountOutput(std::size_t bytes) {
    if ((output_since_break_check_ += bytes) >= kBreakCheckInterval) CheckForBreak();
  }
  void CheckForBreak();

  void Reply(std::string_view keys) override;
  void Bell() override { display_.Bell(); }

  HostDisplay& display_;
  HostKeys& keys_;
  Delay delay_;
  Screen screen_;
  AnsiDriver driver_;
  std::deque<std::uint8_t> typeahead_;  // the keyboard buffer: driver replies and host keys
  std::uint8_t last_background_ = 0;
  bool break_on_ctrl_c_ = true;
  std::size_t output_since_break_check_ = 0;
};

}  // namespace talovex
