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
  for (const std::uint8_t b : {kEscapeByte, std::uint8_t{'\r'}, std::uint8_t{'\n'}, std::uint8_t{'\b'},
                               std::uint8_t{'\a'}, std::uint8_t{'\t'}})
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

// How many of the bytes from p on, a glyph, are glyphs, at most `most`.
// Eight bytes are tested at once for one below 0x20, and the first such
// byte in them found without a loop: the runs of art, mostly a glyph or two
// between sequences, take no branch on their length, and most words of
// plain text have no such byte at all.
int GlyphCount(const std::uint8_t* p, const std::uint8_t* end, int most) {
  // One glyph between two sequences, as colour by cell writes them, is
  // told at once.
  if (end - p >= 2 && p[1] == kEscapeByte) return 1;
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

// One glyph into its cell, the cell made in a register: a cell put together
// in memory a byte at a time would be read back whole.
void StoreGlyph(Cell* out, std::uint8_t glyph, std::uint8_t attr) {
  if constexpr (kLittleEndian) {
    const auto cell = static_cast<std::uint16_t>(glyph | attr << 8);
    std::memcpy(static_cast<void*>(out), &cell, sizeof cell);
  } else {
    *out = Cell{glyph, attr};
  }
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

// SGR parameters in turn: the one rule of every colour sequence.
std::uint8_t ApplySgr(std::uint8_t attr, int p) {
  if (p == kSgrReverse) return static_cast<std::uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  if (p == kSgrConcealed) return static_cast<std::uint8_t>((attr & 0xF0) | ((attr >> 4) & 0x07));
  if (p >= static_cast<int>(kSgrMasks.size())) return attr;
  const SgrMask mask = kSgrMasks[static_cast<std::size_t>(p)];
  return static_cast<std::uint8_t>((attr & mask.keep) | mask.set);
}

// Where a cursor move ends: on the screen, whatever it asked for.
int OnScreenColumn(int col) { return std::clamp(col, 0, kColumns - 1); }
int OnScreenRow(int row) { return std::clamp(row, 0, kRows - 1); }

// A sequence that lies whole in the write, read from its ESC by the
// grammar's own rules with its parameters in locals: the end of the
// sequence, or nullptr where it needs the scanner (a quote, an ESC or a byte
// that ends it, the end of the write).
const std::uint8_t* WholeSequence(const std::uint8_t* p, const std::uint8_t* end, SequenceParameters& params) {
  if (end - p < 3 || p[1] != kSequenceOpener) return nullptr;
  for (const std::uint8_t* q = p + 2; q < end; ++q) {
    const std::uint8_t b = *q;
    switch (SequenceByteOf(b)) {
      case SequenceByte::kDigit: params.Digit(b); break;
      case SequenceByte::kSeparator: params.Separator(); break;
      case SequenceByte::kMarker: params.Marker(b); break;
      case SequenceByte::kIntermediate: params.Intermediate(); break;
      case SequenceByte::kFinal: params.Finish(); return q + 1;
      default: return nullptr;
    }
  }
  return nullptr;
}

// The bytes of a sequence from its ESC to its final byte, up to 16 of them,
// as two words with the bytes after it zero, and its length; 0 where the
// sequence is longer, or its final byte is not among them.
struct SequenceKey {
  std::uint64_t words[2];
  int length;
};

// The high bit of each byte of the word that is a final byte (0x40-0x7E).
std::uint64_t FinalBytes(std::uint64_t word) {
  const std::uint64_t high = kEveryByte * 0x80;
  const std::uint64_t from_40 = ((word | high) - kEveryByte * 0x40) & ~word & high;
  const std::uint64_t from_7f = ((word | high) - kEveryByte * 0x7F) & high;
  return from_40 & ~from_7f;
}

[[gnu::always_inline]] inline SequenceKey KeyOf(const std::uint8_t* p) {
  SequenceKey key{{LoadWord(p), LoadWord(p + 8)}, 0};
  // ESC and the opener are no final byte, though the opener lies among them.
  const std::uint64_t first = FinalBytes(key.words[0]) & ~WordBits(0, 16);
  const std::uint64_t second = FinalBytes(key.words[1]);
  if (first != 0) {
    key.length = FirstMarked(first) + 1;
    key.words[0] &= WordBits(0, 8 * key.length);
    key.words[1] = 0;
  } else if (second != 0) {
    key.length = 8 + FirstMarked(second) + 1;
    key.words[1] &= WordBits(0, 8 * (key.length - 8));
  }
  return key;
}

std::size_t SlotOf(const SequenceKey& key, int bits) {
  const std::uint64_t mixed = key.words[0] * 0x9E3779B97F4A7C15 ^ key.words[1] * 0xC2B2AE3D27D4EB4F;
  return static_cast<std::size_t>(mixed >> (64 - bits));
}

// The colour sequence's parameters in turn.
std::uint8_t SelectGraphicRendition(std::uint8_t attr, const SequenceParameters& params) {
  for (int i = 0; i < params.count(); ++i) attr = ApplySgr(attr, params.values[i]);
  return attr;
}

}  // namespace

[[gnu::always_inline]] inline AnsiDriver::SgrMemo::Effect AnsiDriver::SgrMemo::Find(const std::uint8_t* p,
                                                                                    const std::uint8_t* end) const {
  if (!kLittleEndian || end - p < 16) return {};
  const SequenceKey key = KeyOf(p);
  const Entry* const pair = &entries_[SlotOf(key, kSetBits) * 2];
  for (const Entry* entry = pair; entry != pair + 2; ++entry) {
    if (entry->key[0] == key.words[0] && entry->key[1] == key.words[1] && key.length != 0)
      return {p + key.length, entry->keep, entry->set};
  }
  return {};
}

void AnsiDriver::SgrMemo::Remember(const std::uint8_t* p, const std::uint8_t* end, const SequenceParameters& params) {
  if (!kLittleEndian || end - p < 16) return;
  // Bits the sequence sets, and those it keeps: what it makes of no bits and
  // of all of them. Reverse and concealed move bits, so a sequence with
  // either is no such mask unless a reset goes before it.
  const int* const values = params.values;
  const int count = params.count();
  const bool resets = std::find(values, values + count, kSgrReset) != values + count;
  const bool moves =
      std::any_of(values, values + count, [](int value) { return value == kSgrReverse || value == kSgrConcealed; });
  if (moves && !resets) return;
  const SequenceKey key = KeyOf(p);
  if (key.length == 0) return;
  // Two sequences a slot: the one met last first, the one before it second.
  Entry* const pair = &entries_[SlotOf(key, kSetBits) * 2];
  const std::uint8_t set = SelectGraphicRendition(0x00, params);
  pair[1] = pair[0];
  pair[0] = {{key.words[0], key.words[1]}, static_cast<std::uint8_t>(SelectGraphicRendition(0xFF, params) & ~set), set};
}

void AnsiDriver::MoveTo(Screen& screen, int col, int row) {
  screen.column = OnScreenColumn(col);
  screen.row = OnScreenRow(row);
}

void AnsiDriver::ClearAll(Screen& screen) const {
  FillCells(screen.cells.data(), kCells, Cell{' ', attr_});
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

void AnsiDriver::ScrollUp(Screen& screen, std::uint8_t attr) {
  // The top row's cells become the new bottom row where they lie, so text
  // that scrolls line after line moves no other row; the rows go to their
  // places once, when the write has been read (PutRowsInPlace).
  const int top = PlaceOf(0);
  FillCells(RowCells(screen, 0), kColumns, Cell{' ', attr});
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

// The row below the pen's, the screen scrolled up if there is none.
inline int AnsiDriver::NextRow(Screen& screen, Pen pen) {
  if (pen.row + 1 < kRows) return pen.row + 1;
  ScrollUp(screen, static_cast<std::uint8_t>(pen.attr));
  return kRows - 1;
}

[[gnu::always_inline]] inline AnsiDriver::Pen AnsiDriver::Control(Screen& screen, Pen pen, std::uint8_t byte,
                                                                  DriverSink& sink) {
  switch (byte) {
    case '\r': pen.col = 0; break;
    case '\n': pen.row = NextRow(screen, pen); break;
    case '\b': pen.col = std::max(0, pen.col - 1); break;
    case '\a':
      PutRowsInPlace(screen);
      sink.Bell();
      break;
    case '\t': pen.col = std::min(kColumns - 1, (pen.col / 8 + 1) * 8); break;
    default: break;
  }
  return pen;
}

const std::uint8_t* AnsiDriver::Ground(Screen& screen, const std::uint8_t* p, const std::uint8_t* end,
                                       DriverSink& sink) {
  // Everything but a sequence cut by the end of the write (or one with a
  // quote, or broken off), with the cursor and the attribute kept in locals
  // throughout; such a sequence is left to the scanner from its ESC on.
  Pen pen{screen.column, screen.row, attr_};
  const Cell* const cells_end = screen.cells.data() + kCells;
  // Where the cursor's row lies, found again only when the row may change.
  int place = PlaceOf(pen.row);
  while (p < end) {
    const std::uint8_t b = *p;
    if (!kEndsPrintRun[b]) {
      // As many glyphs of the row as there are at once.
      const int n = GlyphCount(p, end, kColumns - pen.col);
      Cell* const out = &screen.cells[static_cast<std::size_t>(place * kColumns + pen.col)];
      if (n == 1) {
        // A glyph between two sequences, as art and colour by cell write
        // most: no load of the cells around it, which the store before may
        // have written just now.
        StoreGlyph(out, *p, static_cast<std::uint8_t>(pen.attr));
      } else if (cells_end - out >= 8 && end - p >= 8) {
        StoreGlyphsRoomy(out, p, n, static_cast<std::uint8_t>(pen.attr));
      } else {
        StoreGlyphs(out, p, n, static_cast<std::uint8_t>(pen.attr));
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
      continue;
    }
    if (b != kEscapeByte) {
      pen = Control(screen, pen, b, sink);
      ++p;
    } else if (const SgrMemo::Effect effect = memo_.Find(p, end); effect.after != nullptr) {
      pen.attr = (pen.attr & effect.keep) | effect.set;
      p = effect.after;
      continue;
    } else if (SequenceParameters params; const std::uint8_t* after = WholeSequence(p, end, params)) {
      if (after[-1] == kSelectGraphicRendition && params.marker == 0) memo_.Remember(p, end, params);
      pen = Dispatch(screen, pen, after[-1], params, sink);
      p = after;
    } else {
      scanner_.Escape();
      ++p;
      break;
    }
    place = PlaceOf(pen.row);
  }
  screen.column = pen.col;
  screen.row = pen.row;
  attr_ = static_cast<std::uint8_t>(pen.attr);
  return p;
}

// The bytes of a sequence the write cut off, or one with a quote or broken
// off, one at a time as the scanner reads them, up to its end.
const std::uint8_t* AnsiDriver::ByteAtATime(Screen& screen, const std::uint8_t* p, const std::uint8_t* end,
                                            DriverSink& sink) {
  while (p < end && !scanner_.in_text()) {
    const std::uint8_t b = *p++;
    switch (scanner_.Read(b)) {
      case SequenceScanner::Step::kText:
        // Ordinary output, the ground's to read.
        --p;
        params_ = {};
        break;
      case SequenceScanner::Step::kEscape: break;
      case SequenceScanner::Step::kOpen: params_ = {}; break;
      case SequenceScanner::Step::kDigit: params_.Digit(b); break;
      case SequenceScanner::Step::kSeparator: params_.Separator(); break;
      case SequenceScanner::Step::kMarker: params_.Marker(b); break;
      case SequenceScanner::Step::kIntermediate: params_.Intermediate(); break;
      case SequenceScanner::Step::kQuote: params_.Quote(); break;
      case SequenceScanner::Step::kFinal: {
        params_.Finish();
        const SequenceParameters params = params_;
        params_ = {};
        const Pen pen = Dispatch(screen, {screen.column, screen.row, attr_}, b, params, sink);
        screen.column = pen.col;
        screen.row = pen.row;
        attr_ = static_cast<std::uint8_t>(pen.attr);
        break;
      }
      case SequenceScanner::Step::kDropped: params_ = {}; break;
    }
  }
  return p;
}

void AnsiDriver::Feed(Screen& screen, std::span<const std::uint8_t> bytes, DriverSink& sink) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  while (p < end) p = scanner_.in_text() ? Ground(screen, p, end, sink) : ByteAtATime(screen, p, end, sink);
  PutRowsInPlace(screen);
}

AnsiDriver::Pen AnsiDriver::Dispatch(Screen& screen, Pen pen, std::uint8_t final_byte, const SequenceParameters& params,
                                     DriverSink& sink) {
  if (params.marker == kModeMarker || params.marker == kPrivateModeMarker) {
    // Set and reset mode: only line wrap (7) is kept; the video mode numbers
    // would change the adapter's mode, which this screen never does.
    if ((final_byte == kSetMode || final_byte == kResetMode) && params.Value(0, 0) == kLineWrapMode) {
      wrap_ = final_byte == kSetMode;
    }
    return pen;
  }
  if (params.marker != 0) return pen;
  const auto move_to = [&pen](int col, int row) {
    pen.col = OnScreenColumn(col);
    pen.row = OnScreenRow(row);
  };
  switch (final_byte) {
    case kSelectGraphicRendition: pen.attr = SelectGraphicRendition(static_cast<std::uint8_t>(pen.attr), params); break;
    case kCursorPosition:
    case kHorizontalVerticalPosition: move_to(params.Value(1, 1) - 1, params.Value(0, 1) - 1); break;
    case kCursorUp: move_to(pen.col, pen.row - params.Value(0, 1)); break;
    case kCursorDown: move_to(pen.col, pen.row + params.Value(0, 1)); break;
    case kCursorForward: move_to(pen.col + params.Value(0, 1), pen.row); break;
    case kCursorBackward: move_to(pen.col - params.Value(0, 1), pen.row); break;
    case kEraseDisplay:
      // Every row is blank alike: wherever each lies now, that is its place.
      top_ = 0;
      attr_ = static_cast<std::uint8_t>(pen.attr);
      ClearAll(screen);
      pen.col = 0;
      pen.row = 0;
      ++screen.clears;
      break;
    case kEraseLine:
      FillCells(RowCells(screen, pen.row) + pen.col, kColumns - pen.col,
                Cell{' ', static_cast<std::uint8_t>(pen.attr)});
      screen.drawn.SetRun(PlaceOf(pen.row), pen.col, kColumns);
      break;
    case kSaveCursor:
      saved_column_ = pen.col;
      saved_row_ = pen.row;
      break;
    case kRestoreCursor:
      pen.col = saved_column_;
      pen.row = saved_row_;
      break;
    case kDeviceStatusReport:
      if (params.Value(0, 0) == kReportCursorPosition) {
        char report[32];
        std::snprintf(report, sizeof report, "\x1b[%02d;%02dR\r", pen.row + 1, pen.col + 1);
        PutRowsInPlace(screen);
        sink.Reply(report);
      }
      break;
    default:
      // Key reassignment (ESC[...p) and everything else: consumed, no effect.
      break;
  }
  return pen;
}

void AnsiDriver::SelectRendition(std::span<const int> parameters) {
  for (const int parameter : parameters) attr_ = ApplySgr(attr_, parameter);
}

}  // namespace talovex
