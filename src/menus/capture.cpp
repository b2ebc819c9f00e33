#include "menus/capture.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/screen_helpers.hpp"
#include "emu/colour.hpp"
#include "emu/screen.hpp"

namespace talovex {
namespace {

// A blinking cell is written with its colours alone. A blink parameter in
// front would be cancelled by the "0" of the normal-intensity colours and,
// with the bright ones, would go on blinking the cells after it; the BBS's
// callers see the colours right either way, and every page keeps the same
// size whatever the blink bits hold.
constexpr std::uint8_t kColourBits = 0x7F;

// The colour sequence of every attribute: the intensity ("0" also resets
// everything), the foreground, and the background that ends it.
constexpr std::array<Sequence, kColourBits + 1> kColourSequences = [] {
  std::array<Sequence, kColourBits + 1> table{};
  for (std::size_t attr = 0; attr < table.size(); ++attr) {
    const auto colours = static_cast<std::uint8_t>(attr);
    Sequence& code = table[attr];
    code += kSequenceStart;
    code += IntensityParameter(ForegroundOf(colours));
    code += ";";
    code += ForegroundParameter(ForegroundOf(colours));
    code += ";";
    code += BackgroundParameter(BackgroundOf(colours));
    code += "m";
  }
  return table;
}();

constexpr std::string_view kClearSequence = "\x1b[2J";
// Clears from the cursor to the end of its row.
constexpr std::string_view kEraseToRowEnd = "\x1b[K";
// The row the reading's status line stands on, below the captured rows.
constexpr int kStatusRow = kRows;
static_assert(kStatusRow > kCapturedRows, "the status line is not captured");
// The status line while a page is read; the erase in front is counted in its
// centring, as the screen has always had it.
constexpr std::string_view kSavingLine = "\x1b[KSaving Screen, Please Wait";
// No attribute byte equals it, so every row opens with its colours.
constexpr std::uint16_t kNoAttribute = 0x100;
constexpr std::string_view kRowEnd = ";1H";
constexpr std::string_view kLineEnd = "\r\n";
static_assert(kCapturedRows < 100 && kPageEndRow < 100, "a row's number is written in at most two digits");

constexpr std::size_t RowStartSize(int row) { return kSequenceStart.size() + (row >= 10 ? 2 : 1) + kRowEnd.size(); }

constexpr std::size_t kLongestColour = [] {
  std::size_t longest = 0;
  for (const Sequence& code : kColourSequences) longest = std::max<std::size_t>(longest, code.size);
  return longest;
}();

// The longest page: its opening, every captured row with a colour change
// at every cell, and its end.
constexpr std::size_t LargestPage() {
  std::size_t size = kResetSequence.size() + kClearSequence.size();
  for (int row = 1; row <= kCapturedRows; ++row)
    size += RowStartSize(row) + kLineEnd.size() + kColumns * (kLongestColour + 1);
  return size + RowStartSize(kPageEndRow) + kResetSequence.size();
}

}  // namespace

// The room the page's bytes are put together in, checked once here rather
// than at every byte.
static_assert(LargestPage() == kLargestCapturedPage, "kLargestCapturedPage is the longest page the capture writes");

namespace {

// One page's bytes, put together in place without a check of the room left
// at every byte: no page is longer than kLargestCapturedPage, and the last
// sequence copied may bring its slack (Sequence::bytes) past the end.
class PageText {
 public:
  void Append(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
  }
  void Put(std::uint8_t ch) { *end_++ = static_cast<char>(ch); }
  // A sequence is copied whole, slack and all, and the end moved past its bytes.
  void Append(const Sequence& sequence) {
    std::memcpy(end_, sequence.bytes, sizeof sequence.bytes);
    end_ += sequence.size;
  }
  // The cursor to column 1 of a row.
  void AppendRowStart(int row) {
    Append(kSequenceStart);
    if (row >= 10) Put(static_cast<std::uint8_t>('0' + row / 10));
    Put(static_cast<std::uint8_t>('0' + row % 10));
    Append(kRowEnd);
  }
  // Its line end moves the caller's screen on a row: kCallerRowShift.
  void AppendRowHeader(int row) {
    AppendRowStart(row);
    Append(kLineEnd);
  }
  // A row's cells, each behind its colours where they change. The end is
  // kept in a local meanwhile: a byte stored through it might, for all the
  // compiler knows, change a member.
  void AppendCells(Console::CellRow cells) {
    char* end = end_;
    std::uint16_t previous = kNoAttribute;
    for (const Cell cell : cells) {
      if (cell.attr != previous) {
        const Sequence& colour = kColourSequences[cell.attr & kColourBits];
        std::memcpy(end, colour.bytes, sizeof colour.bytes);
        end += colour.size;
        previous = cell.attr;
      }
      *end++ = static_cast<char>(cell.ch);
    }
    end_ = end;
  }
  std::string_view view() const { return {bytes_, static_cast<std::size_t>(end_ - bytes_)}; }

 private:
  char bytes_[kLargestCapturedPage + sizeof(Sequence::bytes)];
  char* end_ = bytes_;
};

}  // namespace

void CaptureScreen(Console& console, DisplayFile& file) {
  // The page's own text may have left a sequence open, an unclosed quote up
  // to 255 bytes long: it would take the status line and the cursor moves of
  // the reading as its own, and the cells would be read from wrong places.
  console.EndOpenSequence();
  WriteCentered(console, {kLightGreen, kBlack}, kStatusRow, kSavingLine);
  PageText page;
  page.Append(kResetSequence);
  page.Append(kClearSequence);
  console.SetCursorShape(true);
  int row = 0;
  console.ReadCellsInTurn(kCapturedRows, [&](Console::CellRow cells) {
    page.AppendRowHeader(++row);
    page.AppendCells(cells);
  });
  page.AppendRowStart(kPageEndRow);
  page.Append(kResetSequence);
  file.Write(page.view());
  console.HideCursor();
  console.MoveCursor(1, kStatusRow);
  console.Write(kEraseToRowEnd);
}

}  // namespace talovex
