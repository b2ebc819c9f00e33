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
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

// One step of a shading ramp: a glyph in its colours.
struct Tone {
  char ch;
  std::uint8_t attr;
};

// A run of shade that thickens towards `to`: light, medium, dark, full.
void ShadeRamp(Canvas& canvas, int from, int to, int row, std::uint8_t fg) {
  static constexpr char kRamp[4] = {glyph::kLightShade, glyph::kMediumShade, glyph::kDarkShade, glyph::kFullBlock};
  const int step = from <= to ? 1 : -1;
  int i = 0;
  for (int c = from; c != to + step && i < 4; c += step, ++i) canvas.PutOver(c, row, kRamp[i], fg);
}

// How many pixels high the flames reach at column x, up to `tallest`:
// tongues of different heights a few columns wide, each tapering to its
// tip, with a low flame between them.
int TongueHeight(int x, int salt, double tallest) {
  double reach = 0.0;
  for (int i = -1; i <= 14; ++i) {
    const double centre = i * 6.0 + static_cast<double>(Noise(i, 0, salt) % 4);
    const double half_width = 2.0 + static_cast<double>(Noise(i, 1, salt) % 3);
    const double height = 0.6 + static_cast<double>(Noise(i, 2, salt) % 41) / 100.0;
    const double d = std::abs(x - centre) / half_width;
    if (d < 1) reach = std::max(reach, height * (1.0 - d * d));
  }
  return static_cast<int>(std::lround(reach * tallest));
}

// A tongue of fire on one pixel column, `height` pixels from the pixel row
// `base` upwards: yellow at the root, light red, then red, its tip dark.
void FlameColumn(Canvas& canvas, int x, int base, int height) {
  for (int t = 0; t < height; ++t) {
    const double up = static_cast<double>(t) / height;
    const bool tip = height >= 4 && t == height - 1;
    const int colour = tip ? kDarkGrey : up < 0.3 ? kYellow : up < 0.6 ? kLightRed : kRed;
    canvas.Pixel(x, base - t, colour);
  }
}

// A run of tongues over columns `left` to `right`, rising from pixel row
// `base`, at most `tallest` pixels high.
void Flames(Canvas& canvas, int left, int right, int base, double tallest, int salt) {
  for (int x = left; x <= right; ++x) FlameColumn(canvas, x, base, TongueHeight(x, salt, tallest));
}

// The upper and the lower pixel row of a screen row.
constexpr int UpperPixel(int row) { return 2 * (row - 1); }
constexpr int LowerPixel(int row) { return 2 * (row - 1) + 1; }

// A bed of coals on one row: glowing where the fire is fed, duller between.
void Coals(Canvas& canvas, int left, int right, int row) {
  for (int c = left; c <= right; ++c) {
    const double glow = std::sin(c * 0.7) + 0.6 * std::sin(c * 0.23 + 1);
    canvas.Pixel(c, UpperPixel(row), glow > 0.4 ? kLightRed : kRed);
    canvas.Pixel(c, LowerPixel(row), glow > -0.3 ? kYellow : kLightRed);
  }
}

// Waves over the columns of `sea` and its rows of pixels (top and bottom
// count pixel rows): light cyan crests over cyan and blue, the deep below
// them shaded into the dark.
void Waves(Canvas& canvas, const Rect& sea, double phase) {
  for (int x = sea.left; x <= sea.right; ++x) {
    const double crest = sea.top + 1.2 + 1.1 * std::sin(x * 0.42 + phase) + 0.5 * std::sin(x * 0.19 + phase * 2);
    for (int y = sea.top; y <= sea.bottom; ++y) {
      if (y < crest) continue;
      const double depth = y - crest;
      const int colour = depth < 1 ? kLightCyan : depth < 2 ? kCyan : kBlue;
      canvas.Pixel(x, y, colour);
    }
  }
  // Whole cells of the deep fade, darker the lower they lie.
  const int last_row = sea.bottom / 2 + 1;
  for (int row = sea.top / 2 + 1; row <= last_row; ++row)
    for (int c = sea.left; c <= sea.right; ++c)
      if (canvas.At(c, row) == Cell{' ', Attribute(kBlack, kBlue)})
        canvas.Put(c, row, row == last_row ? glyph::kMediumShade : glyph::kDarkShade, Attribute(kBlue, kBlack));
}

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

