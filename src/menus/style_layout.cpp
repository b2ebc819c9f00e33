#include "menus/style_layout.hpp"

#include <algorithm>
#include <array>

#include "emu/colour.hpp"

namespace talovex {
namespace {

// Nine kinds share these; the other kinds have no marked-area colours.
constexpr std::array<StyleLayout, 4> kCommonLayouts = {{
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

constexpr std::array<FileAreaChange, 4> kFileAreaChanges = {{
    {.FirstRow = 6, .RowLimit = 19, .AltTextFg = kLightMagenta, .AltTextBg = kBlack},  // style 1
    {.FirstRow = 7, .RowLimit = 19, .AltTextFg = kLightGreen, .AltTextBg = kBlack},    // style 2
    {.FirstRow = 7, .RowLimit = 19, .AltTextFg = kMagenta, .AltTextBg = kBlack},       // style 3
    {.FirstRow = 6, .RowLimit = 17, .AltTextFg = kYellow, .AltTextBg = kBlack},        // style 4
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

// Which table each kind paints with.
struct KindLayouts {
  MenuKind Kind;
  const std::array<StyleLayout, 4>* Layouts;
};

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

StyleLayout LookupStyleLayout(MenuKind kind, LayoutStyle style) {
  const std::size_t index = std::clamp<std::size_t>(style, 1, 4) - 1;
  return (*kLayoutsOfKind[static_cast<std::size_t>(kind)].Layouts)[index];
}

}  // namespace talovex
