/*
 * Keeps the positions and colours of menu pages in tables built at compile time, one row per
 * style, and picks the row for a kind and a style. The file area table is derived from the common
 * one, so an edit to a common row reaches both unless the change table sets that field. A further
 * table points each kind at the layouts it uses. The lookup goes by index without searching, so
 * the order of rows in every table is part of its meaning.
 */
#include "menus/style_layout.hpp"

#include <algorithm>
#include <array>

#include "emu/colour.hpp"

namespace talovex {
namespace {

// Nine kinds share these; the other kinds have no marked-area colours.
constexpr std::array<StyleLayout, kStyleCount> kCommonLayouts = {{
    // Style 1
    {.TitleColumn = 11,
     .TitleRow = 3,
     .TitleFg = kYellow,
     .TitleBg = kMagenta,
     .NameFg = kWhite,
     .TextFg = kLightCyan,
     .TextBg = kBlack,
     .KeyFg = kYellow,
     .KeyBg = kBlack,
     .HighlightFg = kLightRed,
     .HighlightBg = kBlack,
     .LeftColumn = 4,
     .FirstRow = 6,
     .RowLimit = 19,
     .RightColumn = 40,
     .AltTextFg = kBlack,
     .AltTextBg = kBlack},
    // Style 2
    {.TitleColumn = 11,
     .TitleRow = 3,
     .TitleFg = kYellow,
     .TitleBg = kRed,
     .NameFg = kWhite,
     .TextFg = kWhite,
     .TextBg = kBlack,
     .KeyFg = kLightGreen,
     .KeyBg = kBlack,
     .HighlightFg = kYellow,
     .HighlightBg = kBlack,
     .LeftColumn = 5,
     .FirstRow = 7,
     .RowLimit = 19,
     .RightColumn = 40,
     .AltTextFg = kBlack,
     .AltTextBg = kBlack},
    // Style 3
    {.TitleColumn = 12,
     .TitleRow = 3,
     .TitleFg = kDarkGrey,
     .TitleBg = kLightGrey,
     .NameFg = kBlack,
     .TextFg = kWhite,
     .TextBg = kLightGrey,
     .KeyFg = kDarkGrey,
     .KeyBg = kLightGrey,
     .HighlightFg = kYellow,
     .HighlightBg = kLightGrey,
     .LeftColumn = 5,
     .FirstRow = 6,
     .RowLimit = 17,
     .RightColumn = 40,
     .AltTextFg = kBlack,
     .AltTextBg = kBlack},
    // Style 4
    {.TitleColumn = 6,
     .TitleRow = 2,
     .TitleFg = kBlack,
     .TitleBg = kLightGrey,
     .NameFg = kYellow,
     .TextFg = kWhite,
     .TextBg = kBlack,
     .KeyFg = kLightCyan,
     .KeyBg = kBlack,
     .HighlightFg = kYellow,
     .HighlightBg = kBlack,
     .LeftColumn = 9,
     .FirstRow = 6,
     .RowLimit = 17,
     .RightColumn = 45,
     .AltTextFg = kBlack,
     .AltTextBg = kBlack},
}};

// The file area list: the common table with its own rows in style 3 and the
// colours of marked areas.
struct FileAreaChange {
  std::uint8_t FirstRow;
  std::uint8_t RowLimit;
  std::uint8_t AltTextFg;
  std::uint8_t AltTextBg;
};

// All four fields are copied for each style, so values equal to the common ones must be repeated
// here. In style 3 the item rows run from 7 to 18 instead of 6 to 16, which raises a page from 22
// entries to 24.
constexpr std::array<FileAreaChange, kStyleCount> kFileAreaChanges = {{
    {.FirstRow = 6, .RowLimit = 19, .AltTextFg = kLightMagenta, .AltTextBg = kBlack},  // style 1
    {.FirstRow = 7, .RowLimit = 19, .AltTextFg = kLightGreen, .AltTextBg = kBlack},    // style 2
    {.FirstRow = 7, .RowLimit = 19, .AltTextFg = kMagenta, .AltTextBg = kBlack},       // style 3
    {.FirstRow = 6, .RowLimit = 17, .AltTextFg = kYellow, .AltTextBg = kBlack},        // style 4
}};

// The layouts are taken by value, so the changes go into a copy and the common table stays as it
// is. Rows are paired by index, so both tables must list the styles in the same order.
constexpr std::array<StyleLayout, kStyleCount> WithChanges(std::array<StyleLayout, kStyleCount> layouts,
                                                           const std::array<FileAreaChange, kStyleCount>& changes) {
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    layouts[i].FirstRow = changes[i].FirstRow;
    layouts[i].RowLimit = changes[i].RowLimit;
    layouts[i].AltTextFg = changes[i].AltTextFg;
    layouts[i].AltTextBg = changes[i].AltTextBg;
  }
  return layouts;
}

constexpr std::array<StyleLayout, kStyleCount> kFileAreaLayouts = WithChanges(kCommonLayouts, kFileAreaChanges);

// A table sized by kStyleCount but written with fewer rows gets rows of
// zeros, which place entries on no row at all: these checks name the table
// that lacks a style's row.
template <class Row, std::size_t N>
constexpr bool EveryStyleHasItsRow(const std::array<Row, N>& rows) {
  // The second condition also refuses a row limit at or above the first row, which would make
  // PageCapacity zero or negative.
  for (const Row& row : rows)
    if (row.FirstRow == 0 || row.RowLimit <= row.FirstRow) return false;
  return N == kStyleCount;
}
static_assert(EveryStyleHasItsRow(kCommonLayouts), "every style needs its row in kCommonLayouts");
// Checking the changes covers the derived table too, since its FirstRow and RowLimit come from
// here.
static_assert(EveryStyleHasItsRow(kFileAreaChanges), "every style needs its row in kFileAreaChanges");

// Which table each kind paints with.
struct KindLayouts {
  // LookupStyleLayout goes by position and does not read this field.
  MenuKind Kind;
  const std::array<StyleLayout, kStyleCount>* Layouts;
};

// A new kind's row must stand at the index equal to its enum value. The array is sized by the list
// of kinds, so a row left out would leave a null Layouts pointer at the end for the lookup to
// follow.
constexpr std::array<KindLayouts, kAllMenuKinds.size()> kLayoutsOfKind = {{
    {MenuKind::Main, &kCommonLayouts},
    {MenuKind::Doors, &kCommonLayouts},
    {MenuKind::DoorBulletins, &kCommonLayouts},
    {MenuKind::Sysop, &kCommonLayouts},
    {MenuKind::Files, &kCommonLayouts},
    {MenuKind::Bulletins, &kCommonLayouts},
    {MenuKind::Message, &kCommonLayouts},
    {MenuKind::Questionnaire, &kCommonLayouts},
    {MenuKind::ConferenceList, &kCommonLayouts},
    {MenuKind::FileAreaList, &kFileAreaLayouts},
}};
static_assert(RowsInKindOrder(kLayoutsOfKind));

}  // namespace

// Only the style is clamped: 0 gives the row of style 1, and 9 that of style 4. The kind is used
// as an index unchanged, so it must be a real MenuKind value. The caller gets its own copy of the
// row.
StyleLayout LookupStyleLayout(MenuKind kind, LayoutStyle style) {
  const std::size_t index = StyleIndex(std::clamp(style, kFirstStyle, kLastStyle));
  return (*kLayoutsOfKind[static_cast<std::size_t>(kind)].Layouts)[index];
}

}  // namespace talovex