// Light blue shade on blue: the desktop behind the steel window.
void Desktop(Canvas& canvas, const Rect& area) { canvas.Fill(area, glyph::kLightShade, Attribute(kLightBlue, kBlue)); }

// A window's caption bar on one row: blue on the left shading to light blue
// on the right.
void CaptionBar(Canvas& canvas, int left, int right, int row) {
  static constexpr Tone kRamp[] = {
      {' ', Attribute(kWhite, kBlue)},
      {glyph::kLightShade, Attribute(kLightBlue, kBlue)},
      {glyph::kMediumShade, Attribute(kLightBlue, kBlue)},
      {glyph::kDarkShade, Attribute(kLightBlue, kBlue)},
      {glyph::kFullBlock, Attribute(kLightBlue, kBlue)},
  };
  constexpr int kSteps = static_cast<int>(std::size(kRamp));
  const int plain = left + (right - left) / 3;  // the left third stays blue
  for (int c = left; c <= right; ++c) {
    // Every other column a half step on, so the steps interleave.
    const double t = c <= plain ? 0.0 : static_cast<double>(c - plain) / (right - plain + 1);
    const int step = std::min(kSteps - 1, static_cast<int>(t * kSteps + (c % 2 ? 0.25 : -0.25)));
    canvas.Put(c, row, kRamp[step].ch, kRamp[step].attr);
  }
}

// ---------------------------------------------------------------------------
// The templates. Each leaves, in the colours the page is drawn in, the row
// of its title from the title column on, and its item rows across both
// columns; rows 22 to 25 are the sysop's only (the page is rows 1 to 21),
// and row 24 stays black for the status line. Row 20 holds no art: a page's
// rows land one row lower on the caller's screen, and the page leaves the
// cursor at the start of the caller's row 21, where the BBS writes its
// prompt.

