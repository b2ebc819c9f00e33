#include "screens/interactive.hpp"

#include "screens/menu_chooser.hpp"

namespace talovex {

void StartInteractive(Program& program) {
  ShowTitleScreen(program);
  ChooserStrings strings;
  strings.BlankLine.assign(255, ' ');
  strings.ShadeLine.assign(240, '\xB0');
  // Hidden for the rest of the run; each captured page hides it again too.
  program.console.HideCursor();
  RunInteractive(program, strings);
}

}  // namespace talovex
