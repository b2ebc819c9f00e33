#include "art/screen_art.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "dos/dos_text.hpp"
#include "dos/read_only_file.hpp"
#include "emu/ansi_driver.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kBell = '\a';

// Bytes below the blank that viewers take as controls; ESC starts the
// sequences every viewer knows, CR and LF end lines.
bool IsControlByte(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte < 0x20 && ch != kEsc && ch != '\r' && ch != '\n';
}

// The final bytes of the sequences that put the cursor where a viewer puts
// it too, whatever went before: a placement, the screen's clearing (which
// homes the cursor) and the return to a saved place.
bool PlacesTheCursor(char final_byte) { return std::string_view("HfJu").find(final_byte) != std::string_view::npos; }
// Those whose effect depends on where the cursor stands: moves by a count
// and the erasing of a row's rest.
bool ActsWhereTheCursorIs(char final_byte) {
  return std::string_view("ABCDK").find(final_byte) != std::string_view::npos;
}

class ArtScanner {
 public:
  explicit ArtScanner(ArtScan& scan) : scan_(scan) {}

  void Bytes(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (pending_) {
        Step(bytes[i++]);
        continue;
      }
      std::size_t j = i;
      while (j < bytes.size() && !Notable(bytes[j])) {
        if (IsControlByte(bytes[j])) ++scan_.control_byte_count;  // past the kept ones: only counted
        ++j;
      }
      Feed(bytes.substr(i, j - i));
      if (j == bytes.size()) return;
      if (bytes[j] == '\n') {
        LoneLineFeed();
      } else {
        Control(bytes[j]);
      }
      i = j + 1;
    }
  }

  // A CR or a CR LF, which the program drops.
  void LineEnd(bool lone_cr) {
    const ScreenPlace at = Cursor();
    const std::size_t line = line_++;
    if (!driver_.at_ground()) {
      Note({at, line, LineBreak::kInSequence});
      return;
    }
    if (wrapped_) {
      // Harmless unless something is drawn before the cursor is placed anew.
      if (!pending_) pending_ = ArtLineEnd{at, line, LineBreak::kAfterWrap};
      return;
    }
    // A viewer's CR alone goes to column 1, where the program is already.
    if (lone_cr && at.column == 1) return;
    if (!pending_) pending_ = ArtLineEnd{at, line, LineBreak::kLineEnd};
  }

  // Nothing more is drawn: a line end waiting for what follows broke nothing.
  void End() { pending_.reset(); }

 private:
  ScreenPlace Cursor() const { return {scan_.screen.row + 1, scan_.screen.column + 1}; }

  // Each 'J' is fed alone, to see whether it ends a clearing of the screen
  // over art already drawn.
  void Feed(std::string_view bytes) {
    std::size_t start = 0;
    for (std::size_t j = bytes.find('J'); j != std::string_view::npos; j = bytes.find('J', start)) {
      FeedPiece(bytes.substr(start, j - start));
      const bool art = scan_.screen.drawn.any();
      const std::uint32_t clears = scan_.screen.clears;
      FeedPiece(bytes.substr(j, 1));
      if (scan_.screen.clears != clears) {
        if (art && !scan_.clear_line) scan_.clear_line = line_;
        // From here on the cells drawn are those since this clear.
        scan_.screen.drawn.reset();
      }
      start = j + 1;
    }
    FeedPiece(bytes.substr(start));
  }

  // The last byte is fed alone, to see whether it filled column 80 and
  // wrapped the cursor to the next row.
  void FeedPiece(std::string_view bytes) {
    if (bytes.empty()) return;
    const std::uint32_t scrolls = scan_.screen.scrolls;
    driver_.Feed(scan_.screen, bytes.substr(0, bytes.size() - 1), sink_);
    const bool at_edge = driver_.at_ground() && scan_.screen.column == kColumns - 1;
    driver_.Feed(scan_.screen, bytes.substr(bytes.size() - 1), sink_);
    wrapped_ = at_edge && IsDrawn(bytes.back()) && scan_.screen.column == 0;
    if (scan_.screen.scrolls != scrolls && !scan_.scroll_line) scan_.scroll_line = line_;
  }

  // A byte the driver draws as a glyph when it is not inside a sequence.
  static bool IsDrawn(char ch) { return std::string_view("\r\n\b\t\a\x1b").find(ch) == std::string_view::npos; }

  // A byte that needs a look of its own: an LF, and a control byte while its
  // place is still kept.
  bool Notable(char ch) const {
    return ch == '\n' || (IsControlByte(ch) && scan_.control_bytes.size() < kArtProblemsKept);
  }

  void Control(char ch) {
    ++scan_.control_byte_count;
    if (scan_.control_bytes.size() < kArtProblemsKept)
      scan_.control_bytes.push_back({static_cast<std::uint8_t>(ch), Cursor(), line_});
    Feed(std::string_view(&ch, 1));
  }

  // An LF without a CR: the program moves down a row in the same column, a
  // viewer to the start of the next row.
  void LoneLineFeed() {
    const ScreenPlace at = Cursor();
    Feed("\n");
    if (at.column != 1 && !pending_) pending_ = ArtLineEnd{at, line_, LineBreak::kLineFeed};
  }

  void Note(const ArtLineEnd& end) {
    if (end.kind == LineBreak::kAfterWrap) {
      if (scan_.editor_rows++ == 0) scan_.first_editor_row_line = end.line;
      return;
    }
    ++scan_.broken_row_count;
    if (scan_.broken_rows.size() < kArtProblemsKept) scan_.broken_rows.push_back(end);
  }

  // What follows the waiting line end is drawn, or acts, where the cursor is.
  void Broken() {
    Note(*pending_);
    pending_.reset();
  }

  // A byte after a line end, before anything is drawn: the sequences are
  // followed by the driver's own state, and what ends one decides.
  void Step(char ch) {
    if (IsControlByte(ch) || ch == '\n') {
      // A control ends a sequence in the driver, and is handled as output.
      after_escape_ = in_quote_ = false;
    }
    if (IsControlByte(ch)) {
      Control(ch);
      // A bell draws nothing and moves nothing; every other control acts
      // where the cursor is, or is drawn there.
      if (ch != kBell) Broken();
      return;
    }
    if (ch == '\n') {
      Feed("\n");
      return;
    }
    const bool in_sequence = !driver_.at_ground();
    const bool after_escape = after_escape_;
    after_escape_ = ch == kEsc;
    if (ch == '"' && in_sequence) in_quote_ = !in_quote_;
    Feed(std::string_view(&ch, 1));
    if (ch == kEsc) return;
    if (after_escape) {
      // An ESC not followed by '[' is dropped, and this byte is drawn.
      if (ch != '[') Broken();
      return;
    }
    if (!in_sequence) {
      Broken();  // a glyph
      return;
    }
    if (!driver_.at_ground()) return;
    // The sequence ended with this byte.
    const bool quote_ran_out = in_quote_;
    in_quote_ = false;
    if (quote_ran_out) return;
    if (static_cast<unsigned char>(ch) >= 0x7F || ActsWhereTheCursorIs(ch)) {
      Broken();
    } else if (PlacesTheCursor(ch)) {
      pending_.reset();
    }
  }

  ArtScan& scan_;
  AnsiDriver driver_;
  SilentSink sink_;
  std::size_t line_ = 1;
  std::optional<ArtLineEnd> pending_;
  bool after_escape_ = false;
  bool in_quote_ = false;
  bool wrapped_ = false;  // the last byte fed filled column 80
};