// The cells a style's items may use, for every kind: the item rows of the
// kind that starts highest to the one that ends lowest.
Rect ItemAreaOf(LayoutStyle style, int right) {
  const StyleLayout common = LookupStyleLayout(MenuKind::Main, style);
  const StyleLayout areas = LookupStyleLayout(MenuKind::FileAreaList, style);
  return {common.LeftColumn, std::min(common.FirstRow, areas.FirstRow), right,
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

// Style 1: neon. A magenta sign edged by bright tubes, light cyan sparks at
// its ends; the items stand in a double tube of light magenta with light
// cyan corners, glowing on both sides; below the prompt's row the sign's
// reflection.
Canvas NeonTemplate() {
  Canvas canvas;
  constexpr int kLeft = 9, kRight = 72;
  TitleBar(canvas, 1, kLeft, kRight);
  for (int c = kLeft; c <= kRight; ++c) {
    canvas.Put(c, 2, glyph::kLowerHalfBlock, Attribute(kLightMagenta, kBlack));
    canvas.Put(c, 4, glyph::kUpperHalfBlock, Attribute(kLightMagenta, kBlack));
  }
  canvas.Put(kLeft - 1, 3, glyph::kRightHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(kRight + 1, 3, glyph::kLeftHalfBlock, Attribute(kLightMagenta, kBlack));
  ShadeRamp(canvas, kLeft - 2, kLeft - 3, 3, kMagenta);
  ShadeRamp(canvas, kRight + 2, kRight + 3, 3, kMagenta);
  for (const int c : {3, 78}) {
    canvas.Text(c - 1, 2, std::string{'\\', glyph::kVertical, '/'}, Attribute(kCyan, kBlack));
    canvas.Text(c - 1, 3, std::string{glyph::kHorizontal, '*', glyph::kHorizontal}, Attribute(kLightCyan, kBlack));
    canvas.Text(c - 1, 4, std::string{'/', glyph::kVertical, '\\'}, Attribute(kCyan, kBlack));
    canvas.Put(c, 3, '*', Attribute(kWhite, kBlack));
  }

  canvas.Box({2, 5, 79, 19}, kDoubleBox, Attribute(kLightMagenta, kBlack));
  for (const auto& [c, r] : {std::pair{2, 5}, std::pair{79, 5}, std::pair{2, 19}, std::pair{79, 19}})
    canvas.PutOver(c, r, canvas.At(c, r).ch, kLightCyan);
  ClearItemArea(canvas, 1, 78);
  // The tube's glow outside it; inside, a column stays dark between the
  // tube and the entries.
  for (int r = 6; r <= 18; ++r)
    for (const int c : {1, 80}) canvas.Put(c, r, glyph::kLightShade, Attribute(kMagenta, kBlack));
  canvas.Text(35, 19,
              std::string{glyph::kVerticalSingleLeftDouble, ' ', glyph::kSmallSquare, ' ', glyph::kSmallSquare, ' ',
                          glyph::kSmallSquare, ' ', glyph::kVerticalSingleRightDouble},
              Attribute(kLightMagenta, kBlack));
  canvas.Put(37, 19, glyph::kSmallSquare, Attribute(kYellow, kBlack));
  canvas.Put(39, 19, glyph::kSmallSquare, Attribute(kLightCyan, kBlack));
  canvas.Put(41, 19, glyph::kSmallSquare, Attribute(kLightRed, kBlack));
  // The reflection, below the prompt's row.
  for (int c = 3; c <= 78; ++c) canvas.Put(c, 21, glyph::kUpperHalfBlock, Attribute(kBlue, kBlack));
  ShadeRamp(canvas, 2, 5, 21, kMagenta);
  ShadeRamp(canvas, 79, 76, 21, kMagenta);
  return canvas;
}

// Style 2: inferno. Tongues of fire lick up from behind a clean red title
// bar and climb the walls the items stand between, from a bed of coals
// along the bottom.
Canvas InfernoTemplate() {
  Canvas canvas;
  // Above the bar: the tongues rise from its top edge into rows 1 and 2.
  Flames(canvas, 1, 80, LowerPixel(2), 4.0, 3);
  TitleBar(canvas, 2, 3, 78);
  canvas.Put(2, 3, glyph::kRightHalfBlock, Attribute(kLightRed, kBlack));
  canvas.Put(79, 3, glyph::kLeftHalfBlock, Attribute(kLightRed, kBlack));
  // The bar's glowing underside, brighter towards its middle.
  for (int c = 2; c <= 79; ++c)
    canvas.Put(c, 4, glyph::kUpperHalfBlock, Attribute(std::abs(c - 40) < 24 ? kRed : kBrown, kBlack));

  canvas.Box({2, 6, 79, 19}, kSingleBox, Attribute(kRed, kBlack));
  canvas.Fill({3, 6, 78, 6}, glyph::kDoubleHorizontal, Attribute(kLightRed, kBlack));
  canvas.Put(2, 6, glyph::kDownSingleRightDouble, Attribute(kYellow, kBlack));
  canvas.Put(79, 6, glyph::kDownSingleLeftDouble, Attribute(kYellow, kBlack));
  // A tongue up each wall from the coals, pixels high from the outside in:
  // the wall's own column burns highest.
  static constexpr int kWallFlame[3] = {15, 22, 9};
  for (int i = 0; i < 3; ++i) {
    FlameColumn(canvas, 1 + i, LowerPixel(18), kWallFlame[i]);
    FlameColumn(canvas, 80 - i, LowerPixel(18), kWallFlame[i]);
  }
  Coals(canvas, 1, 80, 19);
  ClearItemArea(canvas, 2, 77);
  canvas.Fill({4, 7, 4, 18}, ' ', Attribute(kLightGrey, kBlack));
  // Embers below the prompt's row.
  for (int c = 3; c <= 78; ++c)
    canvas.Put(c, 21, glyph::kUpperHalfBlock, Attribute(std::sin(c * 0.45) > 0.2 ? kRed : kBrown, kBlack));
  return canvas;
}

// Style 3: steel. A raised light grey window on a blue desktop, with its
// shadow: a caption bar shading from blue to light cyan with its three
// buttons, the title on the window's own grey under it and an etched line
// below; the items stand on the window's light grey.
Canvas SteelTemplate() {
  Canvas canvas;
  Desktop(canvas, {1, 1, 80, 19});
  constexpr int kLeft = 3, kTop = 2, kRight = 76, kBottom = 19;
  canvas.Fill({kLeft, kTop, kRight, kBottom}, ' ', Attribute(kBlack, kLightGrey));
  // Raised edges: light from the top left, dark to the bottom right.
  for (int r = kTop; r <= kBottom; ++r) {
    canvas.Put(kLeft, r, glyph::kLeftHalfBlock, Attribute(kWhite, kLightGrey));
    canvas.Put(kRight, r, glyph::kRightHalfBlock, Attribute(kDarkGrey, kLightGrey));
  }
  for (int c = kLeft + 1; c < kRight; ++c)
    canvas.Put(c, kBottom, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kLightGrey));
  canvas.Put(kLeft, kBottom, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kLightGrey));
  // The caption bar.
  CaptionBar(canvas, kLeft + 1, kRight - 1, kTop);
  canvas.Put(kLeft + 2, kTop, glyph::kIdentical, Attribute(kWhite, kBlue));
  int c = kRight - 12;
  for (const char button : {'_', glyph::kSmallSquare, 'x'}) {
    canvas.Text(c, kTop, std::string(" ") + button + " ", Attribute(kBlack, kLightGrey));
    c += 4;
  }
  TitleBar(canvas, 3, kLeft + 1, kRight - 1);
  for (int col = kLeft + 1; col < kRight; ++col)
    canvas.Put(col, 4, glyph::kHorizontal, Attribute(kDarkGrey, kLightGrey));
  ClearItemArea(canvas, 3, kRight - 1);
  // The shadow on the desktop, right and below (the prompt's row is black).
  for (int r = kTop + 1; r <= kBottom; ++r) canvas.Fill({kRight + 1, r, kRight + 2, r}, ' ', Attribute(kBlack, kBlack));
  return canvas;
}

// Style 4: ocean. A grey name plate over its shadow, a sailing boat on the
// horizon beside it, bubbles rising on the left, fish, and the sea along
// the bottom, its waves deepening to the dark.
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
  ClearItemArea(canvas, 4, 79);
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
      {6, 17, glyph::kBullet, kCyan},
  };
  for (const auto& b : kBubbles) canvas.Put(b.col, b.row, b.ch, Attribute(b.fg, kBlack));
  Waves(canvas, {1, 33, 80, 37}, 0.4);
  // Fish over the troughs.
  canvas.Text(62, 17, std::string("><(((") + glyph::kDegree + ">", Attribute(kYellow, kBlack));
  canvas.Text(31, 17, std::string("<") + glyph::kDegree + ")><", Attribute(kLightMagenta, kBlack));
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
  canvas.Fill({l + 3, t + 1, r - 3, t + 1}, ' ', Attribute(kYellow, kMagenta));
  for (int c = l + 3; c <= r - 3; ++c) {
    canvas.Put(c, t, glyph::kLowerHalfBlock, Attribute(kLightMagenta, kBlack));
    canvas.Put(c, t + 2, glyph::kUpperHalfBlock, Attribute(kLightMagenta, kBlack));
  }
  canvas.Put(l + 2, t + 1, glyph::kRightHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(r - 2, t + 1, glyph::kLeftHalfBlock, Attribute(kLightMagenta, kBlack));
  canvas.Put(l, t + 1, '*', Attribute(kWhite, kBlack));
  canvas.Put(r, t + 1, '*', Attribute(kWhite, kBlack));
  canvas.Text(l + 4, t + 1, "MAIN MENU : ", Attribute(kYellow, kMagenta));
  canvas.Text(l + 16, t + 1, "BBS", Attribute(kWhite, kMagenta));
  canvas.Box({l, t + 3, r, t + 7}, kDoubleBox, Attribute(kLightMagenta, kBlack));
  for (const int c : {l, r})
    for (const int row : {t + 3, t + 7}) canvas.PutOver(c, row, canvas.At(c, row).ch, kLightCyan);
  SampleItems(canvas, {l + 1, t + 4, r - 1, t + 6}, Attribute(kLightCyan, kBlack), Attribute(kYellow, kBlack),
              Attribute(kLightCyan, kBlack), Attribute(kLightRed, kBlack), false);
  Label(canvas, inside, 1, "Neon", Attribute(kWhite, kMagenta));
}

