#include "menus/style_layout.hpp"

#include <algorithm>
#include <array>

namespace talovex {
namespace {

// Nine kinds share these; the other kinds have no marked-area colours.
constexpr std::array<StyleLayout, 4> kCommonLayouts = {{
    {.TitleColumn = 11, .TitleRow = 3, .TitleFg = 14, .TitleBg = 5, .NameFg = 15, .TextFg = 11, .TextBg = 0,
     .KeyFg = 14, .KeyBg = 0, .HighlightFg = 12, .HighlightBg = 0, .LeftColumn = 4, .FirstRow = 6, .RowLimit = 19,
     .RightColumn = 40, .AltTextFg = 0, .AltTextBg = 0},
    {.TitleColumn = 11, .TitleRow = 3, .TitleFg = 14, .TitleBg = 4, .NameFg = 15, .TextFg = 15, .TextBg = 0,
     .KeyFg = 10, .KeyBg = 0, .HighlightFg = 14, .HighlightBg = 0, .LeftColumn = 5, .FirstRow = 7, .RowLimit = 19,
     .RightColumn = 40, .AltTextFg = 0, .AltTextBg = 0},
    {.TitleColumn = 12, .TitleRow = 3, .TitleFg = 8, .TitleBg = 7, .NameFg = 0, .TextFg = 15, .TextBg = 7,
     .KeyFg = 8, .KeyBg = 7, .HighlightFg = 14, .HighlightBg = 7, .LeftColumn = 5, .FirstRow = 6, .RowLimit = 17,
     .RightColumn = 40, .AltTextFg = 0, .AltTextBg = 0},
    {.TitleColumn = 6, .TitleRow = 2, .TitleFg = 0, .TitleBg = 7, .NameFg = 14, .TextFg = 15, .TextBg = 0,
     .KeyFg = 11, .KeyBg = 0, .HighlightFg = 14, .HighlightBg = 0, .LeftColumn = 9, .FirstRow = 6, .RowLimit = 17,
     .RightColumn = 45, .AltTextFg = 0, .AltTextBg = 0},
}};

// The file area list: the common table with its own rows in style 3 and the
// colours of marked areas.
struct FileAreaChange {
  std::uint8_t FirstRow;
  std::uint8_t RowLimit;
  std::uint8_t AltTextFg;
  std::uint8_t AltTextBg;
};

constexpr std::array<FileAreaChange, 4> kFileAreaChanges = {{
    {.FirstRow = 6, .RowLimit = 19, .AltTextFg = 13, .AltTextBg = 0},
    {.FirstRow = 7, .RowLimit = 19, .AltTextFg = 10, .AltTextBg = 0},
    {.FirstRow = 7, .RowLimit = 19, .AltTextFg = 5, .AltTextBg = 0},
    {.FirstRow = 6, .RowLimit = 17, .AltTextFg = 14, .AltTextBg = 0},
}};

constexpr std::array<StyleLayout, 4> WithChanges(std::array<StyleLayout, 4> layouts,
                                                const std::array<FileAreaChange, 4>& changes) {
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    layouts[i].FirstRow = changes[i].FirstRow;
    layouts[i].RowLimit = changes[i].RowLimit;
    layouts[i].AltTextFg = changes[i].AltTextFg;
    layouts[i].AltTextBg = changes[i].AltTextBg;
  }
  return layouts;
}

constexpr std::array<StyleLayout, 4> kFileAreaLayouts = WithChanges(kCommonLayouts, kFileAreaChanges);

// Which table each kind paints with, in the order of MenuKind.
constexpr std::array<const std::array<StyleLayout, 4>*, kAllMenuKinds.size()> kLayoutsOfKind = {
    &kCommonLayouts, &kCommonLayouts, &kCommonLayouts, &kCommonLayouts, &kCommonLayouts,
    &kCommonLayouts, &kCommonLayouts, &kCommonLayouts, &kCommonLayouts, &kFileAreaLayouts,
};

}  // namespace

StyleLayout LookupStyleLayout(MenuKind kind, LayoutStyle style) {
  const std::size_t index = std::clamp<std::size_t>(style, 1, 4) - 1;
  return (*kLayoutsOfKind[static_cast<std::size_t>(kind)])[index];
}

}  // namespace talovex
