#include "emu/ansi_driver.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>

namespace talovex {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// The mode of ESC[=7h and ESC[=7l, the one the driver keeps.
constexpr int kLineWrapMode = 7;
// ESC[6n asks for the cursor position.
constexpr int kReportCursorPosition = 6;

// Most SGR parameters keep some bits of the attribute and set others; one
// table row per parameter, no branches on the colour values of art.
struct SgrMask {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
};

constexpr std::array<SgrMask, 48> kSgrMasks = [] {
  std::array<SgrMask, 48> table{};
  table[kSgrReset] = {0x00, kDefaultAttribute};
  table[kSgrBold] = {0xFF, kBrightBit};
  table[kSgrUnderline] = {0xF8, kBlue};  // a colour adapter has no underline; the driver shows it as blue
  table[kSgrBlink] = {0xFF, kBlinkBit};
  for (std::uint8_t c = 0; c < 8; ++c) {
    table[kSgrForeground + c] = {0xF8, PcColour(c)};
    table[kSgrBackground + c] = {0x8F, Attribute(kBlack, PcColour(c))};
  }
  return table;
}();

// The bytes that end a run of glyphs: ESC and the controls the driver acts on.
constexpr std::array<bool, 256> kEndsPrintRun = [] {
  std::array<bool, 256> table{};
  for (const std::uint8_t b :
       {kEsc, std::uint8_t{'\r'}, std::uint8_t{'\n'}, std::uint8_t{'\b'}, std::uint8_t{'\a'}, std::uint8_t{'\t'}})
    table[b] = true;
  return table;
}();

// The bottom row's cells in the drawn set.
const std::bitset<kCells> kBottomRow = [] {
  std::bitset<kCells> mask;
  for (int c = 0; c < kColumns; ++c) mask.set(static_cast<std::size_t>((kRows - 1) * kColumns + c));
  return mask;
}();

}  // namespace

void AnsiDriver::MoveTo(Screen& screen, int col, int row) {
  screen.column = std::clamp(col, 0, kColumns - 1);
  screen.row = std::clamp(row, 0, kRows - 1);
}

void AnsiDriver::ClearAll(Screen& screen) const {
  screen.cells.fill(Cell{' ', attr_});
  screen.drawn.set();
  screen.column = 0;
  screen.row = 0;
}

void AnsiDriver::ScrollUp(Screen& screen) const {
  std::copy(screen.cells.begin() + kColumns, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - kColumns, screen.cells.end(), Cell{' ', attr_});
  screen.drawn >>= kColumns;
  screen.drawn |= kBottomRow;
  ++screen.scrolls;
}

void AnsiDriver::LineFeed(Screen& screen) const {
  if (++screen.row >= kRows) {
    ScrollUp(screen);
    screen.row = kRows - 1;
  }
}

void AnsiDriver::Control(Screen& screen, std::uint8_t byte, DriverSink& sink) {
  switch (byte) {
    case '\r': screen.column = 0; break;
    case '\n': LineFeed(screen); break;
    case '\b': screen.column = std::max(0, screen.column - 1); break;
    case '\a': sink.Bell(); break;
    case '\t': screen.column = std::min(kColumns - 1, (screen.column / 8 + 1) * 8); break;
    default: break;
  }
}

void AnsiDriver::ResetSequence() {
  private_marker_ = 0;
  param_count_ = 0;
  param_started_ = false;
  quoted_bytes_ = 0;
  params_[0] = 0;
}

int AnsiDriver::Param(int index, int fallback) const {
  // A missing parameter and 0 mean the same to every sequence the driver knows.
  if (index > param_count_ || index >= kMaxParams || params_[index] == 0) return fallback;
  return params_[index];
}

inline std::uint8_t AnsiDriver::ApplySgr(std::uint8_t attr, int p) {
  if (p == kSgrReverse) return static_cast<std::uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  if (p == kSgrConcealed) return static_cast<std::uint8_t>((attr & 0xF0) | ((attr >> 4) & 0x07));
  if (p >= static_cast<int>(kSgrMasks.size())) return attr;
  return static_cast<std::uint8_t>((attr & kSgrMasks[static_cast<std::size_t>(p)].keep) |
                                   kSgrMasks[static_cast<std::size_t>(p)].set);
}

