#include "emu/ansi_driver.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The same for every parameter of one or two digits, in one table row:
// keep in the low byte, set in the high one. Reverse and concealed, which
// move bits, are left to ApplySgr.
constexpr std::array<std::uint16_t, 100> kShortSgrMasks = [] {
  std::array<std::uint16_t, 100> table{};
  for (std::size_t p = 0; p < table.size(); ++p) {
    const SgrMask mask = p < kSgrMasks.size() ? kSgrMasks[p] : SgrMask{};
    table[p] = static_cast<std::uint16_t>(mask.keep | mask.set << 8);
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

// The final bytes of the sequences the driver acts on.
enum CsiFinal : std::uint8_t {
  kCursorUp = 'A',
  kCursorDown = 'B',
  kCursorForward = 'C',
  kCursorBackward = 'D',
  kCursorPosition = 'H',
  kEraseDisplay = 'J',
  kEraseLine = 'K',
  kHorizontalVerticalPosition = 'f',
  kSetMode = 'h',
  kResetMode = 'l',
  kSelectGraphicRendition = 'm',
  kDeviceStatusReport = 'n',
  kSaveCursor = 's',
  kRestoreCursor = 'u',
};

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

std::uint64_t LoadWord(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of each byte of the word below 0x20; a borrow may mark bytes
// after the first such byte too, never one before it.
std::uint64_t BelowSpace(std::uint64_t word) { return (word - kEveryByte * 0x20) & ~word & (kEveryByte * 0x80); }

// The place in the word, from its first byte in memory, of the first byte
// whose high bit is set in `marks` (not 0).
int FirstMarked(std::uint64_t marks) { return (kLittleEndian ? std::countr_zero(marks) : std::countl_zero(marks)) / 8; }

// How many of the bytes from p on, at most `most`, are glyphs. Eight bytes
// are tested at once for one below 0x20, and the first such byte in them
// found without a loop: the runs of art, mostly a glyph or two between
// sequences, take no branch on their length, and most words of plain text
// have no such byte at all.
int GlyphCount(const std::uint8_t* p, const std::uint8_t* end, int most) {
  int n = 0;
  while (n < most && end - p - n >= 8) {
    const std::uint64_t below_space = BelowSpace(LoadWord(p + n));
    if (below_space == 0) {
      n += 8;
      continue;
    }
    n += FirstMarked(below_space);
    if (n >= most || kEndsPrintRun[p[n]]) return std::min(n, most);
    ++n;  // a control the driver shows as a glyph
  }
  while (n < most && p + n < end && !kEndsPrintRun[p[n]]) ++n;
  return std::min(n, most);
}

// Four glyphs in one attribute as the four cells they make, in the order
// of a little-endian word.
std::uint64_t FourCells(std::uint32_t four, std::uint64_t attributes) {
  std::uint64_t cells = four;
  cells = (cells | (cells << 16)) & 0x0000FFFF0000FFFF;
  cells = (cells | (cells << 8)) & 0x00FF00FF00FF00FF;
  return cells | attributes;
}

// n glyphs into cells, all in one attribute: four cells a store, the last
// four (or two) overlapping the ones before them where n is not a multiple,
// so that a run of art, mostly a glyph or two long, takes no loop.
static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1);
void StoreGlyphs(Cell* out, const std::uint8_t* in, int n, std::uint8_t attr) {
  if constexpr (kLittleEndian) {
    const std::uint64_t attributes = 0x0100010001000100 * std::uint64_t{attr};
    const auto store_four = [&](int at) {
      std::uint32_t four;
      std::memcpy(&four, in + at, sizeof four);
      const std::uint64_t cells = FourCells(four, attributes);
      std::memcpy(static_cast<void*>(out + at), &cells, sizeof cells);
    };
    const auto store_two = [&](int at) {
      const std::uint32_t cells =
          in[at] | std::uint32_t{attr} << 8 | std::uint32_t{in[at + 1]} << 16 | std::uint32_t{attr} << 24;
      std::memcpy(static_cast<void*>(out + at), &cells, sizeof cells);
    };
    if (n >= 4) {
      for (int at = 0; at < n - 4; at += 4) store_four(at);
      store_four(n - 4);
    } else if (n >= 2) {
      store_two(0);
      store_two(n - 2);
    } else if (n == 1) {
      *out = Cell{*in, attr};
    }
    return;
  }
  for (; n > 0; --n) *out++ = Cell{*in++, attr};
}

#if defined(__SSE2__)
// Eight glyphs from `in` in one attribute as the eight cells they make.
__m128i EightCells(const std::uint8_t* in, std::uint8_t attr) {
  const __m128i glyphs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
  return _mm_unpacklo_epi8(glyphs, _mm_set1_epi8(static_cast<char>(attr)));
}

// Bytes of all ones, then of none: sixteen bytes loaded from 16 - 2n on keep
// the first n cells of eight.
constexpr std::array<std::uint8_t, 32> kFirstCells = [] {
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < 16; ++i) bytes[i] = 0xFF;
  return bytes;
}();

// StoreGlyphs where eight cells may be read and written at `out` and eight
// bytes read at `in`, whatever n: a run shorter than eight, the runs of art,
// is merged into the eight cells there with no branch on its length; a
// longer one takes eight cells a store, the last eight overlapping the ones
// before them.
void StoreGlyphsRoomy(Cell* out, const std::uint8_t* in, int n, std::uint8_t attr) {
  auto* const cells = reinterpret_cast<__m128i*>(out);
  if (n < 8) {
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstCells.data() + 16 - 2 * n));
    const __m128i old = _mm_loadu_si128(cells);
    _mm_storeu_si128(cells, _mm_or_si128(_mm_and_si128(keep, EightCells(in, attr)), _mm_andnot_si128(keep, old)));
    return;
  }
  for (int at = 0; at < n - 8; at += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), EightCells(in + at, attr));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8), EightCells(in + n - 8, attr));
}
#else
void StoreGlyphsRoomy(Cell* out, const std::uint8_t* in, int n, std::uint8_t attr) { StoreGlyphs(out, in, n, attr); }
#endif

