// The DOS console driver's ANSI interpreter: a pure state machine that turns
// the bytes the program writes to the console into changes of the emulated
// screen. No I/O: the cursor report goes to the sink (into the keyboard
// queue), and so does the beep. See ansi_driver.md for every choice.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "emu/ansi_grammar.hpp"
#include "emu/screen.hpp"

namespace talovex {

class DriverSink {
 public:
  virtual ~DriverSink() = default;
  // The answer to a device status report, as keys typed on the keyboard.
  virtual void Reply(std::string_view keys) = 0;
  virtual void Bell() = 0;
};

// For a driver whose answers nobody reads and whose beeps nobody hears: a
// display file or a screen file painted for a picture or a check.
class SilentSink : public DriverSink {
 public:
  void Reply(std::string_view) override {}
  void Bell() override {}
};

class AnsiDriver {
 public:
  static constexpr int kMaxParams = SequenceParameters::kMaxParams;
  static constexpr int kMaxParamValue = SequenceParameters::kMaxValue;
  static constexpr int kMaxQuotedBytes = SequenceScanner::kMaxQuotedBytes;

  void Feed(Screen& screen, std::span<const std::uint8_t> bytes, DriverSink& sink);
  void Feed(Screen& screen, std::string_view bytes, DriverSink& sink) {
    Feed(screen, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, sink);
  }

  std::uint8_t attribute() const { return attr_; }
  bool wrap() const { return wrap_; }

  // Operations the console applies without formatting and parsing bytes; they
  // leave the screen exactly as the corresponding sequence would.
  void SetAttribute(std::uint8_t attr) { attr_ = attr; }
  // SGR parameters in turn, as colour sequences carrying them would apply them.
  void SelectRendition(std::span<const int> parameters);
  // No sequence is half-read: bytes written now start afresh, so their
  // effect may be applied directly.
  bool at_ground() const { return scanner_.in_text(); }
  // Drops the sequence being read, if any, as a byte that ends a sequence
  // would: the bytes written next start afresh.
  void EndSequence() {
    scanner_.EndSequence();
    params_ = {};
  }
  static void MoveTo(Screen& screen, int col, int row);  // zero-based, clamped
  void ClearAll(Screen& screen) const;

  // Everything the driver holds, the sequence being read included: the same
  // bytes fed from equal drivers leave equal drivers, however they are cut
  // into writes.
  friend bool operator==(const AnsiDriver&, const AnsiDriver&) = default;

 private:
  // The cursor and the attribute, kept in locals while a write is read.
  struct Pen {
    int col;
    int row;
    std::uint8_t attr;
  };

  const std::uint8_t* Ground(Screen& screen, const std::uint8_t* p, const std::uint8_t* end, DriverSink& sink);
  const std::uint8_t* ByteAtATime(Screen& screen, const std::uint8_t* p, const std::uint8_t* end, DriverSink& sink);
  int NextRow(Screen& screen, const Pen& pen);
  void Control(Screen& screen, Pen& pen, std::uint8_t byte, DriverSink& sink);
  void Dispatch(Screen& screen, Pen& pen, std::uint8_t final_byte, const SequenceParameters& params, DriverSink& sink);
  void ScrollUp(Screen& screen, std::uint8_t attr);
  // Where row `row` of the screen lies in its cells while a write is read.
  int PlaceOf(int row) const;
  Cell* RowCells(Screen& screen, int row) const;
  void PutRowsInPlace(Screen& screen);

  SequenceScanner scanner_;
  // The sequence being read a byte at a time; empty between sequences.
  SequenceParameters params_;
  std::uint8_t attr_ = kDefaultAttribute;
  bool wrap_ = true;
  int saved_column_ = 0;
  int saved_row_ = 0;
  // While a write is read, the rows scrolled so far have not moved: row 0 of
  // the screen lies in the cells of row top_. Between writes, 0.
  int top_ = 0;
};

}  // namespace talovex
