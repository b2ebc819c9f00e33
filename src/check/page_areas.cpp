#include "check/page_areas.hpp"

#include <algorithm>
#include <string>

#include "emu/colour.hpp"
#include "emu/page_geometry.hpp"
#include "emu/screen.hpp"
#include "menus/style_layout.hpp"
#include "pages/names.hpp"

namespace talovex {

std::optional<LayoutStyle> TemplateStyle(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  for (const LayoutStyle style : kAllLayoutStyles)
    if (SameNameIgnoringCase(name, TemplateName(style))) return style;
  return std::nullopt;
}

std::vector<CellRun> TextRuns(int column, int row, std::size_t length) {
  std::vector<CellRun> runs;
  // A column left of the screen is not moved to: the text starts at column
  // 1 there.
  int col = std::max(column, 1);
  while (length > 0 && row >= 1 && row <= kRows) {
    const int take = static_cast<int>(std::min<std::size_t>(length, static_cast<std::size_t>(kColumns - col + 1)));
    runs.push_back({row, col, col + take - 1});
    length -= static_cast<std::size_t>(take);
    col = 1;
    ++row;
  }
  return runs;
}

int DescriptionRoom(const StyleLayout& layout, const KindProfile& profile, bool right_column) {
  if (right_column) return kColumns - (layout.RightColumn + profile.DescriptionOffset) + 1;
  return layout.RightColumn - (layout.LeftColumn + profile.DescriptionOffset);
}

std::string_view LongestTitle(const KindProfile& profile) {
  return profile.LaterTitle.size() > profile.FirstTitle.size() ? profile.LaterTitle : profile.FirstTitle;
}

std::string_view LongestStatus(const KindProfile& profile) {
  return profile.LaterStatus.size() > profile.FirstStatus.size() ? profile.LaterStatus : profile.FirstStatus;
}

std::optional<LayoutStyle> StyleOfPage(const Screen& page) {
  for (LayoutStyle style = 1; style <= 4; ++style) {
    const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
    const Cell& first = page.At(layout.TitleColumn - 1, layout.TitleRow - 1 + kCallerRowShift);
    if (first.ch != ' ' && first.attr == Attribute(layout.TitleFg, layout.TitleBg)) return style;
  }
  return std::nullopt;
}

ScreenPlace PageEndCell() { return {kPageEndRow - kCallerRowShift, 1}; }

EntryCells EntryCellsOf(MenuKind kind, LayoutStyle style, const EntryFacts& facts) {
  EntryCells cells;
  if (facts.shown == 0) return cells;
  const StyleLayout layout = LookupStyleLayout(kind, style);
  const KindProfile& profile = ProfileOf(kind);
  // Two entries to a row, the left one first.
  const std::size_t rows =
      std::min<std::size_t>(static_cast<std::size_t>(layout.RowLimit - layout.FirstRow), (facts.shown + 1) / 2);
  const int marker = profile.Marker == MarkerKind::Key ? 1 : static_cast<int>(std::to_string(facts.shown).size());
  for (std::size_t i = 0; i < rows; ++i) {
    const int row = layout.FirstRow + static_cast<int>(i);
    for (const bool right : {false, true}) {
      if (right && facts.shown < 2) continue;
      const int bracket = right ? layout.RightColumn : layout.LeftColumn;
      const int closing = bracket + marker + 1;
      const int description = bracket + profile.DescriptionOffset;
      const int length = std::min(static_cast<int>(facts.longest), DescriptionRoom(layout, profile, right));
      const int end = description + length - 1;
      cells.spans.push_back({row, bracket, std::max(closing, end)});
      cells.written.push_back({row, bracket, closing});
      if (length > 0) cells.written.push_back({row, description, end});
    }
  }
  return cells;
}

}  // namespace talovex