// n cells made the same, four a store.
void FillCells(Cell* out, int n, Cell cell) {
  std::uint16_t two;
  std::memcpy(&two, &cell, sizeof two);
  const std::uint64_t four = 0x0001000100010001 * std::uint64_t{two};
  for (; n >= 4; n -= 4, out += 4) std::memcpy(static_cast<void*>(out), &four, sizeof four);
  std::fill_n(out, n, cell);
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

int AnsiDriver::PlaceOf(int row) const {
  const int place = row + top_;
  return place < kRows ? place : place - kRows;
}

Cell* AnsiDriver::RowCells(Screen& screen, int row) const {
  return &screen.cells[static_cast<std::size_t>(PlaceOf(row) * kColumns)];
}

void AnsiDriver::ScrollUp(Screen& screen) {
  // The top row's cells become the new bottom row where they lie, so text
  // that scrolls line after line moves no other row; the rows go to their
  // places once, when the write has been read (PutRowsInPlace).
  const int top = PlaceOf(0);
  FillCells(RowCells(screen, 0), kColumns, Cell{' ', attr_});
  screen.drawn.SetRow(top);
  top_ = top + 1 == kRows ? 0 : top + 1;
  ++screen.scrolls;
}

void AnsiDriver::PutRowsInPlace(Screen& screen) {
  if (top_ == 0) return;
  const std::array<Cell, kCells> rows = screen.cells;
  const auto first = rows.begin() + static_cast<std::ptrdiff_t>(top_ * kColumns);
  std::copy(rows.begin(), first, std::copy(first, rows.end(), screen.cells.begin()));
  screen.drawn.RotateRows(top_);
  top_ = 0;
}

void AnsiDriver::LineFeed(Screen& screen) {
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
    case '\a':
      PutRowsInPlace(screen);
      sink.Bell();
      break;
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

inline std::uint8_t AnsiDriver::ApplyShortSgr(std::uint8_t attr, int p) {
  if (static_cast<unsigned>(p - kSgrReverse) <= kSgrConcealed - kSgrReverse) return ApplySgr(attr, p);
  const std::uint16_t mask = kShortSgrMasks[static_cast<std::size_t>(p)];
  return static_cast<std::uint8_t>((attr & mask) | mask >> 8);
}

// The sequences of art, a colour change every few bytes and a cursor
// position now and then, have parameters of one or two digits and no marker:
// read with no parameter array, one test of the end for them all, whether
// each has one digit or two found without a branch, the colour change
// applied as the parameters go by. Anything else (nullptr) is left to the
// general reading.
inline const std::uint8_t* AnsiDriver::ShortSequence(const std::uint8_t* p, const std::uint8_t* end, Pen& pen) {
  constexpr int kMostParams = 8;
  // ESC [, then two digits and a separator for each parameter, and the byte
  // after the last one seen: a sequence so near the end of the write goes
  // the general way.
  constexpr std::ptrdiff_t kRoom = 2 + 3 * kMostParams + 1;
  if (end - p < kRoom) return nullptr;
  const std::uint8_t* q = p + 2;
  std::uint8_t attr = pen.attr;
  int position[2] = {0, 0};
  for (int count = 0; count < kMostParams; ++count) {
    const unsigned tens = q[0] - unsigned{'0'};
    const unsigned units = q[1] - unsigned{'0'};
    const bool two = units < 10;
    if (tens >= 10 || (two & (q[2] - unsigned{'0'} < 10))) return nullptr;
    const int value = static_cast<int>(tens + two * (tens * 9 + units));
    q += 1 + int{two};
    attr = ApplyShortSgr(attr, value);
    position[count & 1] = value;
    const std::uint8_t b = *q++;
    if (b == ';') continue;
    if (b == kSelectGraphicRendition) {
      pen.attr = attr;
      return q;
    }
    if ((b == kCursorPosition || b == kHorizontalVerticalPosition) && count < 2) {
      if (count == 0) position[1] = 0;
      pen.col = std::min(std::max(position[1], 1), kColumns) - 1;
      pen.row = std::min(std::max(position[0], 1), kRows) - 1;
      return q;
    }
    return nullptr;
  }
  return nullptr;
}

inline int AnsiDriver::NextRow(Screen& screen, const Pen& pen) {
  if (pen.row + 1 < kRows) return pen.row + 1;
  attr_ = pen.attr;
  ScrollUp(screen);
  return kRows - 1;
}

const std::uint8_t* AnsiDriver::Ground(Screen& screen, const std::uint8_t* p, const std::uint8_t* end) {
  // Glyphs, line ends and the short sequences of art, the bytes where the
  // time of plain text and art goes, with the cursor and the attribute kept
  // in locals throughout; the first byte of anything else is left to Feed.
  Pen pen{screen.column, screen.row, attr_};
  const Cell* const cells_end = screen.cells.data() + kCells;
  // Where the cursor's row lies, found again only when the row changes.
  int place = PlaceOf(pen.row);
  while (p < end) {
    const std::uint8_t b = *p;
    if (!kEndsPrintRun[b]) {
      // As many glyphs of the row as there are at once.
      const int n = GlyphCount(p, end, kColumns - pen.col);
      Cell* const out = &screen.cells[static_cast<std::size_t>(place * kColumns + pen.col)];
      if (cells_end - out >= 8 && end - p >= 8) {
        StoreGlyphsRoomy(out, p, n, pen.attr);
      } else {
        StoreGlyphs(out, p, n, pen.attr);
      }
      screen.drawn.SetRun(place, pen.col, pen.col + n);
      pen.col += n;
      p += n;
      if (pen.col == kColumns) {
        // The driver wraps as soon as the last column is written, not when
        // the next character arrives.
        if (wrap_) {
          pen.row = NextRow(screen, pen);
          place = PlaceOf(pen.row);
          pen.col = 0;
        } else {
          pen.col = kColumns - 1;
        }
      }
    } else if (b == '\r') {
      pen.col = 0;
      ++p;
    } else if (b == '\n') {
      pen.row = NextRow(screen, pen);
      place = PlaceOf(pen.row);
      ++p;
    } else if (const std::uint8_t* after =
                   b == kEsc && end - p > 1 && p[1] == '[' ? ShortSequence(p, end, pen) : nullptr) {
      p = after;
      place = PlaceOf(pen.row);
    } else {
      break;
    }
  }
  screen.column = pen.col;
  screen.row = pen.row;
  attr_ = pen.attr;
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
    } else if (b == kSelectGraphicRendition && marker == 0) {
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
      p = Ground(screen, p, end);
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
  PutRowsInPlace(screen);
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
    if ((final_byte == kSetMode || final_byte == kResetMode) && Param(0, 0) == kLineWrapMode) {
      wrap_ = final_byte == kSetMode;
    }
    return;
  }
  if (private_marker_ != 0) return;
  switch (final_byte) {
    case kCursorPosition:
    case kHorizontalVerticalPosition: MoveTo(screen, Param(1, 1) - 1, Param(0, 1) - 1); break;
    case kCursorUp: MoveTo(screen, screen.column, screen.row - Param(0, 1)); break;
    case kCursorDown: MoveTo(screen, screen.column, screen.row + Param(0, 1)); break;
    case kCursorForward: MoveTo(screen, screen.column + Param(0, 1), screen.row); break;
    case kCursorBackward: MoveTo(screen, screen.column - Param(0, 1), screen.row); break;
    case kEraseDisplay:
      // Every row is blank alike: wherever each lies now, that is its place.
      top_ = 0;
      ClearAll(screen);
      ++screen.clears;
      break;
    case kEraseLine:
      FillCells(RowCells(screen, screen.row) + screen.column, kColumns - screen.column, Cell{' ', attr_});
      screen.drawn.SetRun(PlaceOf(screen.row), screen.column, kColumns);
      break;
    case kSaveCursor:
      saved_column_ = screen.column;
      saved_row_ = screen.row;
      break;
    case kRestoreCursor:
      screen.column = saved_column_;
      screen.row = saved_row_;
      break;
    case kSelectGraphicRendition: SelectGraphicRendition(); break;
    case kDeviceStatusReport:
      if (Param(0, 0) == kReportCursorPosition) {
        char report[32];
        std::snprintf(report, sizeof report, "\x1b[%02d;%02dR\r", screen.row + 1, screen.column + 1);
        PutRowsInPlace(screen);
        sink.Reply(report);
      }
      break;
    default:
      // Key reassignment (ESC[...p) and everything else: consumed, no effect.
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
