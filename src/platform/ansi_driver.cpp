#include "platform/ansi_driver.hpp"

#include <algorithm>
#include <cstdio>

namespace talovex {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

// ANSI colour numbers (red, green, yellow, blue, ...) to PC colour numbers
// (blue, green, cyan, red, ...).
constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr bool IsDriverControl(std::uint8_t b) {
  return b == '\r' || b == '\n' || b == '\b' || b == '\a' || b == '\t';
}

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
  for (int c = 0; c < kColumns; ++c) screen.drawn.set(static_cast<std::size_t>((kRows - 1) * kColumns + c));
}

void AnsiDriver::LineFeed(Screen& screen) const {
  if (++screen.row >= kRows) {
    ScrollUp(screen);
    screen.row = kRows - 1;
  }
}

void AnsiDriver::Print(Screen& screen, std::uint8_t ch) const {
  screen.Put(screen.column, screen.row, Cell{ch, attr_});
  if (++screen.column < kColumns) return;
  // The driver wraps as soon as the last column is written, not when the
  // next character arrives.
  if (wrap_) {
    screen.column = 0;
    LineFeed(screen);
  } else {
    screen.column = kColumns - 1;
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
  std::fill(std::begin(params_), std::end(params_), 0);
  std::fill(std::begin(param_given_), std::end(param_given_), false);
}

int AnsiDriver::Param(int index, int fallback) const {
  if (index >= kMaxParams || !param_given_[index] || params_[index] == 0) return fallback;
  return params_[index];
}

void AnsiDriver::Feed(Screen& screen, std::span<const std::uint8_t> bytes, DriverSink& sink) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    switch (state_) {
      case State::kGround:
        if (b == kEsc) {
          state_ = State::kEscape;
        } else if (IsDriverControl(b)) {
          Control(screen, b, sink);
        } else {
          Print(screen, b);
        }
        break;
      case State::kEscape:
        if (b == '[') {
          ResetSequence();
          state_ = State::kCsi;
        } else if (b != kEsc) {
          // A lone ESC is dropped; what follows it is ordinary output.
          state_ = State::kGround;
          --i;
        }
        break;
      case State::kCsi:
        CsiByte(screen, b, sink);
        if (state_ == State::kGround && (b < 0x20 || b >= 0x7F) && b != kEsc) {
          // A control or a high byte inside a sequence ends the sequence and is
          // handled as ordinary output, so no text is lost.
          --i;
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

void AnsiDriver::CsiByte(Screen& screen, std::uint8_t b, DriverSink& sink) {
  if (b >= '0' && b <= '9') {
    if (param_count_ < kMaxParams) {
      params_[param_count_] = std::min(params_[param_count_] * 10 + (b - '0'), kMaxParamValue);
      param_given_[param_count_] = true;
    }
    param_started_ = true;
  } else if (b == ';') {
    if (param_count_ < kMaxParams) ++param_count_;
    param_started_ = true;
  } else if (b >= 0x3A && b <= 0x3F) {
    // '=' and '?' lead the mode sequences; any other such byte, or one in the
    // wrong place, makes a sequence the driver does not know.
    const bool leading = !param_started_ && private_marker_ == 0;
    private_marker_ = leading && (b == '=' || b == '?') ? b : 0xFF;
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
    private_marker_ = 0xFF;
  } else {
    state_ = State::kGround;
  }
}

void AnsiDriver::Dispatch(Screen& screen, std::uint8_t final_byte, DriverSink& sink) {
  if (private_marker_ == '=' || private_marker_ == '?') {
    // Set and reset mode: only line wrap (7) is kept; the video mode numbers
    // would change the adapter's mode, which this screen never does.
    if ((final_byte == 'h' || final_byte == 'l') && Param(0, 0) == 7) wrap_ = final_byte == 'h';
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
    case 'J': ClearAll(screen); break;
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
      if (Param(0, 0) == 6) {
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

void AnsiDriver::SelectGraphicRendition() {
  const int count = std::min(param_count_ + 1, kMaxParams);
  for (int i = 0; i < count; ++i) {
    const int p = param_given_[i] ? params_[i] : 0;
    if (p == 0) {
      attr_ = kDefaultAttribute;
    } else if (p == 1) {
      attr_ |= 0x08;
    } else if (p == 4) {
      // A colour adapter has no underline; the driver shows it as blue.
      attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | 0x01);
    } else if (p == 5) {
      attr_ |= 0x80;
    } else if (p == 7) {
      attr_ = static_cast<std::uint8_t>((attr_ & 0x88) | ((attr_ & 0x07) << 4) | ((attr_ >> 4) & 0x07));
    } else if (p == 8) {
      attr_ = static_cast<std::uint8_t>((attr_ & 0xF0) | ((attr_ >> 4) & 0x07));
    } else if (p >= 30 && p <= 37) {
      attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | kAnsiToPc[p - 30]);
    } else if (p >= 40 && p <= 47) {
      attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | (kAnsiToPc[p - 40] << 4));
    }
  }
}

}  // namespace talovex
