/*
 * Compares every kind and style with a second copy of the layout tables, then checks the page
 * capacities that follow from them. An intended change of layout therefore has to be made here as
 * well.
 */
#include "menus/style_layout.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace talovex {
namespace {

// Tuples supply the comparison that StyleLayout lacks. A field added to the struct goes unchecked
// until it is listed here.
auto Fields(const StyleLayout& l) {
  return std::make_tuple(l.TitleColumn, l.TitleRow, l.TitleFg, l.TitleBg, l.NameFg, l.TextFg, l.TextBg, l.KeyFg,
                         l.KeyBg, l.HighlightFg, l.HighlightBg, l.LeftColumn, l.FirstRow, l.RowLimit, l.RightColumn,
                         l.AltTextFg, l.AltTextBg);
}

// Style 1 to 4, in the field order of StyleLayout.
const StyleLayout kCommon[4] = {
    {11, 3, 14, 5, 15, 11, 0, 14, 0, 12, 0, 4, 6, 19, 40, 0, 0},
    {11, 3, 14, 4, 15, 15, 0, 10, 0, 14, 0, 5, 7, 19, 40, 0, 0},
    {12, 3, 8, 7, 0, 15, 7, 8, 7, 14, 7, 5, 6, 17, 40, 0, 0},
    {6, 2, 0, 7, 14, 15, 0, 11, 0, 14, 0, 9, 6, 17, 45, 0, 0},
};
// Only the last two columns differ from kCommon, except in style 3, where the item rows change as
// well.
const StyleLayout kFileArea[4] = {
    {11, 3, 14, 5, 15, 11, 0, 14, 0, 12, 0, 4, 6, 19, 40, 13, 0},
    {11, 3, 14, 4, 15, 15, 0, 10, 0, 14, 0, 5, 7, 19, 40, 10, 0},
    {12, 3, 8, 7, 0, 15, 7, 8, 7, 14, 7, 5, 7, 19, 40, 5, 0},
    {6, 2, 0, 7, 14, 15, 0, 11, 0, 14, 0, 9, 6, 17, 45, 14, 0},
};

TEST(StyleLayout, EveryKindAndStyle) {
  for (MenuKind kind : kAllMenuKinds) {
    for (const LayoutStyle style : kAllLayoutStyles) {
      // Styles count from 1 and the arrays from 0.
      const StyleLayout& expected = kind == MenuKind::FileAreaList ? kFileArea[style - 1] : kCommon[style - 1];
      EXPECT_EQ(Fields(LookupStyleLayout(kind, style)), Fields(expected))
          << "kind " << static_cast<int>(kind) << " style " << int{style};
    }
  }
}

TEST(StyleLayout, EntriesPerPage) {
  // Two entries per row: style 1 has 2 * (19 - 6) = 26.
  const int common[4] = {26, 24, 22, 22};
  const int file_area[4] = {26, 24, 24, 22};
  for (const LayoutStyle style : kAllLayoutStyles) {
    EXPECT_EQ(LookupStyleLayout(MenuKind::ConferenceList, style).PageCapacity(), common[style - 1]);
    EXPECT_EQ(LookupStyleLayout(MenuKind::FileAreaList, style).PageCapacity(), file_area[style - 1]);
  }
}

}  // namespace
}  // namespace talovex
