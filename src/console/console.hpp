// The ANSI console: colours, cursor and keyboard through the console byte
// stream and the keyboard, and the video BIOS services, over one emulated
// screen. Every write has reached the screen when the call returns.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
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

  // What writing bytes that clear the screen before they paint it (a
  // template) left on the screen and in the driver, kept for the next write
  // of the same bytes.
  struct Repaint {
    bool known = false;
    AnsiDriver driver_before;
    AnsiDriver driver_after;
    Screen screen_after;
  };
  // Writes the same bytes every time it is given the same `repaint`. When
  // they begin by clearing the screen, nothing of the screen before them
  // counts, only the driver: from a driver as it was at the last write they
  // leave what they left then, and that is set again instead of the bytes
  // being interpreted anew. The host gets the bytes either way.
  void WriteRepaint(std::string_view bytes, Repaint& repaint);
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

  // Ends a sequence that free text left open (a menu entry ending in ESC[ or
  // inside a key reassignment's quote): the driver reads what comes next
  // afresh, and the screen stays as it is.
  void EndOpenSequence() { driver_.EndSequence(); }

  // One row's cells as the capture reads them back, column 1 first.
  using CellRow = std::span<const Cell, kColumns>;

  // The capture's reading of the screen: the cursor put on each cell of the
  // first `rows` rows in turn, as MoveCursor puts it, and the cell under it
  // read; `read` gets each row's cells (row 1 first). The host gets the
  // bytes of those MoveCursor calls. When the driver is between sequences,
  // they only move the cursor: they then go out in a few pieces and the
  // cells are read after them.
  template <class Read>
  void ReadCellsInTurn(int rows, Read read) {
    if (driver_.at_ground()) {
      WalkCursor(rows);
      for (int row = 0; row < rows; ++row)
        read(CellRow(&screen_.cells[static_cast<std::size_t>(row * kColumns)], kColumns));
      return;
    }
    std::array<Cell, kColumns> cells;
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
        cells[static_cast<std::size_t>(column - 1)] = ReadScreenCell();
      }
      read(cells);
    }
  }

  // The screen is the program's alone from here on (HostDisplay::
  // UseWholeScreen); Ctrl-C at the notice of a small terminal stops the run
  // as it would at any key wait.
  void UseWholeScreen();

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
    const std::span<const std::uint8_t> span = Emit(bytes);
    if (driver_.at_ground()) {
      effect();
    } else {
      driver_.Feed(screen_, span, *this);
    }
    display_.Changed(screen_);
  }

  // The cursor sequences of every cell of the first `rows` rows, the cursor
  // left on the last of them.
  void WalkCursor(int rows);

  // The bytes go out to the stream, when there is one, and count towards the
  // next look at the keyboard; the same bytes as a span, for the driver.
  std::span<const std::uint8_t> Emit(std::string_view bytes) {
    const std::span<const std::uint8_t> span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    if (keeps_stream_) display_.Output(span);
    CountOutput(bytes.size());
    return span;
  }
  void CountOutput(std::size_t bytes) {
    if ((output_since_break_check_ += bytes) >= kBreakCheckInterval) CheckForBreak();
  }
  void CheckForBreak();

  void Reply(std::string_view keys) override;
  void Bell() override {
    ++driver_answers_;
    display_.Bell();
  }

  HostDisplay& display_;
  HostKeys& keys_;
  Delay delay_;
  Screen screen_;
  AnsiDriver driver_;
  std::deque<std::uint8_t> typeahead_;  // the keyboard buffer: driver replies and host keys
  std::uint8_t last_background_ = 0;
  bool break_on_ctrl_c_ = true;
  std::size_t output_since_break_check_ = 0;
  const bool keeps_stream_;
  // Replies and beeps the driver gave: a write that gave any is not repeated
  // from what it left.
  std::uint64_t driver_answers_ = 0;
};

}  // namespace talovex
