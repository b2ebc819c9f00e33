#include "menus/all_done.hpp"

#include <string>

#include "console/screen_helpers.hpp"

namespace talovex {

void ShowAllDone(Console& console, bool started_with_parameters) {
  if (started_with_parameters) return;
  const std::string rule(29, '\xC4');
  const std::string box[7] = {
      " \xDA" + rule + "\xBF ",
      " \xB3" + std::string(11, ' ') + "All Done" + std::string(10, ' ') + "\xB3 ",
      " \xB3" + std::string(3, ' ') + "Screens have Been Built" + std::string(3, ' ') + "\xB3 ",
      " \xB3" + std::string(29, ' ') + "\xB3 ",
      " \xB3" + std::string(29, ' ') + "\xB3 ",
      " \xB3" + std::string(29, ' ') + "\xB3 ",
      " \xC0" + rule + "\xD9 ",
  };
  for (int i = 0; i < 7; ++i) WriteCentered(console, 15, 1, 10 + i, box[i]);
  WriteCentered(console, 15, 4, 14, "  OK  ");
  WriteCentered(console, 8, 1, 15, " " + std::string(6, '\xDF'));
  console.MoveCursor(43, 14);
  console.SetColors(8, 1);
  console.Write("\xDC");
  while (console.ReadKeyRaw() != kEnter) {
  }
}

}  // namespace talovex
