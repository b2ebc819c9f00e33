// Paints the program's own screens and writes them as screen files:
// TALOVEX.ANS (the title screen), MENUS.ANS (the style picture) and the four
// templates MENU1.ANS to MENU4.ANS.
//
//   talovex_make_art [directory]             (default: the current directory)
//   talovex_make_art --samples [directory]   SAMPLE1.ANS to SAMPLE4.ANS: a
//                                            main menu page on each template
//
// Each template leaves its title bar and its item area in the colours the
// page is painted in, and row 24 black for the status line; the style picture
// shows the four styles small, inside the four places of the moving frame,
// on light grey shade over brown, so erasing the frame leaves it intact.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "menus/menu_kind.hpp"
#include "menus/style_layout.hpp"
#include "tools/art_canvas.hpp"

namespace talovex::art {
namespace {

constexpr std::uint8_t kShadeOnBrown = Attr(kLightGrey, kBrown);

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
      if (bitmap[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#') canvas.Pixel(x + c, y + r, colour_of(r));
}

// ---------------------------------------------------------------------------
// Pieces more than one picture uses.

// A run of shade that thickens towards `to`: light, medium, dark, full.
void ShadeRamp(Canvas& canvas, int from, int to, int row, int fg) {
  static constexpr std::uint8_t kRamp[4] = {kLightShade, kMediumShade, kDarkShade, kFullBlock};
  const int step = from <= to ? 1 : -1;
  int i = 0;
  for (int c = from; c != to + step && i < 4; c += step, ++i) canvas.PutOver(c, row, kRamp[i], fg);
}

// Fire over rows top..bottom, hottest at the bottom: tongues of heat drawn
// with shades, red through light red to yellow.
void Flames(Canvas& canvas, int left, int right, int top, int bottom, int salt) {
  struct Heat {
    std::uint8_t ch;
    std::uint8_t attr;
  };
  static constexpr Heat kRamp[] = {
      {' ', Attr(kBlack, kBlack)},           {kLightShade, Attr(kRed, kBlack)},
      {kMediumShade, Attr(kRed, kBlack)},    {kDarkShade, Attr(kRed, kBlack)},
      {kLightShade, Attr(kLightRed, kRed)},  {kMediumShade, Attr(kLightRed, kRed)},
      {kDarkShade, Attr(kLightRed, kRed)},   {kMediumShade, Attr(kYellow, kRed)},
      {kDarkShade, Attr(kYellow, kRed)},     {kFullBlock, Attr(kYellow, kRed)},
  };
  constexpr int kHottest = static_cast<int>(std::size(kRamp)) - 1;
  for (int x = left; x <= right; ++x) {
    // How far the heat reaches up at this column, 0 to 1.
    const double reach = 0.45 + 0.3 * std::sin(x * 0.33 + salt) + 0.17 * std::sin(x * 0.9 + salt * 3) +
                         0.12 * (static_cast<double>(Noise(x, salt) % 100) / 100.0 - 0.5);
    for (int r = top; r <= bottom; ++r) {
      const int k = bottom - r;  // rows above the bottom one
      const int heat = static_cast<int>(std::lround(reach * (6 + 2 * k) + 3 - 6 * k));
      canvas.Put(x, r, kRamp[std::clamp(heat, 0, kHottest)].ch, kRamp[std::clamp(heat, 0, kHottest)].attr);
    }
  }
}

// Waves over pixel rows top..bottom: light cyan crests over cyan, blue and
// the deep.
void Waves(Canvas& canvas, int left, int right, int top, int bottom, double phase) {
  for (int x = left; x <= right; ++x) {
    const double crest = top + 2 + 1.3 * std::sin(x * 0.42 + phase) + 0.6 * std::sin(x * 0.19 + phase * 2);
    for (int y = top; y <= bottom; ++y) {
      if (y < crest) continue;
      const double depth = y - crest;
      const int colour = depth < 1 ? kLightCyan : depth < 2.5 ? kCyan : kBlue;
      canvas.Pixel(x, y, colour);
    }
  }
}

// Stars on black: mostly faint points, now and then a bright one.
void Stars(Canvas& canvas, int left, int top, int right, int bottom, int salt) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const std::uint32_t n = Noise(c, r, salt) % 1000;
      if (n < 28) canvas.Put(c, r, 0xFA, Attr(kDarkGrey, kBlack));
      else if (n < 34) canvas.Put(c, r, 0xF9, Attr(kLightGrey, kBlack));
      else if (n < 36) canvas.Put(c, r, '*', Attr(kWhite, kBlack));
    }
}

// Light blue shade on blue: the desktop behind the steel window.
void Desktop(Canvas& canvas, int left, int top, int right, int bottom) {
  canvas.Fill(left, top, right, bottom, kLightShade, Attr(kLightBlue, kBlue));
}

// ---------------------------------------------------------------------------
// The templates. Each leaves, in the colours the page is drawn in, the row
// of its title from the title column on, and its item rows across both
// columns; rows 22 to 25 are the sysop's only (the page is rows 1 to 21),
// and row 24 stays black for the status line.

// The cells a style's items may use, for every kind: the item rows of the
// kind that starts highest to the one that ends lowest.
struct ItemArea {
  int left, top, right, bottom;
};

ItemArea ItemAreaOf(LayoutStyle style, int right) {
  const StyleLayout common = LookupStyleLayout(MenuKind::Main, style);
  const StyleLayout areas = LookupStyleLayout(MenuKind::FileAreaList, style);
  return {common.LeftColumn, std::min(common.FirstRow, areas.FirstRow), right,
          std::max(common.RowLimit, areas.RowLimit) - 1};
}

// The title bar: the style's title colours from `left` to `right` on the
// title row.
void TitleBar(Canvas& canvas, LayoutStyle style, int left, int right) {
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
  canvas.Fill(left, layout.TitleRow, right, layout.TitleRow, ' ', Attr(layout.TitleFg, layout.TitleBg));
}

void ClearItemArea(Canvas& canvas, LayoutStyle style, int right) {
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
  const ItemArea area = ItemAreaOf(style, right);
  canvas.Fill(area.left, area.top, area.right, area.bottom, ' ', Attr(layout.TextFg, layout.TextBg));
}

// Style 1: neon tubes. A magenta title bar under a thin glow, the items in
// a double frame of light magenta with light cyan corners.
Canvas NeonTemplate() {
  Canvas canvas;
  for (int c = 9; c <= 72; ++c) canvas.Put(c, 2, kLowerHalf, Attr(kMagenta, kBlack));
  TitleBar(canvas, 1, 9, 72);
  for (int c = 10; c <= 73; ++c) canvas.Put(c, 4, kUpperHalf, Attr(kBlue, kBlack));
  canvas.Put(73, 3, kFullBlock, Attr(kBlue, kBlack));
  canvas.Put(73, 2, kLowerHalf, Attr(kBlue, kBlack));
  ShadeRamp(canvas, 5, 8, 3, kLightMagenta);
  ShadeRamp(canvas, 77, 74, 3, kLightMagenta);
  canvas.Put(3, 3, 0xFE, Attr(kLightCyan, kBlack));
  canvas.Put(78, 3, 0xFE, Attr(kLightCyan, kBlack));

  canvas.Box(2, 5, 79, 19, kDoubleBox, Attr(kLightMagenta, kBlack));
  for (const auto& [c, r] : {std::pair{2, 5}, std::pair{79, 5}, std::pair{2, 19}, std::pair{79, 19}})
    canvas.PutOver(c, r, canvas.At(c, r).ch, kLightCyan);
  ClearItemArea(canvas, 1, 78);
  for (int r = 6; r <= 18; ++r) canvas.Put(3, r, ' ', Attr(kLightGrey, kBlack));
  canvas.Text(35, 19, "\xB5 \xFE \xFE \xFE \xC6", Attr(kLightMagenta, kBlack));
  canvas.Put(37, 19, 0xFE, Attr(kYellow, kBlack));
  canvas.Put(39, 19, 0xFE, Attr(kLightCyan, kBlack));
  canvas.Put(41, 19, 0xFE, Attr(kLightRed, kBlack));
  for (int c = 3; c <= 78; ++c) canvas.Put(c, 20, kUpperHalf, Attr(kBlue, kBlack));
  ShadeRamp(canvas, 2, 5, 20, kMagenta);
  ShadeRamp(canvas, 79, 76, 20, kMagenta);
  return canvas;
}

// Style 2: inferno. Flames lick up from a red title bar; the items sit
// behind a red wall with a light red lintel.
Canvas InfernoTemplate() {
  Canvas canvas;
  Flames(canvas, 3, 78, 1, 2, 3);
  TitleBar(canvas, 2, 3, 78);
  canvas.Put(2, 3, kRightHalf, Attr(kBrown, kBlack));
  canvas.Put(79, 3, kLeftHalf, Attr(kBrown, kBlack));
  for (int c = 3; c <= 78; ++c)
    canvas.Put(c, 4, kUpperHalf, Attr(Noise(c, 4, 9) % 4 == 0 ? kRed : kBrown, kBlack));

  canvas.Box(2, 6, 79, 19, kSingleBox, Attr(kRed, kBlack));
  canvas.Fill(3, 6, 78, 6, 0xCD, Attr(kLightRed, kBlack));
  canvas.Put(2, 6, 0xD5, Attr(kYellow, kBlack));
  canvas.Put(79, 6, 0xB8, Attr(kYellow, kBlack));
  ClearItemArea(canvas, 2, 78);
  for (int r = 7; r <= 18; ++r) canvas.Fill(3, r, 4, r, ' ', Attr(kLightGrey, kBlack));
  // Sparks above the wall, coals below it.
  for (int c = 3; c <= 78; ++c) {
    const std::uint32_t n = Noise(c, 5, 4) % 23;
    if (n == 0) canvas.Put(c, 5, 0xFA, Attr(kYellow, kBlack));
    if (n == 1) canvas.Put(c, 5, 0xF9, Attr(kLightRed, kBlack));
    canvas.Put(c, 20, kUpperHalf, Attr(Noise(c, 20, 5) % 3 ? kRed : kBrown, kBlack));
  }
  return canvas;
}

// Style 3: steel. A raised light grey window on a blue desktop, with its
// shadow; the items stand on the window's light grey.
Canvas SteelTemplate() {
  Canvas canvas;
  Desktop(canvas, 1, 1, 80, 21);
  canvas.Fill(3, 2, 76, 20, ' ', Attr(kBlack, kLightGrey));
  // Raised edges: light from the top left, dark to the bottom right.
  canvas.Box(3, 2, 76, 20, kSingleBox, Attr(kWhite, kLightGrey));
  for (int c = 4; c <= 75; ++c) canvas.Put(c, 20, 0xC4, Attr(kDarkGrey, kLightGrey));
  for (int r = 3; r <= 19; ++r) canvas.Put(76, r, 0xB3, Attr(kDarkGrey, kLightGrey));
  canvas.Put(76, 2, 0xBF, Attr(kDarkGrey, kLightGrey));
  canvas.Put(76, 20, 0xD9, Attr(kDarkGrey, kLightGrey));
  TitleBar(canvas, 3, 10, 68);
  canvas.Text(5, 3, "[\xFE]", Attr(kDarkGrey, kLightGrey));
  canvas.Text(71, 3, "\x1F\x1E", Attr(kDarkGrey, kLightGrey));
  for (int c = 4; c <= 75; ++c) canvas.Put(c, 4, 0xC4, Attr(kDarkGrey, kLightGrey));
  canvas.Put(3, 4, 0xC3, Attr(kWhite, kLightGrey));
  canvas.Put(76, 4, 0xB4, Attr(kDarkGrey, kLightGrey));
  ClearItemArea(canvas, 3, 75);
  // Its shadow on the desktop.
  for (int r = 3; r <= 21; ++r) canvas.Fill(77, r, 78, r, ' ', Attr(kBlack, kBlack));
  canvas.Fill(5, 21, 78, 21, ' ', Attr(kBlack, kBlack));
  return canvas;
}

// Style 4: ocean. A grey name plate, bubbles rising on the left and the
// sea along the bottom.
Canvas OceanTemplate() {
  Canvas canvas;
  // The plate over its shadow, one pixel down and two columns right.
  for (int x = 6; x <= 79; ++x)
    for (int y = 2; y <= 5; ++y) canvas.Pixel(x, y, kBlue);
  for (int x = 4; x <= 77; ++x)
    for (int y = 1; y <= 4; ++y) canvas.Pixel(x, y, kLightGrey);
  TitleBar(canvas, 4, 4, 77);
  canvas.Put(3, 2, kRightHalf, Attr(kLightGrey, kBlack));
  canvas.Fill(8, 4, 79, 4, 0xC4, Attr(kCyan, kBlack));
  canvas.Put(79, 4, 0xB4, Attr(kCyan, kBlack));
  ClearItemArea(canvas, 4, 79);
  // Bubbles, smaller as they rise.
  static constexpr struct {
    int col, row;
    std::uint8_t ch;
    int fg;
  } kBubbles[] = {
      {4, 5, 0xFA, kCyan},       {6, 6, 0xF9, kCyan},       {3, 7, 0xF8, kCyan},  {5, 9, 'o', kCyan},
      {3, 10, 0xFA, kLightCyan}, {6, 11, 'o', kLightCyan},  {4, 12, 0xF8, kCyan}, {2, 13, 'o', kLightCyan},
      {5, 14, 'O', kLightCyan},  {3, 16, 'O', kCyan},       {6, 17, 0xF9, kCyan},
  };
  for (const auto& b : kBubbles) canvas.Put(b.col, b.row, b.ch, Attr(b.fg, kBlack));
  canvas.Text(62, 17, "><(((\xF8>", Attr(kYellow, kBlack));
  canvas.Text(23, 18, "<\xF8)><", Attr(kLightMagenta, kBlack));
  Waves(canvas, 1, 80, 35, 41, 0.4);
  canvas.Fill(1, 21, 80, 21, ' ', Attr(kBlack, kBlue));
  return canvas;
}

// ---------------------------------------------------------------------------
// The title screen.

Canvas TitleScreen() {
  Canvas canvas;
  canvas.Box(1, 1, 80, 21, kDoubleBox, Attr(kLightBlue, kBlack));
  Stars(canvas, 2, 2, 79, 20, 1);

  // The name in big letters over their blue shadow, one pixel down and right;
  // no stars behind them.
  const Bitmap* const letters[] = {&kLetterT, &kLetterA, &kLetterL, &kLetterO, &kLetterV, &kLetterE, &kLetterX};
  static constexpr int kGradient[10] = {kWhite, kWhite, kYellow, kYellow, kYellow,
                                        kYellow, kLightRed, kLightRed, kRed, kRed};
  constexpr int kLogoX = 7;
  constexpr int kLogoY = 6;  // pixel rows 6 to 16: screen rows 4 to 9
  canvas.Fill(kLogoX - 1, 4, kLogoX + 69, 9, ' ', Attr(kLightGrey, kBlack));
  for (int i = 0; i < 7; ++i)
    DrawBitmap(canvas, *letters[i], kLogoX + i * 10 + 1, kLogoY + 1, [](int) { return kBlue; });
  for (int i = 0; i < 7; ++i)
    DrawBitmap(canvas, *letters[i], kLogoX + i * 10, kLogoY, [](int r) { return kGradient[r]; });

  canvas.Fill(12, 11, 69, 11, 0xC4, Attr(kBlue, kBlack));
  canvas.Centre(2, 79, 11, " TriBBS Custom Menu Maker ", Attr(kYellow, kBlack));
  canvas.Centre(2, 79, 13, "Colour ANSI menus for every security level of your board",
                Attr(kLightCyan, kBlack));
  canvas.Centre(2, 79, 15, "Ten menus \xFA Four layout styles \xFA As many pages as it takes",
                Attr(kLightGrey, kBlack));
  canvas.Fill(24, 17, 57, 19, ' ', Attr(kLightGrey, kBlue));
  canvas.Box(24, 17, 57, 19, kSingleBox, Attr(kLightBlue, kBlue));
  canvas.Centre(25, 56, 18, "Version 1.0 \xB3 Linux edition", Attr(kWhite, kBlue));
  for (int c = 25; c <= 58; ++c) canvas.Put(c, 20, kUpperHalf, Attr(kDarkGrey, kBlack));
  canvas.Put(58, 18, kFullBlock, Attr(kDarkGrey, kBlack));
  canvas.Put(58, 19, kFullBlock, Attr(kDarkGrey, kBlack));
  canvas.Centre(1, 80, 22, "Start it with /r to build every menu unattended, in random styles.",
                Attr(kDarkGrey, kBlack));
  return canvas;
}

// ---------------------------------------------------------------------------
// The style picture: the four styles small, inside the frame's four places.

struct Place {
  int left, top, right, bottom;  // the frame's own cells
  int inner_left() const { return left + 1; }
  int inner_right() const { return right - 1; }
  int inner_top() const { return top + 1; }
  int inner_bottom() const { return bottom - 1; }
};

constexpr Place kPlaces[4] = {{9, 2, 40, 12}, {42, 2, 72, 12}, {9, 13, 40, 23}, {42, 13, 72, 23}};

// Two sample entries a row in a preview, with one entry for the Sysop.
void SampleItems(Canvas& canvas, int left, int right, int top, int rows, std::uint8_t bracket, std::uint8_t key,
                 std::uint8_t text, std::uint8_t highlight, bool numbered) {
  static constexpr const char* kEntries[][2] = {
      {"M", "Mail"}, {"F", "Files"}, {"B", "News"}, {"D", "Doors"},
      {"P", "Sysop"}, {"W", "Who"}, {"C", "Chat"}, {"G", "Bye"},
  };
  const int half = (right - left + 1) / 2;
  for (int i = 0; i < rows * 2 && i < 8; ++i) {
    const int col = left + 1 + (i % 2) * half;
    const int row = top + i / 2;
    const std::string marker = numbered ? std::to_string(i + 1) : kEntries[i][0];
    canvas.Text(col, row, "[", bracket);
    canvas.Text(col + 1, row, marker, key);
    canvas.Text(col + 1 + static_cast<int>(marker.size()), row, "]", bracket);
    const std::string_view name = kEntries[i][1];
    canvas.Text(col + 3 + static_cast<int>(marker.size()), row, name,
                name.find("Sysop") != std::string_view::npos ? highlight : text);
  }
}

void Label(Canvas& canvas, const Place& p, int style, std::string_view name, std::uint8_t attr) {
  const std::string text = std::to_string(style) + " \xFA " + std::string(name);
  canvas.Fill(p.inner_left(), p.inner_bottom(), p.inner_right(), p.inner_bottom(), ' ', attr);
  canvas.Centre(p.inner_left(), p.inner_right(), p.inner_bottom(), text, attr);
}

void NeonPreview(Canvas& canvas, const Place& p) {
  const int l = p.inner_left(), r = p.inner_right(), t = p.inner_top();
  canvas.Fill(l, t, r, p.inner_bottom(), ' ', Attr(kLightGrey, kBlack));
  canvas.Fill(l + 3, t, r - 3, t, ' ', Attr(kYellow, kMagenta));
  ShadeRamp(canvas, l, l + 2, t, kLightMagenta);
  ShadeRamp(canvas, r, r - 2, t, kLightMagenta);
  canvas.Text(l + 4, t, "MAIN MENU : ", Attr(kYellow, kMagenta));
  canvas.Text(l + 16, t, "BBS", Attr(kWhite, kMagenta));
  canvas.Box(l, t + 1, r, t + 6, kDoubleBox, Attr(kLightMagenta, kBlack));
  for (const int c : {l, r})
    for (const int row : {t + 1, t + 6}) canvas.PutOver(c, row, canvas.At(c, row).ch, kLightCyan);
  SampleItems(canvas, l + 1, r - 1, t + 2, 4, Attr(kLightCyan, kBlack), Attr(kYellow, kBlack),
              Attr(kLightCyan, kBlack), Attr(kLightRed, kBlack), false);
  Label(canvas, p, 1, "Neon", Attr(kWhite, kMagenta));
}

void InfernoPreview(Canvas& canvas, const Place& p) {
  const int l = p.inner_left(), r = p.inner_right(), t = p.inner_top();
  canvas.Fill(l, t, r, p.inner_bottom(), ' ', Attr(kLightGrey, kBlack));
  Flames(canvas, l, r, t, t, 7);
  canvas.Fill(l, t + 1, r, t + 1, ' ', Attr(kYellow, kRed));
  canvas.Text(l + 2, t + 1, "MAIN MENU : ", Attr(kYellow, kRed));
  canvas.Text(l + 14, t + 1, "BBS", Attr(kWhite, kRed));
  canvas.Box(l, t + 2, r, t + 7, kSingleBox, Attr(kRed, kBlack));
  canvas.Fill(l + 1, t + 2, r - 1, t + 2, 0xCD, Attr(kLightRed, kBlack));
  SampleItems(canvas, l + 1, r - 1, t + 3, 4, Attr(kWhite, kBlack), Attr(kLightGreen, kBlack), Attr(kWhite, kBlack),
              Attr(kYellow, kBlack), false);
  Label(canvas, p, 2, "Inferno", Attr(kYellow, kRed));
}

void SteelPreview(Canvas& canvas, const Place& p) {
  const int l = p.inner_left(), r = p.inner_right(), t = p.inner_top(), b = p.inner_bottom();
  Desktop(canvas, l, t, r, b);
  canvas.Fill(l + 1, t, r - 2, b - 2, ' ', Attr(kBlack, kLightGrey));
  canvas.Box(l + 1, t, r - 2, b - 2, kSingleBox, Attr(kWhite, kLightGrey));
  for (int c = l + 2; c < r - 2; ++c) {
    canvas.Put(c, b - 2, 0xC4, Attr(kDarkGrey, kLightGrey));
    canvas.Put(c, t + 2, 0xC4, Attr(kDarkGrey, kLightGrey));
  }
  for (int row = t + 1; row < b - 2; ++row) canvas.Put(r - 2, row, 0xB3, Attr(kDarkGrey, kLightGrey));
  canvas.Put(r - 2, t, 0xBF, Attr(kDarkGrey, kLightGrey));
  canvas.Put(r - 2, b - 2, 0xD9, Attr(kDarkGrey, kLightGrey));
  canvas.Text(l + 3, t + 1, "MAIN MENU : ", Attr(kDarkGrey, kLightGrey));
  canvas.Text(l + 15, t + 1, "BBS", Attr(kBlack, kLightGrey));
  SampleItems(canvas, l + 2, r - 3, t + 3, 3, Attr(kWhite, kLightGrey), Attr(kDarkGrey, kLightGrey),
              Attr(kWhite, kLightGrey), Attr(kYellow, kLightGrey), false);
  for (int row = t + 1; row <= b - 1; ++row) canvas.Put(r - 1, row, ' ', Attr(kBlack, kBlack));
  canvas.Fill(l + 2, b - 1, r - 1, b - 1, ' ', Attr(kBlack, kBlack));
  Label(canvas, p, 3, "Steel", Attr(kBlack, kLightGrey));
}

void OceanPreview(Canvas& canvas, const Place& p) {
  const int l = p.inner_left(), r = p.inner_right(), t = p.inner_top(), b = p.inner_bottom();
  canvas.Fill(l, t, r, b, ' ', Attr(kLightGrey, kBlack));
  canvas.Fill(l + 1, t, r - 1, t, ' ', Attr(kBlack, kLightGrey));
  canvas.Text(l + 2, t, "MAIN MENU : ", Attr(kBlack, kLightGrey));
  canvas.Text(l + 14, t, "BBS", Attr(kYellow, kLightGrey));
  for (int c = l + 1; c <= r - 1; ++c) canvas.Put(c, t + 1, 0xC4, Attr(kCyan, kBlack));
  for (int row = t + 1; row <= t + 5; ++row) {
    canvas.Put(l, row, kFullBlock, Attr(row % 2 ? kCyan : kBlue, kBlack));
    canvas.Put(l + 1, row, kLightShade, Attr(kCyan, kBlack));
  }
  SampleItems(canvas, l + 2, r, t + 2, 3, Attr(kWhite, kBlack), Attr(kLightCyan, kBlack), Attr(kWhite, kBlack),
              Attr(kYellow, kBlack), false);
  Waves(canvas, l, r, (t + 5 - 1) * 2, (b - 1) * 2 - 1, 1.3);
  Label(canvas, p, 4, "Ocean", Attr(kLightCyan, kBlue));
}

Canvas StylePicture() {
  Canvas canvas;
  canvas.Fill(1, 1, 80, 24, kLightShade, kShadeOnBrown);
  canvas.Fill(1, 1, 80, 1, ' ', Attr(kWhite, kRed));
  canvas.Centre(1, 80, 1, "Choose a Layout Style", Attr(kWhite, kRed));
  NeonPreview(canvas, kPlaces[0]);
  InfernoPreview(canvas, kPlaces[1]);
  SteelPreview(canvas, kPlaces[2]);
  OceanPreview(canvas, kPlaces[3]);
  canvas.Fill(1, 24, 80, 24, ' ', Attr(kWhite, kBlue));
  canvas.Centre(1, 80, 24, "\x11 \x10 \x1E \x1F  move the frame     [ENTER]  build in that style",
                Attr(kWhite, kBlue));
  return canvas;
}

// ---------------------------------------------------------------------------

struct Picture {
  const char* name;
  Canvas (*paint)();
  Encoding encoding;
};

const Picture kPictures[] = {
    {"TALOVEX.ANS", TitleScreen, {}},
    // Row 25 keeps the list screen's "Menu : " line, so the sysop still sees
    // which menu the style is for.
    {"MENUS.ANS", StylePicture, {.clear = false, .last_row = 24}},
    {"MENU1.ANS", NeonTemplate, {}},
    {"MENU2.ANS", InfernoTemplate, {}},
    {"MENU3.ANS", SteelTemplate, {}},
    {"MENU4.ANS", OceanTemplate, {}},
};

// A page as the builder paints it on a template, for judging the art: the
// title, the BBS name, a main menu's entries and the status line.
Canvas SamplePage(LayoutStyle style) {
  static constexpr const char* kEntries[][2] = {
      {"M", "Message Areas"},       {"F", "File Libraries"},   {"B", "Bulletins"},
      {"D", "Door Games"},          {"N", "New Files Scan"},   {"Q", "Questionnaires"},
      {"U", "User List"},           {"W", "Who's Online"},     {"C", "Chat with the Sysop"},
      {"Y", "Your Settings"},       {"T", "Time and Date"},    {"E", "Send a Letter to the Sysop"},
      {"L", "Last Callers"},        {"V", "Vote on a Topic"},  {"!", "Sysop Utilities"},
      {"G", "Goodbye (Log Off)"},
  };
  Canvas canvas = kPictures[style + 1].paint();
  const StyleLayout layout = LookupStyleLayout(MenuKind::Main, style);
  canvas.Text(layout.TitleColumn, layout.TitleRow, "MAIN MENU : ", Attr(layout.TitleFg, layout.TitleBg));
  canvas.Text(layout.TitleColumn + 12, layout.TitleRow, "The Rusty Modem BBS", Attr(layout.NameFg, layout.TitleBg));
  int i = 0;
  for (const auto& [key, text] : kEntries) {
    const int col = i % 2 ? layout.RightColumn : layout.LeftColumn;
    const int row = layout.FirstRow + i / 2;
    canvas.Text(col, row, "[", Attr(layout.TextFg, layout.TextBg));
    canvas.Text(col + 1, row, key, Attr(layout.KeyFg, layout.KeyBg));
    canvas.Text(col + 2, row, "]", Attr(layout.TextFg, layout.TextBg));
    const bool sysop = std::string_view(text).find("Sysop") != std::string_view::npos;
    canvas.Text(col + 4, row, text,
                sysop ? Attr(layout.HighlightFg, layout.HighlightBg) : Attr(layout.TextFg, layout.TextBg));
    ++i;
  }
  canvas.Centre(1, 80, 24, "Generating MAIN MENU for Security Level : 10", Attr(kWhite, kBlack));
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
}

void WriteSamples(const std::filesystem::path& directory) {
  for (LayoutStyle style = 1; style <= 4; ++style)
    WriteFile(directory / ("SAMPLE" + std::to_string(style) + ".ANS"), EncodeScreenFile(SamplePage(style)));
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
