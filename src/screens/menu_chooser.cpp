#include "screens/menu_chooser.hpp"

#include <array>
#include <optional>

#include "console/screen_helpers.hpp"
#include "emu/glyphs.hpp"
#include "emu/keyboard.hpp"
#include "emu/screen.hpp"

namespace talovex {
namespace {

constexpr std::string_view kLastMenuPrefix = "Last Menu Developed : ";

// The chooser's colours.
constexpr ColourPair kBackdrop{kLightGrey, kBrown};  // the shade behind everything
constexpr ColourPair kTitleBar{kWhite, kRed};
constexpr ColourPair kLastMenu{kWhite, kBrown};
constexpr ColourPair kPrompt{kWhite, kBlack};  // the title screen's
constexpr ColourPair kListFrame{kWhite, kLightGrey};
constexpr ColourPair kListTitle{kWhite, kBlue};
constexpr ColourPair kEntry{kBlack, kLightGrey};
constexpr ColourPair kHighlight{kWhite, kBlue};  // the bar on the chosen entry

// The chooser's list in its order, the kinds under their list names; entries
// without a kind are the rule and Quit.
struct MenuChoice {
  std::string_view text;
  std::optional<MenuKind> kind;
};

constexpr std::array<MenuChoice, 12> kMenuList = {{
    {ListNameOf(MenuKind::Main), MenuKind::Main},
    {ListNameOf(MenuKind::Doors), MenuKind::Doors},
    {ListNameOf(MenuKind::DoorBulletins), MenuKind::DoorBulletins},
    {ListNameOf(MenuKind::Sysop), MenuKind::Sysop},
    {ListNameOf(MenuKind::Files), MenuKind::Files},
    {ListNameOf(MenuKind::Bulletins), MenuKind::Bulletins},
    {ListNameOf(MenuKind::Message), MenuKind::Message},
    {ListNameOf(MenuKind::Questionnaire), MenuKind::Questionnaire},
    {ListNameOf(MenuKind::ConferenceList), MenuKind::ConferenceList},
    {ListNameOf(MenuKind::FileAreaList), MenuKind::FileAreaList},
    {kSeparatorItem, std::nullopt},
    {"Quit", std::nullopt},
}};

static_assert(kMenuList.size() == kQuitEntry, "Quit is the last entry of the list");

constexpr std::size_t kItemLimit = 80;

void At(Console& console, int col, int row) {
  console.MoveCursor(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
}

// The first n characters of a run string: a bar of n cells.
std::string_view Run(const std::string& line, int n) {
  return std::string_view(line).substr(0, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The list's geometry; the frame's right side stands on column right - 1.
struct ListFrame {
  int left, top, right, bottom;
  int centre() const { return (left + right) / 2; }
  int first_row() const { return top + 2; }
  int last_row() const { return bottom - 2; }
  int inside() const { return right - left - 2; }
};

void WriteCenteredIn(Console& console, const ListFrame& frame, int row, std::string_view text) {
  At(console, frame.centre() - static_cast<int>(text.size() / 2), row);
  console.Write(text);
}

void DrawEntryBar(Console& console, const ChooserStrings& strings, const ListFrame& frame, int row, int entry,
                  bool highlighted) {
  console.SetColors(highlighted ? kHighlight : kEntry);
  At(console, frame.left + 1, row);
  console.Write(Run(strings.BlankLine, frame.inside()));
  WriteCenteredIn(console, frame, row, strings.ListItems[static_cast<std::size_t>(entry - 1)]);
}

void DrawListFrame(Console& console, const ChooserStrings& strings, const ListFrame& frame) {
  const int width = frame.right - frame.left;
  console.SetColors(kListFrame);
  for (int r = frame.top + 1; r <= frame.bottom; ++r) {
    At(console, frame.left, r);
    console.Write(Run(strings.BlankLine, width));
    At(console, frame.left, r);
    console.Write(glyph::kVertical);
    At(console, frame.right - 1, r);
    console.Write(glyph::kVertical);
  }
  for (const int r : {frame.top + 1, frame.bottom}) {
    At(console, frame.left, r);
    console.WriteRepeated(glyph::kHorizontal, width);
  }
  At(console, frame.left, frame.top + 1);
  console.Write(glyph::kTopLeft);
  At(console, frame.left, frame.bottom);
  console.Write(glyph::kBottomLeft);
  At(console, frame.right - 1, frame.top + 1);
  console.Write(glyph::kTopRight);
  At(console, frame.right - 1, frame.bottom);
  console.Write(glyph::kBottomRight);
}

void DrawTitle(Console& console, const ChooserStrings& strings, const ListFrame& frame, std::string_view title) {
  console.SetColors(kListTitle);
  At(console, frame.left, frame.top);
  console.Write(Run(strings.BlankLine, frame.right - frame.left));
  WriteCenteredIn(console, frame, frame.top, title);
}

void DrawEntries(Console& console, ChooserStrings& strings, const ListFrame& frame) {
  for (int i = 1; i <= strings.ListItemCount; ++i) {
    if (i == 1) {
      // Here the cursor goes to the bar before its colours are set; a move's
      // highlight sets them first.
      At(console, frame.left + 1, frame.first_row());
      console.SetColors(kHighlight);
      console.Write(Run(strings.BlankLine, frame.inside()));
    } else {
      console.SetColors(kEntry);
    }
    std::string& item = strings.ListItems[static_cast<std::size_t>(i - 1)];
    if (item == kSeparatorItem) item.assign(static_cast<std::size_t>(std::max(0, frame.inside())), glyph::kHorizontal);
    if (item.size() > kItemLimit) item.resize(kItemLimit);
    WriteCenteredIn(console, frame, frame.top + 1 + i, item);
  }
}

bool IsDrawnRule(const std::string& item) { return !item.empty() && item[0] == glyph::kHorizontal; }

// Moves the highlight one entry in direction d, over at most one rule.
void MoveHighlight(Console& console, const ChooserStrings& strings, const ListFrame& frame, int& row, int& entry,
                   int d) {
  DrawEntryBar(console, strings, frame, row, entry, false);
  row += d;
  entry += d;
  if (IsDrawnRule(strings.ListItems[static_cast<std::size_t>(entry - 1)])) {
    row += d;
    entry += d;
  }
  DrawEntryBar(console, strings, frame, row, entry, true);
}

int SelectEntry(Console& console, const ChooserStrings& strings, const ListFrame& frame) {
  int row = frame.first_row();
  int entry = 1;
  std::uint8_t code;
  do {
    code = console.ReadKeyRaw();
    if (code != 0) continue;
    // An extended key: the scan code follows, and it too ends the wait if
    // it happens to be CR.
    code = console.ReadKeyRaw();
    if (code == scan::kDown) {
      if (row < frame.last_row()) {
        MoveHighlight(console, strings, frame, row, entry, +1);
      } else {
        console.Write("\a");
      }
    } else if (code == scan::kUp) {
      if (row > frame.first_row()) {
        MoveHighlight(console, strings, frame, row, entry, -1);
      } else {
        console.Write("\a");
      }
    }
  } while (code != kEnter);
  return entry;
}

void ShadeListArea(Console& console, const ChooserStrings& strings, const ListFrame& frame) {
  console.SetColors(kBackdrop);
  for (int r = frame.top; r <= frame.bottom; ++r) {
    At(console, frame.left, r);
    console.Write(Run(strings.ShadeLine, frame.right - frame.left));
  }
}

}  // namespace

void StoreMenuList(ChooserStrings& strings) {
  strings.ListItems.clear();
  for (const MenuChoice& choice : kMenuList) strings.ListItems.emplace_back(choice.text.substr(0, kItemLimit));
  strings.ListItemCount = static_cast<std::uint8_t>(kMenuList.size());
}

std::optional<MenuKind> KindOfEntry(std::uint8_t entry) {
  if (entry < 1 || entry > kMenuList.size()) return std::nullopt;
  return kMenuList[entry - 1u].kind;
}

void ShowTitleScreen(Program& program) {
  Console& console = program.console;
  ShowAnsFile(console, program.OwnFile("TALOVEX.ANS"));
  WriteCentered(console, kPrompt, 24, "Press [ENTER] to Continue.");
  while (console.ReadKeyRaw() != kEnter) {
  }
}

void ShowTitleBar(Console& console, ChooserStrings& strings) {
  console.SetColors(kBackdrop);
  console.ClearScreen();
  // Eight runs of 240 shade cells fill rows 1 to 24 from the top left.
  static_assert(kShadeRun * kShadeRuns == kColumns * (kRows - 1));
  strings.ShadeLine.assign(kShadeRun, glyph::kLightShade);
  for (int i = 0; i < kShadeRuns; ++i) console.Write(strings.ShadeLine);
  strings.BlankLine.assign(kColumns, ' ');
  console.SetColors(kTitleBar);
  console.MoveCursor(1, 1);
  console.Write(strings.BlankLine);
  WriteCentered(console, kTitleBar, 1, "TriBBS Custom Menu Maker");
  console.SetColors(kLastMenu);
  console.MoveCursor(2, 25);
  console.Write(strings.LastMenuLine);
}

std::uint8_t ChooseFromList(Console& console, ChooserStrings& strings, int left, int top, int right,
                            std::string_view title) {
  const ListFrame frame{left, top, right, top + strings.ListItemCount + 3};
  DrawListFrame(console, strings, frame);
  DrawTitle(console, strings, frame, title);
  DrawEntries(console, strings, frame);
  const int entry = SelectEntry(console, strings, frame);
  ShadeListArea(console, strings, frame);
  const std::string& chosen = strings.ListItems[static_cast<std::size_t>(entry - 1)];
  console.MoveCursor(1, 25);
  console.Write("\x1b[KMenu : ");
  console.Write(chosen);
  strings.LastMenuLine = std::string(kLastMenuPrefix) + chosen;
  return static_cast<std::uint8_t>(entry);
}

}  // namespace talovex
