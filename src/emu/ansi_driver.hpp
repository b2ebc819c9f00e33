// The DOS console driver's ANSI interpreter: a pure state machine that turns
// the bytes the program writes to the console into changes of the emulated
// screen. No I/O: the cursor report goes to the sink (into the keyboard
// queue), and so does the beep. See ansi_driver.md for every choice.
#pragma once

#include <array>
#include <cstddef>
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
  // The attribute is held in a whole word: kept on the stack a byte wide, it
  // is read back wider than it was written.
  struct Pen {
    int col;
    int row;
    std::uint32_t attr;
  };

  // The colour sequences read whole before, each by its bytes with what it
  // does to any attribute: art repeats a few dozen of them, and one met
  // again is found by a look-up instead of being read again. What it holds
  // follows from bytes alone, so it is no part of what the driver holds.
  class SgrMemo {
   public:
    // What a sequence met before does: attr := (attr & keep) | set.
    struct Effect {
      const std::uint8_t* after = nullptr;  // nullptr: not one remembered
      std::uint8_t keep = 0xFF;
      std::uint8_t set = 0;
    };
    // The sequence from the ESC at p.
    Effect Find(const std::uint8_t* p, const std::uint8_t* end) const;
    // The colour sequence from the ESC at p, read whole into `params`:
    // remembered when what it does is (attr & keep) | set whatever the
    // attribute before.
    void Remember(const std::uint8_t* p, const std::uint8_t* end, const SequenceParameters& params);
    friend bool operator==(const SgrMemo&, const SgrMemo&) { return true; }

   private:
    struct Entry {
      std::uint64_t key[2] = {0, 0};
      std::uint8_t keep = 0xFF;
      std::uint8_t set = 0;
    };
    static constexpr int kSetBits = 7;
    std::array<Entry, std::size_t{2} << kSetBits> entries_{};
  };

  const std::uint8_t* Ground(Screen& screen, const std::uint8_t* p, const std::uint8_t* end, DriverSink& sink);
  const std::uint8_t* ByteAtATime(Screen& screen, const std::uint8_t* p, const std::uint8_t* end, DriverSink& sink);
  int NextRow(Screen& screen, Pen pen);
  Pen Control(Screen& screen, Pen pen, std::uint8_t byte, DriverSink& sink);
  Pen Dispatch(Screen& screen, Pen pen, std::uint8_t final_byte, const SequenceParameters& params, DriverSink& sink);
  void ScrollUp(Screen& screen, std::uint8_t attr);
  // Where row `row` of the screen lies in its cells while a write is read.
  int PlaceOf(int row) const;
  Cell* RowCells(Screen& screen, int row) const;
  void PutRowsInPlace(Screen& screen);

  SequenceScanner scanner_;
  SgrMemo memo_;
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