// Of a file this size, as much of its end as a SAUCE record and the largest
// comment block take.
constexpr std::size_t kLongestTail = kSauceSize + kSauceCommentId.size() + 255 * kSauceCommentLine;

struct FileCloser {
  int fd;
  ~FileCloser() { os::Close(fd); }
};

// Up to `size` bytes from `offset`, fewer only at the file's end.
std::size_t ReadAt(int fd, const std::filesystem::path& path, char* buffer, std::size_t size, std::uintmax_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const std::ptrdiff_t got = os::ReadAt(fd, buffer + done, size - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) IoErrorStop("read", ShownPath(path), errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool IsPadding(char ch) { return ch == '\0' || ch == kEndOfText; }

}  // namespace

bool ReadScreenFileTail(const std::filesystem::path& path, ScreenFileTail& tail) {
  tail = ScreenFileTail{};
  const int fd = OpenReadOnly(path);
  if (fd < 0) return false;
  const FileCloser closer{fd};
  const std::optional<std::uint64_t> file_size = os::SizeOfOpen(fd);
  if (!file_size) IoErrorStop("read", ShownPath(path), errno);
  tail.size = static_cast<std::uintmax_t>(*file_size);
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uintmax_t>(tail.size, kLongestTail));
  std::string end(tail_size, '\0');
  end.resize(ReadAt(fd, path, end.data(), end.size(), tail.size - tail_size));
  tail.sauce = DecodeSauce(end, static_cast<std::size_t>(tail.size));
  const std::uintmax_t text_stop = tail.sauce ? tail.sauce->start : tail.size;
  // The first Ctrl-Z, read in pieces; what lies between it and the record
  // is what the program never draws.
  std::string piece(64 * 1024, '\0');
  for (std::uintmax_t at = 0; at < text_stop;) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uintmax_t>(piece.size(), text_stop - at));
    const std::string_view bytes(piece.data(), ReadAt(fd, path, piece.data(), size, at));
    if (bytes.empty()) break;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!tail.end_of_text && bytes[i] == kEndOfText)
        tail.end_of_text = at + i;
      else if (tail.end_of_text && !IsPadding(bytes[i]))
        ++tail.lost_bytes;
    }
    at += bytes.size();
  }
  return true;
}

bool ScanScreenFile(const std::filesystem::path& path, ArtScan& scan, std::optional<std::uintmax_t> text_end) {
  scan = ArtScan{};
  DosTextFile file;
  if (!file.Open(path)) return false;
  ArtScanner scanner(scan);
  const std::uintmax_t end = text_end.value_or(std::numeric_limits<std::uintmax_t>::max());
  for (std::uintmax_t at = 0;;) {
    const DosTextFile::Piece piece = file.ReadPiece();
    const std::uintmax_t left = end - at;
    if (piece.bytes.size() >= left) {
      scanner.Bytes(piece.bytes.substr(0, static_cast<std::size_t>(left)));
      scanner.End();
      return true;
    }
    scanner.Bytes(piece.bytes);
    at += piece.bytes.size();
    switch (piece.end) {
      case DosTextFile::PieceEnd::kNone: break;
      case DosTextFile::PieceEnd::kCr:
        scanner.LineEnd(true);
        ++at;
        break;
      case DosTextFile::PieceEnd::kCrLf:
        // A CR as the text's last byte ends its line alone.
        scanner.LineEnd(end - at == 1);
        at = std::min(at + 2, end);
        break;
      case DosTextFile::PieceEnd::kEnd: scanner.End(); return true;
    }
  }
}

}  // namespace talovex