void InfernoPreview(Canvas& canvas, const Rect& inside) {
  const int l = inside.left, r = inside.right, t = inside.top;
  canvas.Fill(inside, ' ', Attribute(kLightGrey, kBlack));
  Flames(canvas, l, r, LowerPixel(t), 2.0, 7);
  canvas.Fill({l, t + 1, r, t + 1}, ' ', Attribute(kYellow, kRed));
  canvas.Text(l + 2, t + 1, "MAIN MENU : ", Attribute(kYellow, kRed));
  canvas.Text(l + 14, t + 1, "BBS", Attribute(kWhite, kRed));
  canvas.Box({l, t + 2, r, t + 7}, kSingleBox, Attribute(kRed, kBlack));
  canvas.Fill({l + 1, t + 2, r - 1, t + 2}, glyph::kDoubleHorizontal, Attribute(kLightRed, kBlack));
  for (const int c : {l, r}) FlameColumn(canvas, c, LowerPixel(t + 6), 6);
  Coals(canvas, l, r, t + 7);
  SampleItems(canvas, {l + 1, t + 3, r - 1, t + 6}, Attribute(kWhite, kBlack), Attribute(kLightGreen, kBlack),
              Attribute(kWhite, kBlack), Attribute(kYellow, kBlack), false);
  Label(canvas, inside, 2, "Inferno", Attribute(kYellow, kRed));
}

