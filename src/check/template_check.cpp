#include "check/template_check.hpp"

#include <cstdint>
#include <vector>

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

std::string ControlByteMessage(const ArtControlByte& control) {
  const std::string what =
      "the byte " + Hex(control.byte) + " on line " + std::to_string(control.line) + " of the file is below the blank";
  if (const std::string_view name = DriverControlName(control.byte); !name.empty())
    return what + " (" + std::string(name) +
           "): TaloVex's console acts on it, and ANSI viewers, editors and terminals do not all act alike; "
           "place the cursor with ESC[row;colH instead";
  return what +
         ": TaloVex draws it as a glyph, but an ANSI viewer, editor or terminal takes it as a control, drops it "
         "or acts on it, and the rest of the row moves";
}

std::string BrokenRowMessage(const ArtLineEnd& end) {
  const std::string line = std::to_string(end.line);
  switch (end.kind) {
    case LineBreak::kInSequence:
      return "the line end after line " + line +
             " of the file stands inside an escape sequence: TaloVex joins the sequence across it, but an ANSI "
             "viewer ends the sequence there and draws the rest as text";
    case LineBreak::kLineFeed:
      return "an LF without a CR on line " + line +
             " of the file breaks the row: TaloVex goes on a row lower in this column, an ANSI viewer at the start "
             "of the next row, and what follows is drawn before the cursor is placed anew";
    case LineBreak::kLineEnd: break;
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
      report_({file_, Where(rect), message + longest});
    }
  }

  void ReportEntries() {
    const std::uint8_t text_background = LookupStyleLayout(MenuKind::Main, style_).TextBg;
    for (const KeyedRect& rect : boxes_.Rectangles())
      report_({file_, Where(rect),
               "the background is " + BackgroundName(rect.key) + ", not the text background of style " +
                   std::to_string(style_) + " (" + std::string(ColourName(text_background)) + "): the entries of " +
                   KindList(boxes_.KindsIn(rect)) + " would stand in boxes here"});
    for (const KeyedRect& rect : entry_art_.Rectangles())
      report_({file_, Where(rect),
               "the entries of " + KindList(entry_art_.KindsIn(rect)) +
                   " overwrite the art here only in part: they write over drawn glyphs, and the rest of the "
                   "drawing shows around them"});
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

}  // namespace

void ReportArtProblems(const ArtScan& scan, const std::string& file, const FindingSink& report) {
  for (const ArtControlByte& control : scan.control_bytes)
    report({file, PlaceText(control.place), ControlByteMessage(control)});
  if (scan.control_byte_count > scan.control_bytes.size())
    report({file, "", MoreMessage(scan.control_byte_count - scan.control_bytes.size(), "bytes below the blank")});
  for (const ArtLineEnd& end : scan.broken_rows) report({file, PlaceText(end.place), BrokenRowMessage(end)});
  if (scan.broken_row_count > scan.broken_rows.size())
    report({file, "", MoreMessage(scan.broken_row_count - scan.broken_rows.size(), "rows broken by a line end")});
}

void ReportTemplateAreas(const ArtScan& scan, LayoutStyle style, const PageTexts& texts, const std::string& file,
                         const FindingSink& report) {
  TemplateAreaCheck(scan, style, texts, file, report).Run();
}

}  // namespace talovex
