#include "check/template_layout.hpp"

#include <algorithm>
#include <span>

#include "art/screen_art.hpp"
#include "check/page_areas.hpp"
#include "console/screen_helpers.hpp"
#include "dos/dos_path.hpp"
#include "emu/colour.hpp"
#include "emu/page_geometry.hpp"
#include "menus/kind_profile.hpp"
#include "menus/style_layout.hpp"
#include "pages/display_names.hpp"
#include "run/config.hpp"

namespace talovex {
namespace {

// What a description's room is drawn with: the middle dot.
constexpr std::uint8_t kRoomGlyph = 0xFA;
// The caller's cursor: the PC's underline cursor.
constexpr std::uint8_t kCursorGlyph = '_';
// The legend's own colours, and its first line's.
constexpr std::uint8_t kLegendAttribute = Attribute(kLightGrey, kBlack);
constexpr std::uint8_t kLegendHeadAttribute = Attribute(kWhite, kBlack);

void Put(Screen& screen, int row, int column, std::uint8_t ch, std::uint8_t attr) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  screen.Put(column - 1, row - 1, {ch, attr});
}

// Text from (column, row) on, wrapped as the console wraps it; where it
// leaves off.
ScreenPlace PutText(Screen& screen, int column, int row, std::string_view text, std::uint8_t attr) {
  std::size_t i = 0;
  ScreenPlace end{row, column};
  for (const CellRun& run : TextRuns(column, row, text.size())) {
    for (int col = run.first; col <= run.last; ++col)
      Put(screen, run.row, col, static_cast<std::uint8_t>(text[i++]), attr);
    end = {run.row, run.last};
  }
  return end;
}

std::string Rows(int first, int last) {
  return first == last ? "row " + std::to_string(first) : "rows " + std::to_string(first) + "-" + std::to_string(last);
}

std::string Colours(std::uint8_t fg, std::uint8_t bg) {
  return std::string(ColourName(fg)) + " on " + std::string(ColourName(bg));
}

// The kind whose title, or status text, is the longest: it reaches furthest.
MenuKind LongestOf(std::string_view (*text)(const KindProfile&)) {
  return *std::ranges::max_element(kAllMenuKinds, {}, [text](MenuKind kind) { return text(ProfileOf(kind)).size(); });
}

// The kinds whose entries stand on other rows than the main menu's.
std::vector<MenuKind> KindsWithOwnRows(LayoutStyle style) {
  const StyleLayout common = LookupStyleLayout(MenuKind::Main, style);
  std::vector<MenuKind> kinds;
  for (const MenuKind kind : kAllMenuKinds) {
    const StyleLayout layout = LookupStyleLayout(kind, style);
    if (layout.FirstRow != common.FirstRow || layout.RowLimit != common.RowLimit) kinds.push_back(kind);
  }
  return kinds;
}

// Lines of at most 80 characters, broken at blanks.
void AppendWrapped(std::vector<std::string>& lines, std::string_view text, std::string_view indent) {
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(kColumns)) {
      lines.push_back(line);
      line = indent;
    } else if (!line.empty() && line != indent) {
      line += ' ';
    }
    line.append(word.substr(0, static_cast<std::size_t>(kColumns) - std::min(line.size(), std::size_t{79})));
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
}

class LayoutPainter {
 public:
  LayoutPainter(TemplateLayout& layout, std::string bbs_name)
      : layout_(layout),
        style_(layout.style),
        common_(LookupStyleLayout(MenuKind::Main, style_)),
        bbs_name_(std::move(bbs_name)) {}

  void Paint() {
    layout_.areas = layout_.art;
    layout_.legend.clear();
    AppendWrapped(layout_.legend,
                  layout_.path.filename().string() + ", style " + std::to_string(style_) +
                      ": where its pages write (rows and columns from 1)",
                  "");
    Title();
    Entries();
    StatusLine();
    PageEnd();
  }

 private:
  void Legend(const std::string& text) { AppendWrapped(layout_.legend, text, "  "); }

  void Title() {
    const MenuKind kind = LongestOf(&LongestTitle);
    const StyleLayout layout = LookupStyleLayout(kind, style_);
    const std::string_view title = LongestTitle(ProfileOf(kind));
    ScreenPlace end =
        PutText(layout_.areas, layout.TitleColumn, layout.TitleRow, title, Attribute(layout.TitleFg, layout.TitleBg));
    std::string text = "Title and BBS name: " + Rows(layout.TitleRow, layout.TitleRow) + " from column " +
                       std::to_string(layout.TitleColumn) + ", the title " + Colours(layout.TitleFg, layout.TitleBg) +
                       ", the name " + Colours(layout.NameFg, layout.TitleBg) + ". The longest title, \"" +
                       std::string(title) + "\"";
    if (bbs_name_.empty()) {
      text += ", ends at column " + std::to_string(end.column) + "; the BBS name follows it (no TALOVEX.CFG here).";
    } else {
      end = PutText(layout_.areas, end.column + 1, end.row, bbs_name_, Attribute(layout.NameFg, layout.TitleBg));
      text += ", and \"" + bbs_name_ + "\" end at " + Rows(end.row, end.row) + ", column " +
              std::to_string(end.column) + ".";
    }
    Legend(text);
  }