void SteelPreview(Canvas& canvas, const Rect& inside) {
  const int l = inside.left, r = inside.right, t = inside.top, b = inside.bottom;
  Desktop(canvas, inside);
  const int left = l + 1, right = r - 2, bottom = b - 2;
  canvas.Fill({left, t, right, bottom}, ' ', Attribute(kBlack, kLightGrey));
  for (int row = t; row <= bottom; ++row) {
    canvas.Put(left, row, glyph::kLeftHalfBlock, Attribute(kWhite, kLightGrey));
    canvas.Put(right, row, glyph::kRightHalfBlock, Attribute(kDarkGrey, kLightGrey));
  }
  for (int c = left + 1; c < right; ++c) {
    canvas.Put(c, bottom, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kLightGrey));
    canvas.Put(c, t + 2, glyph::kHorizontal, Attribute(kDarkGrey, kLightGrey));
  }
  canvas.Put(left, bottom, glyph::kLowerHalfBlock, Attribute(kDarkGrey, kLightGrey));
  CaptionBar(canvas, left + 1, right - 1, t);
  canvas.Text(right - 4, t, " x ", Attribute(kBlack, kLightGrey));
  canvas.Text(l + 3, t + 1, "MAIN MENU : ", Attribute(kDarkGrey, kLightGrey));
  canvas.Text(l + 15, t + 1, "BBS", Attribute(kBlack, kLightGrey));
  SampleItems(canvas, {l + 2, t + 3, r - 3, t + 5}, Attribute(kWhite, kLightGrey), Attribute(kDarkGrey, kLightGrey),
              Attribute(kWhite, kLightGrey), Attribute(kYellow, kLightGrey), false);
  for (int row = t + 1; row <= bottom; ++row) canvas.Put(r - 1, row, ' ', Attribute(kBlack, kBlack));
  canvas.Fill({l + 2, b - 1, r - 1, b - 1}, ' ', Attribute(kBlack, kBlack));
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
  for (int row = t + 2; row <= t + 5; ++row)
    canvas.Put(l + (row % 2), row, row % 2 ? 'o' : glyph::kBullet, Attribute(kCyan, kBlack));
  SampleItems(canvas, {l + 2, t + 2, r, t + 4}, Attribute(kWhite, kBlack), Attribute(kLightCyan, kBlack),
              Attribute(kWhite, kBlack), Attribute(kYellow, kBlack), false);
  Waves(canvas, {l, (t + 5 - 1) * 2, r, (b - 1) * 2 - 1}, 1.3);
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
