#include "app/interactive.hpp"

#include "emu/glyphs.hpp"
#include "menus/composer.hpp"
#include "screens/style_chooser.hpp"

namespace talovex {

void StartInteractive(Program& program) {
  // The start-up checks' screens stay on the shell's screen; the menus are
  // made on a screen of their own.
  program.console.UseWholeScreen();
  ShowTitleScreen(program);
  ChooserStrings strings;
  strings.BlankLine.assign(kLongestBlankLine, ' ');
  strings.ShadeLine.assign(kShadeRun, glyph::kLightShade);
  // Hidden for the rest of the run; each captured page hides it again too.
  program.console.HideCursor();
  RunInteractive(program, strings);
}

void RunInteractive(Program& program, ChooserStrings& strings) {
  for (;;) {
    ShowTitleBar(program.console, strings);
    StoreMenuList(strings);
    const std::uint8_t choice =
        ChooseFromList(program.console, strings, kMenuListLeft, kMenuListTop, kMenuListRight, "Choose Menu to Create");
    if (choice == kQuitEntry) return;
    const std::optional<MenuKind> kind = KindOfEntry(choice);
    if (!kind) continue;
    // There is no way back from the style chooser: a chosen kind is built.
    const LayoutStyle style = ChooseStyle(program);
    ComposeMenu(program, *kind, style);
    // Between menus a nightly run may build the board.
    program.ReleaseDisplayFolder();
  }
}

}  // namespace talovex