const std::uint8_t* AnsiDriver::PrintRun(Screen& screen, const std::uint8_t* p, const std::uint8_t* end) const {
  // Glyphs up to the next ESC or driver control, a row at a time: this is
  // where the time of plain text and art goes. The attribute is read once:
  // a byte stored into a cell might, for all the compiler knows, change it.
  const std::uint8_t attr = attr_;
  int col = screen.column;
  int row = screen.row;
  while (p < end) {
    Cell* cells = &screen.cells[static_cast<std::size_t>(row * kColumns)];
    const std::size_t base = static_cast<std::size_t>(row * kColumns);
    while (p < end && col < kColumns) {
      const std::uint8_t b = *p;
      if (kEndsPrintRun[b]) {
        screen.column = col;
        screen.row = row;
        return p;
      }
      cells[col] = Cell{b, attr};
      screen.drawn[base + static_cast<std::size_t>(col)] = true;
      ++col;
      ++p;
    }
    if (col < kColumns) break;
    // The driver wraps as soon as the last column is written, not when the
    // next character arrives.
    if (wrap_) {
      col = 0;
      screen.row = row;
      LineFeed(screen);
      row = screen.row;
    } else {
      col = kColumns - 1;
    }
  }
  screen.column = col;
  screen.row = row;
  return p;
}

const std::uint8_t* AnsiDriver::WholeSequence(Screen& screen, const std::uint8_t* p, const std::uint8_t* end,
                                              DriverSink& sink) {
  // A plain sequence that lies whole in this write is parsed with locals in
  // one go, and a colour change is applied as its parameters go by; anything
  // unusual (a quote, an intermediate, a control, the end of the write) goes
  // the byte-by-byte way from the ESC instead.
  if (p == end || *p != '[') return nullptr;
  const std::uint8_t* q = p + 1;
  std::uint8_t marker = 0;
  if (q < end && (*q == '=' || *q == '?')) marker = *q++;
  int count = 0;
  std::uint8_t attr = attr_;
  for (;;) {
    int value = 0;
    while (q < end && static_cast<unsigned>(*q - '0') < 10) {
      if (value < kMaxParamValue) value = value * 10 + (*q - '0');
      ++q;
    }
    if (q == end) return nullptr;
    value = std::min(value, kMaxParamValue);
    if (count < kMaxParams) {
      params_[count] = value;
      attr = ApplySgr(attr, value);
    }
    const std::uint8_t b = *q++;
    if (b == ';') {
      ++count;
    } else if (b == 'm' && marker == 0) {
      attr_ = attr;
      return q;
    } else if (b >= 0x40 && b <= 0x7E) {
      param_count_ = std::min(count, kMaxParams - 1);
      private_marker_ = marker;
      Dispatch(screen, b, sink);
      return q;
    } else {
      return nullptr;
    }
  }
}

void AnsiDriver::Feed(Screen& screen, std::span<const std::uint8_t> bytes, DriverSink& sink) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  while (p < end) {
    if (state_ == State::kGround) {
      p = PrintRun(screen, p, end);
      if (p == end) break;
      const std::uint8_t b = *p++;
      if (b != kEsc) {
        Control(screen, b, sink);
      } else if (const std::uint8_t* after = WholeSequence(screen, p, end, sink)) {
        p = after;
      } else {
        state_ = State::kEscape;
      }
      continue;
    }
    const std::uint8_t b = *p++;
    switch (state_) {
      case State::kGround: break;
      case State::kEscape:
        if (b == '[') {
          ResetSequence();
          state_ = State::kCsi;
        } else if (b != kEsc) {
          // A lone ESC is dropped; what follows it is ordinary output.
          state_ = State::kGround;
          --p;
        }
        break;
      case State::kCsi:
        if (b >= '0' && b <= '9') {
          // Parameter digits, the bulk of a colour sequence, stay inline.
          if (param_count_ < kMaxParams) {
            params_[param_count_] = std::min(params_[param_count_] * 10 + (b - '0'), kMaxParamValue);
          }
          param_started_ = true;
          break;
        }
        CsiByte(screen, b, sink);
        if (state_ == State::kGround && (b < 0x20 || b >= 0x7F) && b != kEsc) {
          // A control or a high byte inside a sequence ends the sequence and is
          // handled as ordinary output, so no text is lost.
          --p;
        }
        break;
      case State::kQuoted:
        if (b == '"') {
          state_ = State::kCsi;
        } else if (++quoted_bytes_ > kMaxQuotedBytes) {
          state_ = State::kGround;
        }
        break;
    }
  }
}

