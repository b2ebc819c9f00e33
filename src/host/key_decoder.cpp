#include "host/key_decoder.hpp"

#include <array>

namespace talovex {
namespace {

constexpr std::uint8_t kLf = 0x0A;

struct KeySequence {
  std::string_view text;  // after the ESC, parameters reduced to the first
  std::uint8_t scan;
};

// The xterm, VT220, rxvt and Linux console forms of the keys DOS gives as two
// codes. Modifiers are folded into the plain key.
constexpr std::array<KeySequence, 41> kSequences = {{
    {"[A", scan::kUp},       {"[B", scan::kDown},     {"[C", scan::kRight},    {"[D", scan::kLeft},
    {"OA", scan::kUp},       {"OB", scan::kDown},     {"OC", scan::kRight},    {"OD", scan::kLeft},
    {"[H", scan::kHome},     {"[F", scan::kEnd},      {"OH", scan::kHome},     {"OF", scan::kEnd},
    {"[1~", scan::kHome},    {"[7~", scan::kHome},    {"[4~", scan::kEnd},     {"[8~", scan::kEnd},
    {"[2~", scan::kInsert},  {"[3~", scan::kDelete},  {"[5~", scan::kPageUp},  {"[6~", scan::kPageDown},
    {"OP", scan::kF1},       {"OQ", scan::kF1 + 1},   {"OR", scan::kF1 + 2},   {"OS", scan::kF1 + 3},
    {"[P", scan::kF1},       {"[Q", scan::kF1 + 1},   {"[R", scan::kF1 + 2},   {"[S", scan::kF1 + 3},
    {"[11~", scan::kF1},     {"[12~", scan::kF1 + 1}, {"[13~", scan::kF1 + 2}, {"[14~", scan::kF1 + 3},
    {"[15~", scan::kF1 + 4}, {"[17~", scan::kF1 + 5}, {"[18~", scan::kF1 + 6}, {"[19~", scan::kF1 + 7},
    {"[20~", scan::kF1 + 8}, {"[21~", scan::kF1 + 9}, {"[23~", scan::kF11},    {"[24~", scan::kF12},
    {"[Z", scan::kShiftTab},
}};

// The Linux console's F1..F5: ESC "[[" and a letter.
constexpr std::array<KeySequence, 5> kLinuxFunctionKeys = {{
    {"[[A", scan::kF1},
    {"[[B", scan::kF1 + 1},
    {"[[C", scan::kF1 + 2},
    {"[[D", scan::kF1 + 3},
    {"[[E", scan::kF1 + 4},
}};

template <std::size_t N>
std::optional<std::uint8_t> Lookup(const std::array<KeySequence, N>& table, std::string_view text) {
  for (const KeySequence& row : table) {
    if (row.text == text) return row.scan;
  }
  return std::nullopt;
}

constexpr bool IsParameter(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
constexpr bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, Time now) {
  Expire(now);
  for (const std::uint8_t b : bytes) Byte(b, now);
}

void KeyDecoder::Expire(Time now) {
  if (state_ == State::kGround || now - last_byte_ < kEscapeTimeout) return;
  // ESC alone is the Escape key; ESC with only "[" or "O" after it is Escape
  // followed by that key. A longer unfinished sequence is no key at all.
  if (state_ == State::kEscape) {
    codes_.push_back(kEscapeKey);
  } else if ((state_ == State::kCsi || state_ == State::kSs3) && parameters_.empty()) {
    codes_.push_back(kEscapeKey);
    codes_.push_back(state_ == State::kCsi ? '[' : 'O');
  }
  state_ = State::kGround;
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_ + kEscapeTimeout;
}

std::optional<std::uint8_t> KeyDecoder::Next() {
  if (codes_.empty()) return std::nullopt;
  const std::uint8_t code = codes_.front();
  codes_.pop_front();
  return code;
}

void KeyDecoder::Key(std::uint8_t scan_code) {
  codes_.push_back(0);
  codes_.push_back(scan_code);
}

void KeyDecoder::Byte(std::uint8_t b, Time now) {
  if (state_ == State::kGround) {
    Ground(b, now);
  } else {
    Sequence(b, now);
  }
  last_byte_ = now;
}

void KeyDecoder::Ground(std::uint8_t b, Time now) {
  const bool after_cr = last_cr_ && now - *last_cr_ < kEscapeTimeout;
  last_cr_.reset();
  switch (b) {
    case kEscapeKey:
      state_ = State::kEscape;
      parameters_.clear();
      overlong_ = false;
      break;
    case kEnter:
      codes_.push_back(kEnter);
      last_cr_ = now;
      break;
    case kLf:
      // Terminals that send LF (or CR LF) for Enter.
      if (!after_cr) codes_.push_back(kEnter);
      break;
    case 0:
      // Ctrl-Space or a telnet CR NUL: a lone 0 would read as the first half
      // of an extended key and swallow the next key as its scan code.
      break;
    default: codes_.push_back(b); break;
  }
}

void KeyDecoder::Abandon(std::uint8_t b, Time now) {
  // A control inside a sequence ends it and counts by itself: a Ctrl-C is
  // never lost in a cut-off sequence.
  state_ = State::kGround;
  Ground(b, now);
}

void KeyDecoder::Sequence(std::uint8_t b, Time now) {
  switch (state_) {
    case State::kEscape:
      if (b == '[') {
        state_ = State::kCsi;
      } else if (b == 'O') {
        state_ = State::kSs3;
      } else {
        // Escape, then the key after it (Alt+key arrives this way too).
        codes_.push_back(kEscapeKey);
        Abandon(b, now);
      }
      return;
    case State::kLinuxFunction:
      if (IsFinal(b)) {
        if (auto key = Lookup(kLinuxFunctionKeys, std::string("[[") + static_cast<char>(b))) Key(*key);
        state_ = State::kGround;
      } else {
        Abandon(b, now);
      }
      return;
    default: break;
  }
  if (IsParameter(b)) {
    if (parameters_.size() < kMaxParameters) {
      parameters_.push_back(static_cast<char>(b));
    } else {
      overlong_ = true;
    }
  } else if (IsFinal(b)) {
    Finish(b);
  } else {
    Abandon(b, now);
  }
}

void KeyDecoder::Finish(std::uint8_t final_byte) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (overlong_) return;
  if (csi && final_byte == '[' && parameters_.empty()) {
    state_ = State::kLinuxFunction;
    return;
  }
  // Only the first parameter names the key; the rest are modifiers. For the
  // letter forms a first parameter of 1 is the same as none (ESC[1;5A).
  std::string first = parameters_.substr(0, parameters_.find(';'));
  if (final_byte != '~' && (first == "1" || !csi)) first.clear();
  std::string text(1, csi ? '[' : 'O');
  text += first;
  text.push_back(static_cast<char>(final_byte));
  if (auto key = Lookup(kSequences, text)) Key(*key);
}

}  // namespace talovex