  void Entries() {
    const KindProfile& keyed = ProfileOf(MenuKind::Main);
    int first = common_.FirstRow;
    int limit = common_.RowLimit;
    for (const MenuKind kind : kAllMenuKinds) {
      const StyleLayout layout = LookupStyleLayout(kind, style_);
      first = std::min<int>(first, layout.FirstRow);
      limit = std::max<int>(limit, layout.RowLimit);
    }
    for (int row = first; row < limit; ++row) {
      Slot(row, common_.LeftColumn,
           common_.LeftColumn + keyed.DescriptionOffset + DescriptionRoom(common_, keyed, false) - 1);
      Slot(row, common_.RightColumn,
           common_.RightColumn + keyed.DescriptionOffset + DescriptionRoom(common_, keyed, true) - 1);
    }
    std::string text = "Entries: " + Rows(common_.FirstRow, common_.RowLimit - 1);
    for (const MenuKind kind : KindsWithOwnRows(style_)) {
      const StyleLayout layout = LookupStyleLayout(kind, style_);
      text += " (the " + KindTitle(kind) + ": " + Rows(layout.FirstRow, layout.RowLimit - 1) + ")";
    }
    const int numbered = ProfileOf(MenuKind::Doors).DescriptionOffset;
    text += ", two to a row, the brackets at columns " + std::to_string(common_.LeftColumn) + " and " +
            std::to_string(common_.RightColumn) + " " + Colours(common_.TextFg, common_.TextBg) + " around the key " +
            Colours(common_.KeyFg, common_.KeyBg) + "; a description starts " +
            std::to_string(keyed.DescriptionOffset) + " columns on (" + std::to_string(numbered) +
            " in a numbered list) and has room up to column " + std::to_string(common_.RightColumn - 1) +
            " and column " + std::to_string(kColumns) + ", " + Colours(common_.TextFg, common_.TextBg) + ".";
    Legend(text);
  }

  // "[K]" and the room of the description behind it, up to `room_end`.
  void Slot(int row, int bracket, int room_end) {
    const KindProfile& keyed = ProfileOf(MenuKind::Main);
    const std::uint8_t text = Attribute(common_.TextFg, common_.TextBg);
    Put(layout_.areas, row, bracket, '[', text);
    Put(layout_.areas, row, bracket + 1, 'K', Attribute(common_.KeyFg, common_.KeyBg));
    Put(layout_.areas, row, bracket + 2, ']', text);
    for (int col = bracket + keyed.DescriptionOffset; col <= room_end; ++col)
      Put(layout_.areas, row, col, kRoomGlyph, text);
  }

  void StatusLine() {
    const std::string_view status = LongestStatus(ProfileOf(LongestOf(&LongestStatus)));
    // The builder's own colours for it.
    PutText(layout_.areas, CenteredColumn(status.size()), kStatusRow, status, Attribute(kWhite, kBlack));
    Legend("Status line: " + Rows(kStatusRow, kStatusRow) +
           ", centred, with the security level after it: the sysop sees it while a page is built, a caller "
           "never does (a page keeps rows 1-" +
           std::to_string(kCapturedRows) + ").");
  }

  void PageEnd() {
    const ScreenPlace cursor = PageEndCell();
    const Cell under = layout_.areas.At(cursor.column - 1, cursor.row - 1);
    Put(layout_.areas, cursor.row, cursor.column, kCursorGlyph, Attribute(kWhite, BackgroundOf(under.attr)));
    Legend("Page end: a page leaves the caller's cursor at " + Rows(cursor.row, cursor.row) + ", column " +
           std::to_string(cursor.column) +
           " (a caller sees every row one lower), where the BBS writes its prompt: " + "keep that row plain.");
  }

  TemplateLayout& layout_;
  const LayoutStyle style_;
  const StyleLayout common_;
  const std::string bbs_name_;
};

}  // namespace

bool LoadTemplateLayout(const std::filesystem::path& path, LayoutStyle style, TemplateLayout& layout) {
  ArtScan scan;
  if (!ScanScreenFile(path, scan)) return false;
  layout.path = path;
  layout.style = style;
  layout.art = scan.screen;
  // The name of the BBS whose template it is, when its configuration is beside it.
  std::string bbs_name;
  ConfigFile config;
  if (config.Open(FindExisting(path.parent_path() / "TALOVEX.CFG"))) {
    config.RewindConfig();
    bbs_name = config.BbsName();
  }
  LayoutPainter(layout, std::move(bbs_name)).Paint();
  return true;
}

std::vector<Cell> TemplateLayoutCells(const TemplateLayout& layout) {
  std::vector<Cell> cells(layout.areas.cells.begin(), layout.areas.cells.end());
  // A blank row, then the legend.
  cells.resize(cells.size() + kColumns, Cell{' ', kLegendAttribute});
  for (std::size_t i = 0; i < layout.legend.size(); ++i) {
    std::string line = layout.legend[i];
    line.resize(kColumns, ' ');
    for (const char ch : line)
      cells.push_back({static_cast<std::uint8_t>(ch), i == 0 ? kLegendHeadAttribute : kLegendAttribute});
  }
  return cells;
}

int TemplateLayoutRows(const TemplateLayout& layout) { return kRows + 1 + static_cast<int>(layout.legend.size()); }

PaintedFile TemplateLayoutPages(const TemplateLayout& layout) {
  Screen legend;
  for (std::size_t i = 0; i < layout.legend.size() && i + 2 <= static_cast<std::size_t>(kRows); ++i)
    PutText(legend, 1, static_cast<int>(i) + 2, layout.legend[i], i == 0 ? kLegendHeadAttribute : kLegendAttribute);
  PaintedFile pages;
  pages.screens = {layout.areas, layout.art, legend};
  pages.info = {.path = layout.path, .pages = pages.screens.size()};
  return pages;
}

std::string TemplateLayoutPictureName(const TemplateLayout& layout) {
  return layout.path.stem().string() + "-layout.png";
}

std::vector<std::filesystem::path> FindTemplates(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  for (const LayoutStyle style : kAllLayoutStyles) {
    std::filesystem::path path = FindExisting(dir / TemplateName(style));
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) found.push_back(std::move(path));
  }
  return found;
}

}  // namespace talovex
