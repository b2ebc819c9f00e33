// Paints the program's own screens and writes them as screen files:
// TALOVEX.ANS (the title screen), MENUS.ANS (the style picture) and the four
// templates MENU1.ANS to MENU4.ANS.
//
//   talovex_make_art [directory]             (default: the current directory)
//   talovex_make_art --samples [directory]   SAMPLE1.ANS to SAMPLE4.ANS: a
//                                            main menu page on each template
//
// Each template leaves its title bar and its item area in the colours the
// page is painted in, row 20 plain black for the BBS's prompt and row 24
// black for the status line; the style picture shows the four styles small,
// inside the four places of the moving frame, on light grey shade over
// brown, so erasing the frame leaves it intact.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "menus/menu_kind.hpp"
#include "menus/style_layout.hpp"
#include "screens/style_chooser.hpp"
#include "tools/art_canvas.hpp"

namespace talovex::art {
namespace {

constexpr std::uint8_t kShadeOnBrown = Attribute(kFrameErased.fg, kFrameErased.bg);

// ---------------------------------------------------------------------------
// Pixel pictures: '#' is a pixel, anything else is empty.

using Bitmap = std::vector<std::string_view>;

// The title's letters, 8 pixels wide and 10 high (pixels are square: half a
// character cell each).
const Bitmap kLetterT = {"########", "########", "...##...", "...##...", "...##...",
                         "...##...", "...##...", "...##...", "...##...", "...##..."};
const Bitmap kLetterA = {"..####..", ".######.", "##....##", "##....##", "##....##",
                         "########", "########", "##....##", "##....##", "##....##"};
const Bitmap kLetterL = {"##......", "##......", "##......", "##......", "##......",
                         "##......", "##......", "##......", "########", "########"};
const Bitmap kLetterO = {"..####..", ".######.", "##....##", "##....##", "##....##",
                         "##....##", "##....##", "##....##", ".######.", "..####.."};
const Bitmap kLetterV = {"##....##", "##....##", "##....##", "##....##", "##....##",
                         ".##..##.", ".##..##.", "..####..", "..####..", "...##..."};
const Bitmap kLetterE = {"########", "########", "##......", "##......", "######..",
                         "######..", "##......", "##......", "########", "########"};
const Bitmap kLetterX = {"##....##", "##....##", ".##..##.", "..####..", "...##...",
                         "...##...", "..####..", ".##..##.", "##....##", "##....##"};

// Draws a bitmap with its top left pixel at (x, y); colour_of(row) picks the
// colour of each pixel row.
void DrawBitmap(Canvas& canvas, const Bitmap& bitmap, int x, int y, const std::function<int(int)>& colour_of) {
  for (int r = 0; r < static_cast<int>(bitmap.size()); ++r)
    for (int c = 0; c < static_cast<int>(bitmap[static_cast<std::size_t>(r)].size()); ++c)
      if (bitmap[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#')
        canvas.Pixel(x + c, y + r, colour_of(r));
}

// A picture in colours: each letter of the legend is a pixel of the colour
// given for it; anything else is empty.
void DrawPicture(Canvas& canvas, const Bitmap& picture, int x, int y, std::string_view legend,
                 std::initializer_list<int> colours) {
  for (int r = 0; r < static_cast<int>(picture.size()); ++r)
    for (int c = 0; c < static_cast<int>(picture[static_cast<std::size_t>(r)].size()); ++c) {
      const std::size_t at = legend.find(picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      if (at != std::string_view::npos) canvas.Pixel(x + c, y + r, std::data(colours)[at]);
    }
}

// ---------------------------------------------------------------------------
// Pieces more than one picture uses.

// Glyphs of the code page the art needs beyond the program's own.
constexpr char kCrossGlyph = '\xC5';  // a sparkle's heart
constexpr char kShellGlyph = '\xEF';  // a shell on the sand
constexpr char kTubeGlint = '\xD8';   // light crossing a double tube that runs along
constexpr char kSideGlint = '\xD7';   // light crossing a double tube that runs down

// One step of a shading ramp: a glyph in its colours.
struct Tone {
  char ch;
  std::uint8_t attr;
};

constexpr Tone Shade(char ch, Colour fg, Colour bg) { return {ch, Attribute(fg, bg)}; }

// A ramp from dark to bright in shade glyphs, and for each step the solid
// colour nearest it: a cell whose halves lie far apart on the ramp shows the
// two as a half block, so tongues and crests keep their shape.
struct Ramp {
  std::span<const Tone> tones;
  std::span<const Colour> solids;
  int Last() const { return static_cast<int>(tones.size()) - 1; }
};

// Fire: black, red, light red, yellow and white at the heart.
constexpr Tone kFireTones[] = {
    Shade(' ', kBlack, kBlack),
    Shade(glyph::kLightShade, kRed, kBlack),
    Shade(glyph::kMediumShade, kRed, kBlack),
    Shade(glyph::kDarkShade, kRed, kBlack),
    Shade(' ', kBlack, kRed),
    Shade(glyph::kLightShade, kLightRed, kRed),
    Shade(glyph::kMediumShade, kLightRed, kRed),
    Shade(glyph::kDarkShade, kLightRed, kRed),
    Shade(glyph::kFullBlock, kLightRed, kBlack),
    Shade(glyph::kDarkShade, kYellow, kRed),
    Shade(glyph::kFullBlock, kYellow, kBlack),
    Shade(glyph::kDarkShade, kWhite, kBrown),
    Shade(glyph::kFullBlock, kWhite, kBlack),
};
constexpr Colour kFireSolids[] = {kBlack,    kBlack,    kRed,    kRed,    kRed,   kRed,  kLightRed,
                                  kLightRed, kLightRed, kYellow, kYellow, kWhite, kWhite};
constexpr Ramp kFire{kFireTones, kFireSolids};

// Brushed steel in the grey ramp: dark grey in the shade over black, to
// light grey and white in the light.
constexpr Tone kSteelTones[] = {
    Shade(glyph::kDarkShade, kDarkGrey, kBlack),      Shade(glyph::kFullBlock, kDarkGrey, kBlack),
    Shade(glyph::kDarkShade, kDarkGrey, kLightGrey),  Shade(glyph::kMediumShade, kDarkGrey, kLightGrey),
    Shade(glyph::kLightShade, kDarkGrey, kLightGrey), Shade(' ', kBlack, kLightGrey),
    Shade(glyph::kLightShade, kWhite, kLightGrey),
};
constexpr int kSteelLast = static_cast<int>(std::size(kSteelTones)) - 1;

// Sand: brown in the shade, yellow where the light falls.
constexpr Tone kSandTones[] = {
    Shade(glyph::kMediumShade, kBrown, kBlack), Shade(glyph::kDarkShade, kBrown, kBlack),    Shade(' ', kBlack, kBrown),
    Shade(glyph::kLightShade, kYellow, kBrown), Shade(glyph::kMediumShade, kYellow, kBrown),
};

// The screen in half-cell pixels, each with a level from 0 to kHot.
constexpr int kHot = 48;
struct Field {
  static constexpr int kWidth = kColumns;
  static constexpr int kHeight = 2 * kRows;
  std::vector<int> level = std::vector<int>(kWidth * kHeight, 0);
  int& At(int x, int y) { return level[static_cast<std::size_t>(y * kWidth + x)]; }
  int At(int x, int y) const { return level[static_cast<std::size_t>(y * kWidth + x)]; }
};

// The upper and the lower pixel row of a screen row.
constexpr int UpperPixel(int row) { return 2 * (row - 1); }
constexpr int LowerPixel(int row) { return 2 * (row - 1) + 1; }

// The ramp's step for a level.
int StepOf(const Ramp& ramp, int level) { return (std::clamp(level, 0, kHot) * ramp.Last() + kHot / 2) / kHot; }

// Paints the cells of `area` from the field: each cell the tone of its two
// pixels together, or, where they lie apart, a half block of their colours.
void PaintField(Canvas& canvas, const Field& field, const Ramp& ramp, const Rect& area) {
  for (int row = area.top; row <= area.bottom; ++row)
    for (int col = area.left; col <= area.right; ++col) {
      const int top = StepOf(ramp, field.At(col - 1, UpperPixel(row)));
      const int bottom = StepOf(ramp, field.At(col - 1, LowerPixel(row)));
      const Colour upper = ramp.solids[static_cast<std::size_t>(top)];
      const Colour lower = ramp.solids[static_cast<std::size_t>(bottom)];
      const Colour darker = top < bottom ? upper : lower;
      if (upper != lower && std::abs(top - bottom) >= 2 && !(darker & kBrightBit)) {
        const bool lit_above = top > bottom;
        canvas.Put(col, row, lit_above ? glyph::kUpperHalfBlock : glyph::kLowerHalfBlock,
                   Attribute(lit_above ? upper : lower, darker));
      } else {
        const Tone& tone = ramp.tones[static_cast<std::size_t>((top + bottom + 1) / 2)];
        canvas.Put(col, row, tone.ch, tone.attr);
      }
    }
}

// Smooth noise along a line: stable random values `period` apart, joined by
// straight lines, from 0 to 999.
int SmoothNoise(int x, int period, int salt) {
  const int cell = x / period;
  const int at = x % period;
  const int a = static_cast<int>(Noise(cell, 0, salt) % 1000);
  const int b = static_cast<int>(Noise(cell + 1, 0, salt) % 1000);
  return a + (b - a) * at / period;
}

// Tongues of fire on `field` rising from the pixel row `base`: at column x
// a tongue reach(x) pixels high, root(x) hot at its root and dying away to
// its tip, the heat flickering by a little drawn from `rng`. Where the field
// is hotter already it stays so.
template <class Reach, class Root>
void Flames(Field& field, int base, const Reach& reach, const Root& root, Rng& rng) {
  for (int x = 0; x < Field::kWidth; ++x) {
    const int height = std::max(1, reach(x));
    for (int y = std::max(0, base - height); y <= base; ++y) {
      const int heat = root(x) * (height - (base - y)) / height + rng.Below(5) - 2;
      field.At(x, y) = std::max(field.At(x, y), std::clamp(heat, 0, kHot));
    }
  }
}

// How high a tongue reaches at column x: from `low` to `high` pixels, in
// swells of a few columns, the tallest few and far between.
int TongueReach(int x, int salt, int low, int high) {
  const int swell = (2 * SmoothNoise(x, 3, salt) + SmoothNoise(x, 9, salt + 1)) / 3;
  return low + (high - low) * std::max(0, swell - 250) / 750;
}

// How hot the fuel burns at column x: from `low` to kHot, unevenly.
int RootHeat(int x, int salt, int low) { return low + (kHot - low) * SmoothNoise(x, 2, salt) / 1000; }

// Stars on black: mostly faint points, now and then a bright one.
void Stars(Canvas& canvas, const Rect& sky, int salt) {
  for (int r = sky.top; r <= sky.bottom; ++r)
    for (int c = sky.left; c <= sky.right; ++c) {
      const std::uint32_t n = Noise(c, r, salt) % 1000;
      if (n < 28)
        canvas.Put(c, r, glyph::kMiddleDot, Attribute(kDarkGrey, kBlack));
      else if (n < 34)
        canvas.Put(c, r, glyph::kBullet, Attribute(kLightGrey, kBlack));
      else if (n < 36)
        canvas.Put(c, r, '*', Attribute(kWhite, kBlack));
    }
}

// A sparkle on black: a white heart, arms of light cyan fading to cyan and
// a faint point beyond each, as far as the arms have room in `sky`.
void Sparkle(Canvas& canvas, int col, int row, int reach, const Rect& sky) {
  const auto put = [&](int c, int r, char ch, Colour fg) {
    if (c >= sky.left && c <= sky.right && r >= sky.top && r <= sky.bottom) canvas.Put(c, r, ch, Attribute(fg, kBlack));
  };
  for (const int side : {-1, 1}) {
    for (int i = 1; i <= reach; ++i) put(col + side * i, row, glyph::kHorizontal, i == 1 ? kLightCyan : kCyan);
    put(col + side * (reach + 1), row, glyph::kMiddleDot, kCyan);
    put(col, row + side, glyph::kVertical, kLightCyan);
  }
  put(col, row, kCrossGlyph, kWhite);
}

// Points of light scattered over the black cells of `sky`: about one cell
// in `rarity`.
void Glints(Canvas& canvas, const Rect& sky, int rarity, std::uint32_t seed, std::initializer_list<Colour> colours) {
  Rng rng(seed);
  static constexpr char kGlints[] = {glyph::kMiddleDot, glyph::kBullet, glyph::kDegree};
  for (int r = sky.top; r <= sky.bottom; ++r)
    for (int c = sky.left; c <= sky.right; ++c) {
      const bool lit = rng.Below(rarity) == 0;
      const char ch = kGlints[rng.Below(3)];
      const Colour fg = std::data(colours)[rng.Below(static_cast<int>(colours.size()))];
      if (lit && canvas.At(c, r) == Cell{' ', Attribute(kLightGrey, kBlack)})
        canvas.Put(c, r, ch, Attribute(fg, kBlack));
    }
}

// The sea on the rows of `area`: waves of uneven length along its top,
// some breaking in white foam, the deep below them rippled with cyan, and
// along its bottom the seabed: dunes of sand, yellow where the light falls
// on them and brown below, with stones and shells.
void Sea(Canvas& canvas, const Rect& area, int salt) {
  Rng rng(static_cast<std::uint32_t>(40 + salt));
  const int top = UpperPixel(area.top), bottom = LowerPixel(area.bottom - 1);
  // Waves one after another, each of a length and a height of its own,
  // steep in front and long behind; the tallest break in foam.
  int wave_start = area.left - rng.Below(4), wave_length = 0, wave_height = 0;
  for (int c = area.left; c <= area.right; ++c) {
    if (c >= wave_start + wave_length) {
      wave_start = c;
      wave_length = 4 + rng.Below(7);
      wave_height = 1 + rng.Below(2);
    }
    const int at = c - wave_start, rise = std::max(1, wave_length / 3);
    const int lift = at < rise ? (wave_height * (at + 1) + rise - 1) / rise
                               : (wave_height * (wave_length - at) + 1) / (wave_length - rise);
    const int surface = top + 2 - std::clamp(lift, 0, 2);
    const bool foam = lift == 2 && at == rise - 1;
    for (int y = top; y <= bottom; ++y) {
      const int colour = y < surface                    ? -1
                         : y == surface                 ? (foam ? kWhite : kLightCyan)
                         : y == surface + 1 && lift > 0 ? kCyan
                                                        : kBlue;
      canvas.Pixel(c, y, colour);
    }
    // The sand, lit on the dunes' crests and in shade between them, and
    // the highest crests showing in the water above.
    const int dune = SmoothNoise(c, 9, salt + 2);
    const int light = (dune * 3 + static_cast<int>(Noise(c, area.bottom, salt + 3) % 1000)) / 4;
    const Tone& sand = kSandTones[static_cast<std::size_t>(std::clamp((light - 150) / 150, 0, 4))];
    canvas.Put(c, area.bottom, sand.ch, sand.attr);
    if (dune > 700 && canvas.At(c, area.bottom - 1) == Cell{' ', Attribute(kBlack, kBlue)})
      canvas.Put(c, area.bottom - 1, glyph::kLowerHalfBlock, Attribute(dune > 850 ? kYellow : kBrown, kBlue));
    const int thing = rng.Below(36);
    if (thing == 0) canvas.Put(c, area.bottom, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kBrown));
    if (thing == 1) canvas.Put(c, area.bottom, kShellGlyph, Attribute(kWhite, kBrown));
  }
  // Whole cells of the deep rippled.
  for (int r = area.top; r < area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) {
      const int ripple = rng.Below(12);
      if (ripple < 3 && canvas.At(c, r) == Cell{' ', Attribute(kBlack, kBlue)})
        canvas.Put(c, r, ripple ? glyph::kLightShade : glyph::kMediumShade, Attribute(kCyan, kBlue));
    }
}

// Weed swaying up from the seabed at column `col`, `height` rows from the
// row `bottom` up, over whatever is behind it.
void Weed(Canvas& canvas, int col, int bottom, int height, int salt) {
  for (int i = 0; i < height; ++i)
    canvas.PutOver(col, bottom - i, (i + salt) % 2 ? ')' : '(', i == height - 1 ? kLightGreen : kGreen);
}

// ---------------------------------------------------------------------------
// The templates. Each leaves, in the colours the page is drawn in, the row
// of its title from the title column on, and its item rows across both
// columns; rows 22 to 25 are the sysop's only (the page is rows 1 to 21),
// and row 24 stays black for the status line. Row 20 holds no art: a page's
// rows land one row lower on the caller's screen, and the page leaves the
// cursor at the start of the caller's row 21, where the BBS writes its
// prompt.

// The cells a style's items may use, for every kind, with the gutter left
// of them: the item rows of the kind that starts highest to the one that
// ends lowest.
Rect ItemAreaOf(LayoutStyle style, int right) {
  const StyleLayout common = LookupStyleLayout(MenuKind::Main, style);
  const StyleLayout areas = LookupStyleLayout(MenuKind::FileAreaList, style);
  return {common.LeftColumn - 1, std::min(common.FirstRow, areas.FirstRow), right,
          std::max(common.RowLimit, areas.RowLimit) - 1};
}

// The title bar: the style's title colours from `left` to `right` on the
// title row.
void TitleBar(Canvas& canvas, LayoutStyle style, int left, int right) {
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
  canvas.Fill({left, layout.TitleRow, right, layout.TitleRow}, ' ', Attribute(layout.TitleFg, layout.TitleBg));
}

void ClearItemArea(Canvas& canvas, LayoutStyle style, int right) {
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
  canvas.Fill(ItemAreaOf(style, right), ' ', Attribute(layout.TextFg, layout.TextBg));
}

// Style 1: neon. A bevelled sign, magenta lit to light magenta with a white
// highlight along its top, sparkles about it; the items stand in a double
// tube of light magenta glowing into the dark, and below the prompt's row
// the sign's light lies on the wet street.
Canvas NeonTemplate() {
  Canvas canvas;
  constexpr int kLeft = 8, kRight = 68;
  // The plate, from the top: a white highlight, light magenta, the magenta
  // face the title is written on, its lower edge, and its shadow.
  for (int c = kLeft + 1; c <= kRight - 1; ++c) canvas.Put(c, 1, glyph::kLowerHalfBlock, Attribute(kWhite, kBlack));
  for (int c = kLeft; c <= kRight; ++c) {
    canvas.Put(c, 2, glyph::kUpperHalfBlock, Attribute(kLightMagenta, kMagenta));
    canvas.Put(c, 4, glyph::kUpperHalfBlock, Attribute(kMagenta, kBlack));
  }
  TitleBar(canvas, 1, kLeft, kRight);
  canvas.Put(kLeft, 1, glyph::kLowerHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(kRight, 1, glyph::kLowerHalfBlock, Attribute(kLightMagenta, kBlack));
  // Its edges: lit on the left, in shade on the right.
  canvas.Put(kLeft - 1, 2, glyph::kRightHalfBlock, Attribute(kWhite, kBlack));
  canvas.Put(kLeft - 1, 3, glyph::kRightHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(kRight + 1, 2, glyph::kLeftHalfBlock, Attribute(kMagenta, kBlack));
  canvas.Put(kRight + 1, 3, glyph::kLeftHalfBlock, Attribute(kMagenta, kBlack));
  canvas.Put(kRight + 1, 4, glyph::kUpperHalfBlock, Attribute(kDarkGrey, kBlack));
  for (int c = kLeft; c <= kRight; ++c) canvas.Put(c, 4, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kMagenta));
  canvas.Put(kLeft - 1, 4, glyph::kUpperHalfBlock, Attribute(kMagenta, kBlack));
  // Its glow fading off both ends.
  static constexpr char kFade[] = {glyph::kDarkShade, glyph::kMediumShade, glyph::kLightShade};
  for (int i = 0; i < 3; ++i) {
    canvas.Put(kLeft - 2 - i, 3, kFade[i], Attribute(kMagenta, kBlack));
    canvas.Put(kRight + 2 + i, 3, kFade[i], Attribute(kMagenta, kBlack));
  }

  canvas.Box({2, 5, 79, 19}, kDoubleBox, Attribute(kLightMagenta, kBlack));
  for (const auto& [c, r] : {std::pair{2, 5}, std::pair{79, 5}, std::pair{2, 19}, std::pair{79, 19}})
    canvas.PutOver(c, r, canvas.At(c, r).ch, kWhite);
  ClearItemArea(canvas, 1, 78);
  // The tube's glow outside it, brightest half way down.
  for (int r = 6; r <= 18; ++r)
    for (const int c : {1, 80})
      canvas.Put(c, r, std::abs(r - 12) < 3 ? glyph::kMediumShade : glyph::kLightShade, Attribute(kMagenta, kBlack));
  // Glints where the light catches the tube.
  for (const int c : {14, 57, 71}) canvas.Put(c, 5, kTubeGlint, Attribute(kWhite, kBlack));
  for (const int c : {23, 62}) canvas.Put(c, 19, kTubeGlint, Attribute(kWhite, kBlack));
  canvas.Put(2, 9, kSideGlint, Attribute(kWhite, kBlack));
  canvas.Put(79, 15, kSideGlint, Attribute(kWhite, kBlack));
  canvas.Text(35, 19,
              std::string{glyph::kVerticalSingleLeftDouble, ' ', glyph::kSmallSquare, ' ', glyph::kSmallSquare, ' ',
                          glyph::kSmallSquare, ' ', glyph::kVerticalSingleRightDouble},
              Attribute(kLightMagenta, kBlack));
  canvas.Put(37, 19, glyph::kSmallSquare, Attribute(kYellow, kBlack));
  canvas.Put(39, 19, glyph::kSmallSquare, Attribute(kLightCyan, kBlack));
  canvas.Put(41, 19, glyph::kSmallSquare, Attribute(kLightRed, kBlack));

  // Sparkles on the black about the sign.
  const Rect sky_left{1, 1, kLeft - 5, 4}, sky_right{kRight + 5, 1, 80, 4};
  Glints(canvas, sky_left, 5, 11, {kMagenta, kLightMagenta, kCyan, kDarkGrey});
  Glints(canvas, sky_right, 5, 12, {kMagenta, kLightMagenta, kCyan, kDarkGrey});
  Sparkle(canvas, 3, 2, 1, sky_left);
  Sparkle(canvas, 77, 3, 2, sky_right);
  canvas.Put(76, 1, glyph::kBullet, Attribute(kWhite, kBlack));
  canvas.Put(1, 4, glyph::kBullet, Attribute(kLightCyan, kBlack));

  // The reflection, below the prompt's row: the sign's light lying broken
  // on a wet street, brightest under the sign.
  Rng rng(13);
  for (int c = 2; c <= 79; ++c) {
    const bool under_plate = c >= kLeft && c <= kRight;
    const int light = SmoothNoise(c, 4, 14) + rng.Below(400) + (under_plate ? 250 : -250);
    const Tone streak = light > 1150  ? Shade(glyph::kUpperHalfBlock, kLightMagenta, kBlack)
                        : light > 850 ? Shade(glyph::kUpperHalfBlock, kMagenta, kBlack)
                        : light > 600 ? Shade(glyph::kLightShade, kMagenta, kBlack)
                        : light > 450 ? Shade(glyph::kLightShade, kBlue, kBlack)
                                      : Shade(' ', kBlack, kBlack);
    canvas.Put(c, 21, streak.ch, streak.attr);
  }
  return canvas;
}

// Style 2: inferno. A fire burns above the items and up the walls of their
// pit: black through red and light red to yellow and a white heart, licking
// up in tongues of uneven height around a red plate for the title, from
// beds of glowing fuel under the plate and along the floor of the pit.
Canvas InfernoTemplate() {
  Canvas canvas;
  const Rect pit = ItemAreaOf(2, 77);
  constexpr int kPlateLeft = 8, kPlateRight = 68;
  Field fire;
  Rng rng(2);
  // Above the items the fire burns from under the plate up past it; on the
  // floor of the pit low, and up its walls high, their outer columns
  // highest.
  Flames(
      fire, LowerPixel(6), [](int x) { return TongueReach(x, 21, 6, 22); },
      [](int x) { return RootHeat(x, 31, kHot * 2 / 5); }, rng);
  Flames(
      fire, LowerPixel(19),
      [&pit](int x) {
        const int wall = std::max(pit.left - 1 - x, x + 1 - pit.right);  // 1 beside the pit, 3 at the screen's edge
        return wall > 0 ? 10 + 4 * std::min(wall, 3) + TongueReach(x, 22, 0, 8) : TongueReach(x, 23, 2, 6);
      },
      [](int x) { return RootHeat(x, 32, kHot / 2); }, rng);
  PaintField(canvas, fire, kFire, {1, 1, 80, 19});

  // The plate, charred black at its edges.
  TitleBar(canvas, 2, kPlateLeft, kPlateRight);
  for (int x = kPlateLeft - 1; x <= kPlateRight + 1; ++x) {
    canvas.Pixel(x, LowerPixel(2), kBlack);
    canvas.Pixel(x, UpperPixel(4), kBlack);
  }
  canvas.Put(kPlateLeft - 1, 3, glyph::kRightHalfBlock, Attribute(kRed, kBlack));
  canvas.Put(kPlateRight + 1, 3, glyph::kLeftHalfBlock, Attribute(kRed, kBlack));
  ClearItemArea(canvas, 2, pit.right);
  // Sparks flying up out of the flames.
  for (int i = 0; i < 24; ++i) {
    const int c = 1 + rng.Below(80);
    const int r = 1 + rng.Below(2);
    const Colour fg = rng.Below(2) ? kYellow : kLightRed;
    if (canvas.At(c, r).ch == ' ' && canvas.Background(c, r) == kBlack)
      canvas.Put(c, r, rng.Below(3) ? glyph::kMiddleDot : glyph::kBullet, Attribute(fg, kBlack));
  }
  // Embers below the prompt's row, dying out towards the ends.
  for (int c = 2; c <= 79; ++c) {
    const int glow = SmoothNoise(c, 5, 24) - 12 * std::max(0, std::abs(c - 40) - 20) + rng.Below(300);
    const Tone ember = glow > 950   ? Shade(glyph::kUpperHalfBlock, kLightRed, kBlack)
                       : glow > 800 ? Shade(glyph::kUpperHalfBlock, kRed, kBlack)
                       : glow > 650 ? Shade(glyph::kLightShade, kRed, kBlack)
                       : glow > 560 ? Shade(glyph::kMiddleDot, rng.Below(2) ? kYellow : kLightRed, kBlack)
                                    : Shade(' ', kBlack, kBlack);
    canvas.Put(c, 21, ember.ch, ember.attr);
  }
  return canvas;
}

// Style 3: steel. A plate of brushed steel, lit from above, held by rivets:
// a raised name plate for the title and a recess pressed into it for the
// items, its upper and left walls in shade and its lower and right walls
// catching the light.
// A recess's walls: in shade above and on the left, lit on the right, and
// below in `lit_below` (on the template the plate's dark edge shows there).
void SteelRecessWalls(Canvas& canvas, const Rect& recess, std::uint8_t lit_below) {
  for (int c = recess.left - 1; c <= recess.right + 1; ++c) {
    canvas.Put(c, recess.top - 1, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kLightGrey));
    canvas.Put(c, recess.bottom + 1, glyph::kUpperHalfBlock, lit_below);
  }
  for (int row = recess.top; row <= recess.bottom; ++row) {
    canvas.Put(recess.left - 1, row, glyph::kRightHalfBlock, Attribute(kDarkGrey, kLightGrey));
    canvas.Put(recess.right + 1, row, glyph::kLeftHalfBlock, Attribute(kWhite, kLightGrey));
  }
}

Canvas SteelTemplate() {
  Canvas canvas;
  // The brushing: along each row streaks of their own lengths, each a
  // step lighter or darker than the light falling there, some of them fine
  // lines. The light falls from above: the top rail shines along its
  // middle and dims to its lower edge, the side rails dim downwards.
  Rng rng(3);
  static constexpr int kRailLight[] = {3, 4, 3, 2, 2};
  for (int r = 1; r <= 19; ++r) {
    const int lit = r <= 5 ? kRailLight[r - 1] : 3 - (r - 6) * 3 / 12;
    for (int c = 1; c <= 80;) {
      const int length = 3 + rng.Below(12);
      const int step = rng.Below(5) - 2;  // -2 to 2, the far ones rare
      const int shift = step == 2 ? 1 : step == -2 ? -1 : 0;
      const bool line = rng.Below(3) == 0 && shift != 0 && r <= 5;  // too short for a line down the sides
      const int level = std::clamp(lit + shift, 0, kSteelLast);
      const Tone tone = line ? (shift > 0 ? Shade(glyph::kUpperHalfBlock, kWhite, kLightGrey)
                                          : Shade(glyph::kLowerHalfBlock, kDarkGrey, kLightGrey))
                             : kSteelTones[static_cast<std::size_t>(level)];
      for (int i = 0; i < length && c <= 80; ++i, ++c) canvas.Put(c, r, tone.ch, tone.attr);
    }
  }
  // The plate's lower edge, in the dark.
  for (int c = 1; c <= 80; ++c) canvas.Put(c, 19, glyph::kUpperHalfBlock, Attribute(kLightGrey, kBlack));

  // The name plate, raised: a highlight above it, shade below and right.
  constexpr int kPlateLeft = 9, kPlateRight = 69;
  TitleBar(canvas, 3, kPlateLeft, kPlateRight);
  for (int c = kPlateLeft; c <= kPlateRight; ++c) {
    canvas.Put(c, 2, glyph::kLowerHalfBlock, Attribute(kWhite, kLightGrey));
    canvas.Put(c, 4, glyph::kUpperHalfBlock, Attribute(kDarkGrey, kLightGrey));
  }
  canvas.Put(kPlateLeft - 1, 3, glyph::kRightHalfBlock, Attribute(kWhite, kLightGrey));
  canvas.Put(kPlateRight + 1, 3, glyph::kLeftHalfBlock, Attribute(kDarkGrey, kLightGrey));
  canvas.Put(kPlateRight + 1, 4, glyph::kUpperHalfBlock, Attribute(kDarkGrey, kLightGrey));

  // The recess for the items: its walls in shade above and on the left,
  // lit below and on the right.
  const Rect recess = ItemAreaOf(3, 76);
  ClearItemArea(canvas, 3, recess.right);
  SteelRecessWalls(canvas, recess, Attribute(kWhite, kBlack));
  canvas.Put(recess.right + 1, recess.top - 1, glyph::kLowerHalfBlock, Attribute(kWhite, kLightGrey));

  // Rivets down the sides and beside the plate, catching the light.
  for (const int c : {1, 80})
    for (int r = 2; r <= 18; r += 4) canvas.Put(c, r, glyph::kSmallSquare, Attribute(kWhite, kLightGrey));
  for (const int c : {4, 75}) canvas.Put(c, 3, glyph::kSmallSquare, Attribute(kWhite, kLightGrey));
  for (int c = 6; c <= 76; c += 14) canvas.Put(c, 1, glyph::kSmallSquare, Attribute(kWhite, kLightGrey));
  return canvas;
}

// Style 4: ocean. A grey name plate over its shadow, a sailing boat on the
// horizon beside it, bubbles rising on the left, and along the bottom waves
// breaking over the deep, fish in it, and a seabed of sand with weed and
// stones.
Canvas OceanTemplate() {
  Canvas canvas;
  // The plate over its shadow, one pixel down and two columns right, with
  // rounded corners.
  constexpr int kPlateRight = 64;
  for (int x = 6; x <= kPlateRight + 2; ++x)
    for (int y = 2; y <= 5; ++y) canvas.Pixel(x, y, kBlue);
  for (int x = 4; x <= kPlateRight; ++x)
    for (int y = 1; y <= 4; ++y)
      if (!((x == 4 || x == kPlateRight) && (y == 1 || y == 4))) canvas.Pixel(x, y, kLightGrey);
  TitleBar(canvas, 4, 5, kPlateRight - 1);
  canvas.Fill({8, 4, 80, 4}, glyph::kHorizontal, Attribute(kCyan, kBlack));
  static const Bitmap kBoat = {
      ".......w.....", "......ww.....", ".....www..r..", "....wwww.rr..",
      "...wwwww.rrr.", ".......m.....", "bbbbbbbbbbbbb", ".bbbbbbbbbbb.",
  };
  DrawPicture(canvas, kBoat, 67, 0, "wrmb", {kWhite, kLightRed, kBrown, kBrown});
  canvas.Put(66, 4, glyph::kAlmostEqual, Attribute(kLightCyan, kBlack));
  canvas.Put(80, 4, glyph::kAlmostEqual, Attribute(kLightCyan, kBlack));
  ClearItemArea(canvas, 4, 80);
  // Bubbles, smaller as they rise.
  static constexpr struct {
    int col, row;
    char ch;
    Colour fg;
  } kBubbles[] = {
      {4, 5, glyph::kMiddleDot, kCyan},
      {6, 6, glyph::kBullet, kCyan},
      {3, 7, glyph::kDegree, kCyan},
      {5, 9, 'o', kCyan},
      {3, 10, glyph::kMiddleDot, kLightCyan},
      {6, 11, 'o', kLightCyan},
      {4, 12, glyph::kDegree, kCyan},
      {2, 13, 'o', kLightCyan},
      {5, 14, 'O', kLightCyan},
      {3, 16, 'O', kCyan},
  };
  for (const auto& b : kBubbles) canvas.Put(b.col, b.row, b.ch, Attribute(b.fg, kBlack));
  Sea(canvas, {1, 17, 80, 19}, 4);
  for (const auto& [col, height] :
       {std::pair{2, 5}, std::pair{5, 7}, std::pair{7, 3}, std::pair{74, 2}, std::pair{77, 2}})
    Weed(canvas, col, 18, height, col);
  // Fish in the deep.
  canvas.Text(60, 18, std::string("><(((") + glyph::kDegree + ">", Attribute(kYellow, kBlue));
  canvas.Text(28, 18, std::string("<") + glyph::kDegree + ")><", Attribute(kLightMagenta, kBlue));
  return canvas;
}

// ---------------------------------------------------------------------------
// The title screen.

Canvas TitleScreen() {
  Canvas canvas;
  canvas.Box({1, 1, 80, 21}, kDoubleBox, Attribute(kLightBlue, kBlack));
  Stars(canvas, {2, 2, 79, 20}, 1);

  // The name in big letters over their blue shadow, one pixel down and right;
  // no stars behind them.
  const Bitmap* const letters[] = {&kLetterT, &kLetterA, &kLetterL, &kLetterO, &kLetterV, &kLetterE, &kLetterX};
  static constexpr Colour kGradient[10] = {kWhite,  kWhite,    kYellow,   kYellow, kYellow,
                                           kYellow, kLightRed, kLightRed, kRed,    kRed};
  constexpr int kLogoX = 7;
  constexpr int kLogoY = 6;  // pixel rows 6 to 16: screen rows 4 to 9
  canvas.Fill({kLogoX - 1, 4, kLogoX + 69, 9}, ' ', Attribute(kLightGrey, kBlack));
  for (int i = 0; i < 7; ++i)
    DrawBitmap(canvas, *letters[i], kLogoX + i * 10 + 1, kLogoY + 1, [](int) { return kBlue; });
  for (int i = 0; i < 7; ++i)
    DrawBitmap(canvas, *letters[i], kLogoX + i * 10, kLogoY, [](int r) { return kGradient[r]; });

  canvas.Fill({12, 11, 69, 11}, glyph::kHorizontal, Attribute(kBlue, kBlack));
  canvas.Centre(2, 79, 11, " TriBBS Custom Menu Maker ", Attribute(kYellow, kBlack));
  canvas.Centre(2, 79, 13, "Colour ANSI menus for every security level of your board", Attribute(kLightCyan, kBlack));
  canvas.Centre(2, 79, 15,
                std::string("Ten menus ") + glyph::kMiddleDot + " Four layout styles " + glyph::kMiddleDot +
                    " As many pages as it takes",
                Attribute(kLightGrey, kBlack));
  canvas.Fill({24, 17, 57, 19}, ' ', Attribute(kLightGrey, kBlue));
  canvas.Box({24, 17, 57, 19}, kSingleBox, Attribute(kLightBlue, kBlue));
  canvas.Centre(25, 56, 18, std::string("Version 1.0 ") + glyph::kVertical + " Linux edition",
                Attribute(kWhite, kBlue));
  for (int c = 25; c <= 58; ++c) canvas.Put(c, 20, glyph::kUpperHalfBlock, Attribute(kDarkGrey, kBlack));
  canvas.Put(58, 18, glyph::kFullBlock, Attribute(kDarkGrey, kBlack));
  canvas.Put(58, 19, glyph::kFullBlock, Attribute(kDarkGrey, kBlack));
  canvas.Centre(1, 80, 22, "Start it with /r to build every menu unattended, in random styles.",
                Attribute(kDarkGrey, kBlack));
  return canvas;
}

// ---------------------------------------------------------------------------
// The style picture: the four styles small, inside the frame's four places.

Rect InsideOf(const Rect& frame) { return {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}; }

// Two sample entries a row in a preview, on the rows of `area`, with one
// entry for the Sysop.
void SampleItems(Canvas& canvas, const Rect& area, std::uint8_t bracket, std::uint8_t key, std::uint8_t text,
                 std::uint8_t highlight, bool numbered) {
  static constexpr const char* kEntries[][2] = {
      {"M", "Mail"},  {"F", "Files"}, {"B", "News"}, {"D", "Doors"},
      {"P", "Sysop"}, {"W", "Who"},   {"C", "Chat"}, {"G", "Bye"},
  };
  const int half = area.width() / 2;
  const int rows = area.bottom - area.top + 1;
  for (int i = 0; i < rows * 2 && i < 8; ++i) {
    const int col = area.left + 1 + (i % 2) * half;
    const int row = area.top + i / 2;
    const std::string marker = numbered ? std::to_string(i + 1) : kEntries[i][0];
    canvas.Text(col, row, "[", bracket);
    canvas.Text(col + 1, row, marker, key);
    canvas.Text(col + 1 + static_cast<int>(marker.size()), row, "]", bracket);
    const std::string_view name = kEntries[i][1];
    canvas.Text(col + 3 + static_cast<int>(marker.size()), row, name,
                name.find("Sysop") != std::string_view::npos ? highlight : text);
  }
}

// The style's number and name on the bottom row inside the frame.
void Label(Canvas& canvas, const Rect& inside, int style, std::string_view name, std::uint8_t attr) {
  const std::string text = std::to_string(style) + " " + glyph::kMiddleDot + " " + std::string(name);
  canvas.Fill({inside.left, inside.bottom, inside.right, inside.bottom}, ' ', attr);
  canvas.Centre(inside.left, inside.right, inside.bottom, text, attr);
}

void NeonPreview(Canvas& canvas, const Rect& inside) {
  const int l = inside.left, r = inside.right, t = inside.top;
  canvas.Fill(inside, ' ', Attribute(kLightGrey, kBlack));
  for (int c = l + 4; c <= r - 4; ++c) canvas.Put(c, t, glyph::kLowerHalfBlock, Attribute(kWhite, kBlack));
  canvas.Fill({l + 3, t + 1, r - 3, t + 1}, ' ', Attribute(kYellow, kMagenta));
  for (int c = l + 3; c <= r - 3; ++c) canvas.Put(c, t + 2, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kMagenta));
  canvas.Put(l + 3, t, glyph::kLowerHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(r - 3, t, glyph::kLowerHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(l + 2, t + 1, glyph::kRightHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(r - 2, t + 1, glyph::kLeftHalfBlock, Attribute(kMagenta, kBlack));
  canvas.Put(l + 1, t + 1, glyph::kLightShade, Attribute(kMagenta, kBlack));
  canvas.Put(r - 1, t + 1, glyph::kLightShade, Attribute(kMagenta, kBlack));
  canvas.Put(l, t, kCrossGlyph, Attribute(kWhite, kBlack));
  canvas.Put(r, t + 2, kCrossGlyph, Attribute(kWhite, kBlack));
  canvas.Put(r, t, glyph::kMiddleDot, Attribute(kLightCyan, kBlack));
  canvas.Text(l + 4, t + 1, "MAIN MENU : ", Attribute(kYellow, kMagenta));
  canvas.Text(l + 16, t + 1, "BBS", Attribute(kWhite, kMagenta));
  canvas.Box({l, t + 3, r, t + 7}, kDoubleBox, Attribute(kLightMagenta, kBlack));
  for (const int c : {l, r})
    for (const int row : {t + 3, t + 7}) canvas.PutOver(c, row, canvas.At(c, row).ch, kWhite);
  SampleItems(canvas, {l + 1, t + 4, r - 1, t + 6}, Attribute(kLightCyan, kBlack), Attribute(kYellow, kBlack),
              Attribute(kLightCyan, kBlack), Attribute(kLightRed, kBlack), false);
  Label(canvas, inside, 1, "Neon", Attribute(kWhite, kMagenta));
}

void InfernoPreview(Canvas& canvas, const Rect& inside) {
  const int l = inside.left, r = inside.right, t = inside.top;
  const Rect pit{l + 1, t + 2, r - 1, t + 6};
  const Rect burning{l, t, r, t + 7};
  Field fire;
  Rng rng(5);
  Flames(
      fire, LowerPixel(t + 1), [](int x) { return TongueReach(x, 25, 2, 7); },
      [](int x) { return RootHeat(x, 35, kHot * 3 / 4); }, rng);
  Flames(
      fire, LowerPixel(t + 7), [&](int x) { return x + 1 == l || x + 1 == r ? 10 : TongueReach(x, 26, 1, 4); },
      [](int x) { return RootHeat(x, 36, kHot / 2); }, rng);
  PaintField(canvas, fire, kFire, burning);
  canvas.Fill({l + 2, t + 1, r - 2, t + 1}, ' ', Attribute(kYellow, kRed));
  canvas.Text(l + 3, t + 1, "MAIN MENU : ", Attribute(kYellow, kRed));
  canvas.Text(l + 15, t + 1, "BBS", Attribute(kWhite, kRed));
  canvas.Fill(pit, ' ', Attribute(kLightGrey, kBlack));
  SampleItems(canvas, {l + 1, t + 3, r - 1, t + 6}, Attribute(kWhite, kBlack), Attribute(kLightGreen, kBlack),
              Attribute(kWhite, kBlack), Attribute(kYellow, kBlack), false);
  Label(canvas, inside, 2, "Inferno", Attribute(kYellow, kRed));
}

void SteelPreview(Canvas& canvas, const Rect& inside) {
  const int l = inside.left, r = inside.right, t = inside.top, b = inside.bottom;
  for (int row = t; row < b; ++row)
    for (int c = l; c <= r; ++c) {
      const int streak = SmoothNoise(c, 5 + row % 4, 50 + row) + static_cast<int>(Noise(c, row, 51) % 500);
      const Tone& tone = kSteelTones[static_cast<std::size_t>(std::clamp(streak * 4 / 1500, 0, 4))];
      canvas.Put(c, row, tone.ch, tone.attr);
    }
  canvas.Fill({l + 3, t + 1, r - 3, t + 1}, ' ', Attribute(kDarkGrey, kLightGrey));
  for (int c = l + 3; c <= r - 3; ++c) {
    canvas.Put(c, t, glyph::kLowerHalfBlock, Attribute(kWhite, kLightGrey));
    canvas.Put(c, t + 2, glyph::kUpperHalfBlock, Attribute(kDarkGrey, kLightGrey));
  }
  canvas.Text(l + 4, t + 1, "MAIN MENU : ", Attribute(kDarkGrey, kLightGrey));
  canvas.Text(l + 16, t + 1, "BBS", Attribute(kBlack, kLightGrey));
  const Rect recess{l + 2, t + 4, r - 2, t + 6};
  canvas.Fill(recess, ' ', Attribute(kBlack, kLightGrey));
  SteelRecessWalls(canvas, recess, Attribute(kWhite, kLightGrey));
  for (const int c : {l, r})
    for (const int row : {t + 1, t + 6}) canvas.Put(c, row, glyph::kSmallSquare, Attribute(kDarkGrey, kLightGrey));
  SampleItems(canvas, recess, Attribute(kWhite, kLightGrey), Attribute(kDarkGrey, kLightGrey),
              Attribute(kWhite, kLightGrey), Attribute(kYellow, kLightGrey), false);
  Label(canvas, inside, 3, "Steel", Attribute(kBlack, kLightGrey));
}

void OceanPreview(Canvas& canvas, const Rect& inside) {
  const int l = inside.left, r = inside.right, t = inside.top, b = inside.bottom;
  canvas.Fill(inside, ' ', Attribute(kLightGrey, kBlack));
  canvas.Fill({l + 1, t, r - 7, t}, ' ', Attribute(kBlack, kLightGrey));
  canvas.Text(l + 2, t, "MAIN MENU : ", Attribute(kBlack, kLightGrey));
  canvas.Text(l + 14, t, "BBS", Attribute(kYellow, kLightGrey));
  for (int c = l + 1; c <= r; ++c) canvas.Put(c, t + 1, glyph::kHorizontal, Attribute(kCyan, kBlack));
  static const Bitmap kBoat = {"..w..", ".ww.r", "..m..", "bbbbb"};
  DrawPicture(canvas, kBoat, r - 5, (t - 1) * 2, "wrmb", {kWhite, kLightRed, kBrown, kBrown});
  for (int row = t + 2; row <= t + 4; ++row)
    canvas.Put(l + (row % 2), row, row % 2 ? 'o' : glyph::kBullet, Attribute(kCyan, kBlack));
  SampleItems(canvas, {l + 2, t + 2, r, t + 4}, Attribute(kWhite, kBlack), Attribute(kLightCyan, kBlack),
              Attribute(kWhite, kBlack), Attribute(kYellow, kBlack), false);
  Sea(canvas, {l, b - 3, r, b - 1}, 9);
  Weed(canvas, l + 1, b - 2, 2, 1);
  canvas.Text(r - 8, b - 2, std::string("><(") + glyph::kDegree + ">", Attribute(kYellow, kBlue));
  Label(canvas, inside, 4, "Ocean", Attribute(kLightCyan, kBlue));
}

// Each style's art: its template, and its preview in the style picture.
struct StyleArt {
  LayoutStyle style;
  Canvas (*paint)();
  void (*preview)(Canvas&, const Rect&);
  std::string_view title;  // the template's name in its SAUCE record
};

constexpr std::array<StyleArt, kStyleCount> kStyleArt = {{
    {.style = 1, .paint = NeonTemplate, .preview = NeonPreview, .title = "TaloVex menu template 1: Neon"},
    {.style = 2, .paint = InfernoTemplate, .preview = InfernoPreview, .title = "TaloVex menu template 2: Inferno"},
    {.style = 3, .paint = SteelTemplate, .preview = SteelPreview, .title = "TaloVex menu template 3: Steel"},
    {.style = 4, .paint = OceanTemplate, .preview = OceanPreview, .title = "TaloVex menu template 4: Ocean"},
}};

constexpr bool EveryStyleHasItsArt() {
  for (const LayoutStyle style : kAllLayoutStyles)
    if (kStyleArt[StyleIndex(style)].style != style || kStyleArt[StyleIndex(style)].paint == nullptr) return false;
  return true;
}
static_assert(EveryStyleHasItsArt(), "every style needs its template and preview in kStyleArt");

Canvas StylePicture() {
  Canvas canvas;
  canvas.Fill({1, 1, 80, 24}, glyph::kLightShade, kShadeOnBrown);
  canvas.Fill({1, 1, 80, 1}, ' ', Attribute(kWhite, kRed));
  canvas.Centre(1, 80, 1, "Choose a Layout Style", Attribute(kWhite, kRed));
  for (const StyleArt& art : kStyleArt) art.preview(canvas, InsideOf(kStylePositions[StyleIndex(art.style)]));
  canvas.Fill({1, 24, 80, 24}, ' ', Attribute(kWhite, kBlue));
  canvas.Centre(1, 80, 24, "[ARROWS]  move the frame     [ENTER]  build in that style", Attribute(kWhite, kBlue));
  return canvas;
}

// ---------------------------------------------------------------------------

struct Picture {
  const char* name;
  Canvas (*paint)();
  Encoding encoding;
};

const Picture kPictures[] = {
    {"TALOVEX.ANS", TitleScreen, {.title = "TaloVex title screen"}},
    // Row 25 keeps the list screen's "Menu : " line, so the sysop still sees
    // which menu the style is for.
    {"MENUS.ANS", StylePicture, {.clear = false, .last_row = 24, .title = "TaloVex layout styles"}},
};

// A page as the builder paints it on a template, for judging the art: the
// title, the BBS name, a main menu's entries and the status line.
Canvas SamplePage(LayoutStyle style) {
  static constexpr const char* kEntries[][2] = {
      {"M", "Message Areas"},     {"F", "File Libraries"},  {"B", "Bulletins"},
      {"D", "Door Games"},        {"N", "New Files Scan"},  {"Q", "Questionnaires"},
      {"U", "User List"},         {"W", "Who's Online"},    {"C", "Chat with the Sysop"},
      {"Y", "Your Settings"},     {"T", "Time and Date"},   {"E", "Send a Letter to the Sysop"},
      {"L", "Last Callers"},      {"V", "Vote on a Topic"}, {"!", "Sysop Utilities"},
      {"G", "Goodbye (Log Off)"},
  };
  Canvas canvas = kStyleArt[StyleIndex(style)].paint();
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
  canvas.Text(layout.TitleColumn, layout.TitleRow, "MAIN MENU : ", Attribute(layout.TitleFg, layout.TitleBg));
  canvas.Text(layout.TitleColumn + 12, layout.TitleRow, "The Rusty Modem BBS",
              Attribute(layout.NameFg, layout.TitleBg));
  int i = 0;
  for (const auto& [key, text] : kEntries) {
    const int col = i % 2 ? layout.RightColumn : layout.LeftColumn;
    const int row = layout.FirstRow + i / 2;
    canvas.Text(col, row, "[", Attribute(layout.TextFg, layout.TextBg));
    canvas.Text(col + 1, row, key, Attribute(layout.KeyFg, layout.KeyBg));
    canvas.Text(col + 2, row, "]", Attribute(layout.TextFg, layout.TextBg));
    const bool sysop = std::string_view(text).find("Sysop") != std::string_view::npos;
    canvas.Text(col + 4, row, text,
                sysop ? Attribute(layout.HighlightFg, layout.HighlightBg) : Attribute(layout.TextFg, layout.TextBg));
    ++i;
  }
  canvas.Centre(1, 80, 24, "Generating MAIN MENU for Security Level : 10", Attribute(kWhite, kBlack));
  return canvas;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteAll(const std::filesystem::path& directory) {
  for (const Picture& picture : kPictures)
    WriteFile(directory / picture.name, EncodeScreenFile(picture.paint(), picture.encoding));
  for (const StyleArt& art : kStyleArt)
    WriteFile(directory / TemplateName(art.style), EncodeScreenFile(art.paint(), {.title = art.title}));
}

void WriteSamples(const std::filesystem::path& directory) {
  for (const LayoutStyle style : kAllLayoutStyles)
    WriteFile(directory / ("SAMPLE" + std::to_string(style) + ".ANS"),
              EncodeScreenFile(SamplePage(style), {.title = "TaloVex sample page"}));
}

}  // namespace
}  // namespace talovex::art

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool samples = !args.empty() && args[0] == "--samples";
  if (args.size() > (samples ? 2u : 1u)) {
    std::fprintf(stderr, "usage: talovex_make_art [--samples] [directory]\n");
    return 2;
  }
  const std::filesystem::path directory = args.size() == (samples ? 2u : 1u) ? args.back() : ".";
  try {
    if (samples) {
      talovex::art::WriteSamples(directory);
    } else {
      talovex::art::WriteAll(directory);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talovex_make_art: %s\n", e.what());
    return 1;
  }
}
