#include "emu/screen_file.hpp"

#include <algorithm>
#include <stdexcept>

#include "emu/dos_chars.hpp"

namespace talovex {
namespace {

constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::uint8_t kCharacterData = 1;
constexpr std::uint8_t kAnsiFile = 1;

// The record's fields: offset and size.
struct Field {
  std::size_t at;
  std::size_t size;
};
// (The data and file types, at 94 and 95, are written and never read.)
constexpr Field kTitle{7, 35}, kAuthor{42, 20}, kGroup{62, 20}, kDate{82, 8}, kFileSize{90, 4}, kWidth{96, 2},
    kHeight{98, 2}, kCommentCount{104, 1}, kFlags{105, 1}, kFontName{106, 22};

std::string Padded(std::string_view text, std::size_t size, char pad) {
  std::string out(text.substr(0, size));
  out.resize(size, pad);
  return out;
}

std::string LittleEndian(std::uint32_t value, std::size_t bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

std::uint32_t NumberAt(std::string_view record, Field field) {
  std::uint32_t value = 0;
  for (std::size_t i = field.size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(record[field.at + i]);
  return value;
}

// A text field without the blanks or NULs that pad it.
std::string TextAt(std::string_view record, Field field) {
  std::string_view text = record.substr(field.at, field.size);
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

}  // namespace

std::string EncodeSauce(const Sauce& sauce, std::size_t text_size) {
  const std::size_t comment_lines = std::min<std::size_t>(sauce.comments.size() / kSauceCommentLine, 255);
  std::string out;
  if (comment_lines > 0) {
    out += kSauceCommentId;
    out += sauce.comments.substr(0, comment_lines * kSauceCommentLine);
  }
  out += kSauceId;
  out += Padded(sauce.title, kTitle.size, ' ');
  out += Padded(sauce.author, kAuthor.size, ' ');
  out += Padded(sauce.group, kGroup.size, ' ');
  out += Padded(sauce.date, kDate.size, ' ');
  out += LittleEndian(static_cast<std::uint32_t>(text_size), kFileSize.size);
  out.push_back(static_cast<char>(kCharacterData));
  out.push_back(static_cast<char>(kAnsiFile));
  out += LittleEndian(kColumns, kWidth.size);
  out += LittleEndian(static_cast<std::uint32_t>(sauce.rows), kHeight.size);
  out += LittleEndian(0, 4);  // TInfo3, TInfo4
  out.push_back(static_cast<char>(comment_lines));
  out.push_back(static_cast<char>(sauce.flags));
  out += Padded(sauce.font, kFontName.size, '\0');
  return out;
}

std::optional<SauceTail> DecodeSauce(std::string_view tail, std::size_t file_size) {
  if (tail.size() < kSauceSize || tail.size() > file_size) return std::nullopt;
  const std::string_view record = tail.substr(tail.size() - kSauceSize);
  if (!record.starts_with(kSauceId)) return std::nullopt;
  SauceTail found;
  found.sauce.title = TextAt(record, kTitle);
  found.sauce.author = TextAt(record, kAuthor);
  found.sauce.group = TextAt(record, kGroup);
  found.sauce.date = TextAt(record, kDate);
  found.sauce.rows = static_cast<int>(NumberAt(record, kHeight));
  found.sauce.flags = static_cast<std::uint8_t>(NumberAt(record, kFlags));
  found.sauce.font = TextAt(record, kFontName);
  found.text_size = NumberAt(record, kFileSize);
  found.start = file_size - kSauceSize;
  const std::size_t comments = NumberAt(record, kCommentCount) * kSauceCommentLine;
  const std::size_t block = kSauceCommentId.size() + comments;
  // A comment block the record counts but the file does not hold is no block.
  if (comments > 0 && tail.size() >= kSauceSize + block) {
    const std::string_view lines = tail.substr(tail.size() - kSauceSize - block, block);
    if (lines.starts_with(kSauceCommentId)) {
      found.sauce.comments = std::string(lines.substr(kSauceCommentId.size()));
      found.start -= block;
    }
  }
  return found;
}

std::string SgrChange(std::uint8_t from, std::uint8_t to, bool known) {
  const std::uint8_t fg = ForegroundOf(to);
  const std::uint8_t bg = BackgroundOf(to);
  const auto bright = [](std::uint8_t attr) { return (attr & kBrightBit) != 0; };
  const auto blink = [](std::uint8_t attr) { return (attr & kBlinkBit) != 0; };
  const auto hue = [](std::uint8_t colour) { return colour & ~kBrightBit; };
  // Only a reset clears the bold or the blink.
  const bool reset = !known || (bright(from) && !bright(to)) || (blink(from) && !blink(to));
  const std::uint8_t now = reset ? kDefaultAttribute : from;
  std::string params;
  const auto add = [&params](std::string_view param) {
    params += param;
    params += ';';
  };
  if (reset) add(std::to_string(kSgrReset));
  if (bright(fg) && !bright(now)) add(std::to_string(kSgrBold));
  if (blink(to) && !blink(now)) add(std::to_string(kSgrBlink));
  if (hue(fg) != hue(ForegroundOf(now))) add(ForegroundParameter(fg));
  if (bg != BackgroundOf(now)) add(BackgroundParameter(bg));
  if (params.empty()) return {};
  params.back() = 'm';
  return std::string(kSequenceStart) + params;
}

std::string CursorTo(int col, int row) {
  return std::string(kSequenceStart) + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string EncodeScreenFile(const Screen& screen, const ScreenFileEncoding& encoding) {
  const auto at = [&screen](int col, int row) -> const Cell& { return screen.At(col - 1, row - 1); };
  std::string file;
  std::string line;
  auto end_line = [&] {
    file += line;
    file += "\r\n";
    line.clear();
  };
  std::uint8_t attr = kDefaultAttribute;
  bool attr_known = false;
  const Cell corner = at(kColumns, kRows);
  Cell blank{' ', kDefaultAttribute};
  if (encoding.clear) {
    line = SgrChange(kDefaultAttribute, corner.attr, false) + std::string(kSequenceStart) + "2J";
    attr = corner.attr;
    attr_known = true;
    blank = Cell{' ', corner.attr};
  }
  const int rows = std::min(encoding.last_row, kRows);
  for (int row = 1; row <= rows; ++row) {
    // The bottom right cell is never written, whatever it holds.
    int last = row == kRows ? kColumns - 1 : kColumns;
    if (encoding.clear) {
      // What the clear already shows needs no writing at the end of a row.
      while (last >= 1 && at(last, row) == blank) --last;
    }
    if (last < 1) continue;
    if (line.size() + CursorTo(1, row).size() > kLineLimit) end_line();
    line += CursorTo(1, row);
    for (int col = 1; col <= last; ++col) {
      const Cell& cell = at(col, row);
      if (IsControlGlyph(cell.ch))
        throw std::invalid_argument("glyph " + std::to_string(cell.ch) + " at column " + std::to_string(col) +
                                    ", row " + std::to_string(row) +
                                    " is a control byte in a terminal: draw it with another glyph");
      std::string piece = SgrChange(attr, cell.attr, attr_known);
      attr = cell.attr;
      attr_known = true;
      piece.push_back(static_cast<char>(cell.ch));
      // A row too long for one line goes on in the next, placed anew.
      if (line.size() + piece.size() > kLineLimit) {
        end_line();
        line = CursorTo(col, row);
      }
      line += piece;
    }
    end_line();
  }
  line += kResetSequence;
  end_line();
  const std::size_t text_size = file.size();
  Sauce sauce = encoding.sauce;
  sauce.rows = rows;
  return file + kEndOfText + EncodeSauce(sauce, text_size);
}

}  // namespace talovex