// Every byte of a sequence but its digits, which Feed accumulates itself.
void AnsiDriver::CsiByte(Screen& screen, std::uint8_t b, DriverSink& sink) {
  if (b == ';') {
    if (param_count_ < kMaxParams && ++param_count_ < kMaxParams) params_[param_count_] = 0;
    param_started_ = true;
  } else if (b >= 0x3A && b <= 0x3F) {
    // '=' and '?' lead the mode sequences; any other such byte, or one in the
    // wrong place, makes a sequence the driver does not know.
    const bool leading = !param_started_ && private_marker_ == 0;
    private_marker_ = leading && (b == '=' || b == '?') ? b : kUnknownSequence;
  } else if (b == '"') {
    // Key reassignment carries strings in quotes: ESC[0;68;"dir";13p.
    quoted_bytes_ = 0;
    param_started_ = true;
    state_ = State::kQuoted;
  } else if (b == kEsc) {
    state_ = State::kEscape;
  } else if (b >= 0x40 && b <= 0x7E) {
    Dispatch(screen, b, sink);
    state_ = State::kGround;
  } else if (b >= 0x20 && b <= 0x2F) {
    // Intermediate bytes make a sequence the driver does not know.
    private_marker_ = kUnknownSequence;
  } else {
    state_ = State::kGround;
  }
}

void AnsiDriver::Dispatch(Screen& screen, std::uint8_t final_byte, DriverSink& sink) {
  if (private_marker_ == '=' || private_marker_ == '?') {
    // Set and reset mode: only line wrap (7) is kept; the video mode numbers
    // would change the adapter's mode, which this screen never does.
    if ((final_byte == 'h' || final_byte == 'l') && Param(0, 0) == kLineWrapMode) wrap_ = final_byte == 'h';
    return;
  }
  if (private_marker_ != 0) return;
  switch (final_byte) {
    case 'H':
    case 'f': MoveTo(screen, Param(1, 1) - 1, Param(0, 1) - 1); break;
    case 'A': MoveTo(screen, screen.column, screen.row - Param(0, 1)); break;
    case 'B': MoveTo(screen, screen.column, screen.row + Param(0, 1)); break;
    case 'C': MoveTo(screen, screen.column + Param(0, 1), screen.row); break;
    case 'D': MoveTo(screen, screen.column - Param(0, 1), screen.row); break;
    case 'J':
      ClearAll(screen);
      ++screen.clears;
      break;
    case 'K':
      for (int c = screen.column; c < kColumns; ++c) screen.Put(c, screen.row, Cell{' ', attr_});
      break;
    case 's':
      saved_column_ = screen.column;
      saved_row_ = screen.row;
      break;
    case 'u':
      screen.column = saved_column_;
      screen.row = saved_row_;
      break;
    case 'm': SelectGraphicRendition(); break;
    case 'n':
      if (Param(0, 0) == kReportCursorPosition) {
        char report[32];
        std::snprintf(report, sizeof report, "\x1b[%02d;%02dR\r", screen.row + 1, screen.column + 1);
        sink.Reply(report);
      }
      break;
    default:
      // 'p' (key reassignment) and everything else: consumed, no effect.
      break;
  }
}

void AnsiDriver::SelectRendition(std::span<const int> parameters) {
  std::uint8_t attr = attr_;
  for (const int parameter : parameters) attr = ApplySgr(attr, parameter);
  attr_ = attr;
}

void AnsiDriver::SelectGraphicRendition() {
  const int count = std::min(param_count_ + 1, kMaxParams);
  std::uint8_t attr = attr_;
  for (int i = 0; i < count; ++i) attr = ApplySgr(attr, params_[i]);
  attr_ = attr;
}

}  // namespace talovex
