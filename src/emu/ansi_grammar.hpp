// The grammar of the console's escape sequences, written once: where a
// sequence starts and ends, what each of its bytes is, and how its
// parameters read. The console driver acts on the sequences it finds this
// way; the UTF-8 copy of a display file keeps the same bytes as they stand.
// ansi_driver.md gives the rules in prose.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace talovex {

inline constexpr std::uint8_t kEscapeByte = 0x1B;
// ESC then this opens a control sequence; an ESC before anything else is
// dropped.
inline constexpr std::uint8_t kSequenceOpener = '[';
inline constexpr std::uint8_t kParameterSeparator = ';';
// A key reassignment carries strings in quotes: ESC[0;68;"dir";13p.
inline constexpr std::uint8_t kQuoteByte = '"';
// The markers of the mode sequences, ESC[=7h and ESC[?7h.
inline constexpr std::uint8_t kModeMarker = '=';
inline constexpr std::uint8_t kPrivateModeMarker = '?';

// What a byte is once a control sequence has opened.
enum class SequenceByte : std::uint8_t {
  kDigit,         // 0-9, of a parameter
  kSeparator,     // ; between parameters
  kMarker,        // 0x3A-0x3F but ;: a private marker
  kQuote,         // opens a quoted string
  kIntermediate,  // 0x20-0x2F but the quote
  kFinal,         // 0x40-0x7E: the sequence is whole
  kEscape,        // ESC: the sequence is dropped and a new one may start
  kOutside,       // a control or a byte of 0x7F and above: the sequence is
                  // dropped and the byte is ordinary output, so no text is lost
};

inline constexpr std::array<SequenceByte, 256> kSequenceBytes = [] {
  std::array<SequenceByte, 256> table{};
  for (int b = 0; b < 256; ++b) {
    auto& role = table[static_cast<std::size_t>(b)];
    if (b >= '0' && b <= '9') {
      role = SequenceByte::kDigit;
    } else if (b == kParameterSeparator) {
      role = SequenceByte::kSeparator;
    } else if (b >= 0x3A && b <= 0x3F) {
      role = SequenceByte::kMarker;
    } else if (b == kQuoteByte) {
      role = SequenceByte::kQuote;
    } else if (b >= 0x20 && b <= 0x2F) {
      role = SequenceByte::kIntermediate;
    } else if (b >= 0x40 && b <= 0x7E) {
      role = SequenceByte::kFinal;
    } else if (b == kEscapeByte) {
      role = SequenceByte::kEscape;
    } else {
      role = SequenceByte::kOutside;
    }
  }
  return table;
}();

constexpr SequenceByte SequenceByteOf(std::uint8_t b) { return kSequenceBytes[b]; }

// The parameters and the private marker of the sequence being read, a byte
// at a time.
struct SequenceParameters {
  // Longest parameter list kept; further parameters are dropped.
  static constexpr int kMaxParams = 16;
  // Parameter values saturate here; the screen is far smaller.
  static constexpr int kMaxValue = 9999;
  // A private marker no sequence has: the sequence is one the driver does
  // not know, and it is consumed without effect.
  static constexpr std::uint8_t kUnknownSequence = 0xFF;

  void Digit(std::uint8_t b) {
    value = std::min(value * 10 + (b - '0'), kMaxValue);
    started = true;
  }
  void Separator() {
    Finish();
    if (last < kMaxParams) ++last;
    value = 0;
    started = true;
  }
  // '=' and '?' lead the mode sequences; any other such byte, or one in the
  // wrong place, makes a sequence nobody knows.
  void Marker(std::uint8_t b) {
    const bool leading = !started && marker == 0;
    marker = leading && (b == kModeMarker || b == kPrivateModeMarker) ? b : kUnknownSequence;
  }
  void Intermediate() { marker = kUnknownSequence; }
  void Quote() { started = true; }
  // The final byte has come: the last parameter is read.
  void Finish() {
    if (last < kMaxParams) values[last] = value;
  }

