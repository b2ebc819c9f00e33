// Draws a screen file as the program shows it into a PNG, to look at art:
//
//   talovex_screen_png FILE.ANS OUT.png
//
// The file is read as the program reads its screen files (line ends never
// reach the screen) and drawn by the program's own console driver on an
// 80x25 screen.
#include <cstdio>
#include <fstream>
#include <string>

#include "base/stop.hpp"
#include "dos/dos_text.hpp"
#include "emu/ansi_driver.hpp"
#include "picture/page_picture.hpp"

namespace {

class NoReplies : public talovex::DriverSink {
  void Reply(std::string_view) override {}
  void Bell() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: talovex_screen_png FILE.ANS OUT.png\n");
    return 2;
  }
  try {
    talovex::DosTextFile file;
    file.OpenOrStop(argv[1]);
    talovex::Screen screen;
    talovex::AnsiDriver driver;
    NoReplies sink;
    while (!file.AtEnd()) driver.Feed(screen, file.ReadLine(talovex::DosTextFile::kWholeLine), sink);
    const std::string png = talovex::ScreenPng(screen);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "talovex_screen_png: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  } catch (const talovex::ProgramStop& stop) {
    std::fprintf(stderr, "talovex_screen_png: %s\n", stop.message().c_str());
    return 1;
  }
}
