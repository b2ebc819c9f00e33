#include "check/template_check.hpp"

#include <cstdint>
#include <vector>

#include "dos/dos_text.hpp"
#include "emu/ansi_driver.hpp"
#include "emu/colour.hpp"
#include "emu/screen.hpp"
#include "menus/kind_profile.hpp"
#include "menus/style_layout.hpp"
#include "pages/display_names.hpp"

namespace talovex {
namespace {

std::string Hex(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0x0F];
}

std::string PlaceText(const ScreenPlace& place) {
  return "row " + std::to_string(place.row) + ", column " + std::to_string(place.column);
}

// The console driver's own controls among the bytes below the blank; every
// other one it draws as a glyph.
std::string_view DriverControlName(std::uint8_t byte) {
  switch (byte) {
    case '\a': return "a bell";
    case '\b': return "a backspace";
    case '\t': return "a tab";
    default: return {};
  }
}

// The console's own controls throw the art off where TaloVex draws it; the
// other bytes below the blank only in other viewers.
Severity ControlByteSeverity(std::uint8_t byte) {
  return DriverControlName(byte).empty() ? Severity::kWarning : Severity::kError;
}

std::string ControlByteMessage(const ArtControlByte& control) {
  const std::string what =
      "the byte " + Hex(control.byte) + " on line " + std::to_string(control.line) + " of the file is below the blank";
  if (const std::string_view name = DriverControlName(control.byte); !name.empty())
    return what + " (" + std::string(name) +
           "): TaloVex's console acts on it, and ANSI viewers, editors and terminals do not all act alike; "
           "place the cursor with ESC[row;colH instead";
  return what +
         ": TaloVex draws it as a glyph, but an ANSI viewer, editor or terminal takes it as a control, drops it "
         "or acts on it, and the rest of the row moves; draw it with another glyph";
}

std::string BrokenRowMessage(const ArtLineEnd& end) {
  const std::string line = std::to_string(end.line);
  switch (end.kind) {
    case LineBreak::kInSequence:
      return "the line end after line " + line +
             " of the file stands inside an escape sequence: TaloVex joins the sequence across it, but an ANSI "
             "viewer ends the sequence there and draws the rest as text; keep each sequence on one line";
    case LineBreak::kLineFeed:
      return "an LF without a CR on line " + line +
             " of the file breaks the row: TaloVex goes on a row lower in this column, an ANSI viewer at the start "
             "of the next row, and what follows is drawn before the cursor is placed anew; end the line with CR LF "
             "and start the next with ESC[row;colH";
    case LineBreak::kLineEnd:
    case LineBreak::kAfterWrap: break;
  }
  return "the line end after line " + line +
         " of the file breaks the row: what follows it is drawn before the cursor is placed anew, so TaloVex (which "
         "drops the line end) goes on here, while an ANSI viewer that takes the CR LF literally goes on at the start "
         "of another row; "
         "start the next line with ESC[row;colH";
}

std::string MoreMessage(std::size_t more, std::string_view what) {
  return "and " + std::to_string(more) + " more " + std::string(what) + " (only the first " +
         std::to_string(kArtProblemsKept) + " are named)";
}

// A glyph that draws no foreground: under a page's text nothing of it is lost.
bool IsBlankGlyph(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

// Cells of the screen that share a key, 0 for none, in rectangles: runs of a
// row, joined with the same run of the row above.
struct KeyedRect {
  int first_row;
  int last_row;
  int first_column;
  int last_column;
  int key;
};

class CellKeys {
 public:
  // Keeps the first key a cell is given, and every kind that marks it.
  void Mark(int row, int column, int key, MenuKind kind) {
    const std::size_t at = Index(row, column);
    if (keys_[at] == 0) keys_[at] = key;
    kinds_[at] |= static_cast<std::uint16_t>(1u << static_cast<unsigned>(kind));
  }

  std::vector<KeyedRect> Rectangles() const {
    std::vector<KeyedRect> rects;
    std::vector<std::size_t> open;  // those that reach the row above
    for (int row = 1; row <= kRows; ++row) {
      std::vector<std::size_t> reaching;
      for (int col = 1; col <= kColumns;) {
        const int key = keys_[Index(row, col)];
        int end = col;
        while (end < kColumns && keys_[Index(row, end + 1)] == key) ++end;
        if (key != 0) reaching.push_back(Join(rects, open, {row, row, col, end, key}));
        col = end + 1;
      }
      open = std::move(reaching);
    }
    return rects;
  }

  // The kinds that mark any cell of the rectangle, in their order.
  std::vector<MenuKind> KindsIn(const KeyedRect& rect) const {
    std::uint16_t mask = 0;
    for (int row = rect.first_row; row <= rect.last_row; ++row)
      for (int col = rect.first_column; col <= rect.last_column; ++col) mask |= kinds_[Index(row, col)];
    std::vector<MenuKind> kinds;
    for (const MenuKind kind : kAllMenuKinds)
      if (mask & (1u << static_cast<unsigned>(kind))) kinds.push_back(kind);
    return kinds;
  }

 private:
  static std::size_t Index(int row, int column) { return static_cast<std::size_t>((row - 1) * kColumns + column - 1); }

  static std::size_t Join(std::vector<KeyedRect>& rects, const std::vector<std::size_t>& open, const KeyedRect& run) {
    for (const std::size_t i : open) {
      KeyedRect& rect = rects[i];
      if (rect.first_column == run.first_column && rect.last_column == run.last_column && rect.key == run.key) {
        rect.last_row = run.last_row;
        return i;
      }
    }
    rects.push_back(run);
    return rects.size() - 1;
  }

  std::array<int, kCells> keys_{};
  std::array<std::uint16_t, kCells> kinds_{};
};

// "the MAIN MENU, the FILE MENU and the MESSAGE MENU"
std::string KindList(const std::vector<MenuKind>& kinds) {
  std::string list;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    list += (i == 0 ? "the " : i + 1 == kinds.size() ? " and the " : ", the ") + KindTitle(kinds[i]);
  return list;
}

std::string Span(std::string_view one, std::string_view many, int first, int last) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

std::string Where(const KeyedRect& rect) {
  return Span("row", "rows", rect.first_row, rect.last_row) + ", " +
         Span("column", "columns", rect.first_column, rect.last_column);
}

template <class Cells>
void ForEachCell(const Cells& runs, auto&& visit) {
  for (const CellRun& run : runs)
    for (int col = run.first; col <= run.last; ++col) visit(run.row, col);
}

// Keys: a background + 1 where the cell's background is not the text's,
// this for a drawn glyph on the text's background.
constexpr int kGlyphKey = 9;

class TemplateAreaCheck {
 public:
  TemplateAreaCheck(const ArtScan& scan, LayoutStyle style, const PageTexts& texts, const std::string& file,
                    const FindingSink& report)
      : screen_(scan.screen), style_(style), texts_(texts), file_(file), report_(report) {}

  void Run() {
    for (std::size_t i = 0; i < kAllMenuKinds.size(); ++i)
      if (texts_.entries[i]) MarkKind(kAllMenuKinds[i], *texts_.entries[i]);
    ReportTitle();
    ReportEntries();
  }

 private:
  const Cell& CellAt(int row, int col) const { return screen_.At(col - 1, row - 1); }

  void MarkKind(MenuKind kind, const EntryFacts& facts) {
    const StyleLayout layout = LookupStyleLayout(kind, style_);
    const std::size_t length = LongestTitle(ProfileOf(kind)).size() + texts_.bbs_name.size();
    if (!longest_title_ || length > longest_length_) {
      longest_title_ = kind;
      longest_length_ = length;
    }
    ForEachCell(TextRuns(layout.TitleColumn, layout.TitleRow, length), [&](int row, int col) {
      const Cell& cell = CellAt(row, col);
      if (BackgroundOf(cell.attr) != layout.TitleBg) {
        title_.Mark(row, col, BackgroundOf(cell.attr) + 1, kind);
      } else if (!IsBlankGlyph(cell.ch)) {
        title_.Mark(row, col, kGlyphKey, kind);
      }
    });
    const EntryCells entries = EntryCellsOf(kind, style_, facts);
    ForEachCell(entries.spans, [&](int row, int col) {
      const std::uint8_t background = BackgroundOf(CellAt(row, col).attr);
      if (background != layout.TextBg) boxes_.Mark(row, col, background + 1, kind);
    });
    ForEachCell(entries.written, [&](int row, int col) {
      const Cell& cell = CellAt(row, col);
      if (BackgroundOf(cell.attr) == layout.TextBg && !IsBlankGlyph(cell.ch))
        entry_art_.Mark(row, col, kGlyphKey, kind);
    });
  }

  void ReportTitle() {
    if (!longest_title_) return;
    const StyleLayout layout = LookupStyleLayout(*longest_title_, style_);
    const std::string text = std::string(LongestTitle(ProfileOf(*longest_title_))) + texts_.bbs_name;
    const CellRun last = TextRuns(layout.TitleColumn, layout.TitleRow, text.size()).back();
    const std::string longest = "the longest, \"" + text + "\", ends at " + PlaceText({last.row, last.last});
    for (const KeyedRect& rect : title_.Rectangles()) {
      std::string message = "the title and the BBS name overwrite the art here only in part: ";
      if (rect.key == kGlyphKey) {
        message += "they write over drawn glyphs, and the rest of the drawing shows around them; ";
      } else {
        message += "the background is " + BackgroundName(rect.key) + ", not the title's " +
                   std::string(ColourName(layout.TitleBg)) + ", so they run past the bar behind them; ";
      }
      report_({Severity::kWarning, file_, Where(rect),
               message + longest +
                   "; give those cells the title's background, with no glyph, or shorten the BBS name (line 2 of "
                   "TALOVEX.CFG)"});
    }
  }

  void ReportEntries() {
    const std::uint8_t text_background = LookupStyleLayout(MenuKind::Main, style_).TextBg;
    for (const KeyedRect& rect : boxes_.Rectangles())
      report_({Severity::kWarning, file_, Where(rect),
               "the background is " + BackgroundName(rect.key) + ", not the text background of style " +
                   std::to_string(style_) + " (" + std::string(ColourName(text_background)) + "): the entries of " +
                   KindList(boxes_.KindsIn(rect)) + " would stand in boxes here; give those cells the " +
                   std::string(ColourName(text_background)) + " background"});
    for (const KeyedRect& rect : entry_art_.Rectangles())
      report_({Severity::kWarning, file_, Where(rect),
               "the entries of " + KindList(entry_art_.KindsIn(rect)) +
                   " overwrite the art here only in part: they write over drawn glyphs, and the rest of the "
                   "drawing shows around them; leave those cells blank"});
  }

  static std::string BackgroundName(int key) { return std::string(ColourName(static_cast<std::uint8_t>(key - 1))); }

  const Screen& screen_;
  const LayoutStyle style_;
  const PageTexts& texts_;
  const std::string& file_;
  const FindingSink& report_;
  std::optional<MenuKind> longest_title_;
  std::size_t longest_length_ = 0;
  CellKeys title_;
  CellKeys boxes_;
  CellKeys entry_art_;
};

// The same file fed to two screens that differ only in where the cursor
// stands: the top left corner, and the bottom right (with its saved place
// there too). Every move the driver makes from the cursor keeps the order of
// two places, so the two cursors meet only when the file has put the cursor
// where it would be from any start: by a placement, a clear of the screen,
// or moves that run into both edges.
class CursorStarts {
 public:
  CursorStarts() {
    from_corner_.column = kColumns - 1;
    from_corner_.row = kRows - 1;
    corner_driver_.Feed(from_corner_, "\x1b[s", sink_);
  }

  enum class After : std::uint8_t { kNothingYet, kPlaced, kDrawnUnplaced };

  After Feed(char byte) {
    const std::string_view one(&byte, 1);
    home_driver_.Feed(from_home_, one, sink_);
    corner_driver_.Feed(from_corner_, one, sink_);
    if (from_home_.column == from_corner_.column && from_home_.row == from_corner_.row) return After::kPlaced;
    if (from_home_.drawn.any() || from_corner_.drawn.any()) return After::kDrawnUnplaced;
    return After::kNothingYet;
  }

 private:
  Screen from_home_;
  Screen from_corner_;
  AnsiDriver home_driver_;
  AnsiDriver corner_driver_;
  SilentSink sink_;
};

}  // namespace

std::optional<std::size_t> FirstUnplacedLine(const std::filesystem::path& path) {
  DosTextFile file;
  if (!file.Open(path)) return std::nullopt;
  CursorStarts starts;
  for (std::size_t line = 1;; ++line) {
    for (DosTextFile::Piece piece = file.ReadPiece();; piece = file.ReadPiece()) {
      for (const char byte : piece.bytes) {
        switch (starts.Feed(byte)) {
          case CursorStarts::After::kNothingYet: break;
          case CursorStarts::After::kPlaced: return std::nullopt;
          case CursorStarts::After::kDrawnUnplaced: return line;
        }
      }
      if (piece.end == DosTextFile::PieceEnd::kEnd) return std::nullopt;
      if (piece.end != DosTextFile::PieceEnd::kNone) break;
    }
  }
}

void ReportUnplacedStart(std::size_t line, const std::string& file, const FindingSink& report) {
  report({Severity::kError, file, "",
          "line " + std::to_string(line) +
              " of the file draws before the screen is cleared (ESC[2J) or the cursor placed (ESC[row;colH), so "
              "TaloVex draws it from wherever the screen before it left the cursor: in interactive mode it comes out "
              "shifted, mixed with that screen's picture (talovex /r only happens to draw it right); run "
              "talovex-preview --normalise " +
              file + " " + file + ", or put ESC[2J at the start of the file"});
}

void ReportArtProblems(const ArtScan& scan, const ScreenFileTail& tail, const std::string& file,
                       const FindingSink& report) {
  if (tail.lost_bytes > 0)
    report({Severity::kError, file, "",
            "a Ctrl-Z at byte " + std::to_string(*tail.end_of_text + 1) +
                " ends the text early: TaloVex stops there, and " + std::to_string(tail.lost_bytes) +
                " bytes of art behind it are never drawn; take the Ctrl-Z out (a SAUCE record behind the art "
                "brings one of its own)"});
  if (tail.sauce && !tail.end_of_text)
    report({Severity::kError, file, "",
            "no Ctrl-Z stands before the SAUCE record at byte " + std::to_string(tail.sauce->start + 1) +
                ", so TaloVex reads on and draws the record as text; put a Ctrl-Z (the byte 0x1A) right before it"});
  if (scan.scroll_line)
    report({Severity::kError, file, "",
            "line " + std::to_string(*scan.scroll_line) +
                " of the file goes below row 25 (a glyph in column 80 of row 25, or a line end there), so the "
                "screen scrolls up and the art's top row is lost; leave the last cell of row 25 empty, or save the "
                "picture 24 rows high"});
  if (scan.clear_line)
    report({Severity::kError, file, "",
            "line " + std::to_string(*scan.clear_line) +
                " of the file clears the screen (ESC[2J) after art was drawn, so TaloVex shows only what follows "
                "it; take the clear out, or put it at the start of the file"});
  if (scan.editor_rows > 0)
    report({Severity::kWarning, file, "",
            std::to_string(scan.editor_rows) + (scan.editor_rows == 1 ? " row ends" : " rows end") +
                " in a line end after column 80 (the first on line " + std::to_string(scan.first_editor_row_line) +
                "), as an ANSI editor saves them: TaloVex draws them right, as it drops line ends, but a console "
                "that wraps at column 80 and then takes the line end adds a blank row after each; run "
                "talovex-preview --normalise " +
                file + " " + file + " to place every row by the cursor (the SAUCE record is kept)"});
  for (const ArtControlByte& control : scan.control_bytes)
    report({ControlByteSeverity(control.byte), file, PlaceText(control.place), ControlByteMessage(control)});
  if (scan.control_byte_count > scan.control_bytes.size())
    report({Severity::kWarning, file, "",
            MoreMessage(scan.control_byte_count - scan.control_bytes.size(), "bytes below the blank")});
  for (const ArtLineEnd& end : scan.broken_rows)
    report({Severity::kError, file, PlaceText(end.place), BrokenRowMessage(end)});
  if (scan.broken_row_count > scan.broken_rows.size())
    report({Severity::kError, file, "",
            MoreMessage(scan.broken_row_count - scan.broken_rows.size(), "rows broken by a line end")});
}

void ReportTemplateAreas(const ArtScan& scan, LayoutStyle style, const PageTexts& texts, const std::string& file,
                         const FindingSink& report) {
  TemplateAreaCheck(scan, style, texts, file, report).Run();
}

}  // namespace talovex