  // How many parameters there are: an empty list is one parameter, 0.
  int count() const { return std::min(last + 1, kMaxParams); }
  // A missing parameter and 0 mean the same to every sequence the driver
  // knows. Once finished.
  int Value(int index, int fallback) const {
    if (index > last || index >= kMaxParams || values[index] == 0) return fallback;
    return values[index];
  }

  friend bool operator==(const SequenceParameters&, const SequenceParameters&) = default;

  std::uint8_t marker = 0;
  bool started = false;
  int last = 0;   // the parameter being read
  int value = 0;  // ... and its value so far
  int values[kMaxParams] = {};
};

// Where a stream of bytes stands in the grammar, a byte at a time, however
// the bytes are cut into writes.
class SequenceScanner {
 public:
  // A quoted string longer than this ends the sequence, so an unclosed
  // quote in an art file cannot swallow the rest of the file; the byte past
  // the limit is the sequence's last.
  static constexpr int kMaxQuotedBytes = 255;

  // What one byte was.
  enum class Step : std::uint8_t {
    kText,          // ordinary output; whatever sequence was read before it has ended
    kEscape,        // ESC: a sequence may start
    kOpen,          // the opener after ESC: a sequence has started, its parameters empty
    kDigit,         // the bytes of the sequence, as SequenceByte
    kSeparator,     //
    kMarker,        //
    kIntermediate,  //
    kQuote,         // a quote, or a byte of a quoted string
    kFinal,         // the last byte of a sequence that is whole
    kDropped,       // the last byte of a sequence ended by a quoted string too long
  };

  Step Read(std::uint8_t b) {
    switch (state_) {
      case State::kText: return b == kEscapeByte ? Enter(State::kEscape, Step::kEscape) : Step::kText;
      case State::kEscape:
        if (b == kSequenceOpener) return Enter(State::kSequence, Step::kOpen);
        // A lone ESC is dropped; what follows it is ordinary output.
        return b == kEscapeByte ? Step::kEscape : Enter(State::kText, Step::kText);
      case State::kSequence: return InSequence(b);
      case State::kQuoted:
        if (b != kQuoteByte && ++quoted_bytes_ <= kMaxQuotedBytes) return Step::kQuote;
        // Out of the string, its count is no longer anything.
        quoted_bytes_ = 0;
        return b == kQuoteByte ? Enter(State::kSequence, Step::kQuote) : Enter(State::kText, Step::kDropped);
    }
    return Step::kText;
  }

  // No sequence is half-read: the next byte starts afresh.
  bool in_text() const { return state_ == State::kText; }
  // Within a sequence that has opened, its final byte still to come.
  bool in_sequence() const { return state_ == State::kSequence; }
  // Where a sequence found whole by other means leaves the grammar.
  void EndSequence() { state_ = State::kText; }
  // ESC has been read, as Read(kEscapeByte) from text would have read it.
  void Escape() { state_ = State::kEscape; }

  friend bool operator==(const SequenceScanner&, const SequenceScanner&) = default;

 private:
  enum class State : std::uint8_t { kText, kEscape, kSequence, kQuoted };

  Step Enter(State state, Step step) {
    state_ = state;
    return step;
  }

  Step InSequence(std::uint8_t b) {
    switch (SequenceByteOf(b)) {
      case SequenceByte::kDigit: return Step::kDigit;
      case SequenceByte::kSeparator: return Step::kSeparator;
      case SequenceByte::kMarker: return Step::kMarker;
      case SequenceByte::kIntermediate: return Step::kIntermediate;
      case SequenceByte::kQuote: return Enter(State::kQuoted, Step::kQuote);
      case SequenceByte::kFinal: return Enter(State::kText, Step::kFinal);
      case SequenceByte::kEscape: return Enter(State::kEscape, Step::kEscape);
      case SequenceByte::kOutside: return Enter(State::kText, Step::kText);
    }
    return Step::kText;
  }

  State state_ = State::kText;
  int quoted_bytes_ = 0;
};

}  // namespace talovex
