// What showing the screen on a terminal costs a long build. Paints pages the
// way a build does (a full-screen template, the entries, then a capture that
// moves the cursor to every cell and reads it back) through the console,
// once with a display that drops everything and once with the terminal
// display on a real pseudo-terminal whose other side is read as fast as it
// comes. Prints pages per second for both and the bytes the terminal got.
//   talovex_terminal_bench [--pages N]
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/console.hpp"
#include "host/terminal_host.hpp"

namespace {

class DroppingDisplay : public talovex::HostDisplay {
 public:
  void Output(std::span<const std::uint8_t>) override {}
  void Present(const talovex::Screen&) override {}
};

class NoKeys : public talovex::HostKeys {
 public:
  std::optional<std::uint8_t> Poll() override { return std::nullopt; }
  std::optional<std::uint8_t> Wait() override { return std::nullopt; }
};

std::string Template(int page) {
  std::string art = "\x1b[0m\x1b[2J";
  for (int row = 1; row <= 24; ++row) {
    art += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= 80; column += 8) {
      art += "\x1b[" + std::string((row + column + page) % 2 ? "1;" : "0;") + std::to_string(30 + (column / 8) % 8) +
             ";4" + std::to_string((row + page) % 8) + "m";
      art += row == 1 || row == 24 ? std::string(8, '\xC4') : "\xB3\xB0\xB0  \xB0\xB0\xB3";
    }
  }
  return art;
}

void BuildPage(talovex::Console& console, const std::string& art, int page) {
  console.Write(art);
  console.SetColors(15, 1);
  console.MoveCursor(10, 2);
  console.Write("PAGE " + std::to_string(page));
  for (int entry = 0; entry < 40; ++entry) {
    console.SetColors(static_cast<std::uint8_t>(9 + entry % 6), 0);
    console.MoveCursor(static_cast<std::uint8_t>(entry < 20 ? 3 : 42), static_cast<std::uint8_t>(3 + entry % 20));
    console.Write(std::string("[").append(1, static_cast<char>('A' + entry % 26)) + "] Menu entry number " +
                  std::to_string(entry));
  }
  unsigned sum = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      console.MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
      sum += console.ReadScreenCell().ch;
    }
  }
  console.HideCursor();
  if (sum == 0) std::abort();
}

double PagesPerSecond(talovex::HostDisplay& display, int pages) {
  NoKeys keys;
  talovex::Console console(display, keys, [] {});
  const std::string art[2] = {Template(0), Template(1)};
  const auto start = std::chrono::steady_clock::now();
  for (int page = 0; page < pages; ++page) BuildPage(console, art[page % 2], page);
  console.Present();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return pages / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int pages = 500;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pages" && i + 1 < argc) {
      pages = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: talovex_terminal_bench [--pages N]\n");
      return 2;
    }
  }
  DroppingDisplay dropping;
  const double dropped = PagesPerSecond(dropping, pages);

  int terminal = -1, program = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&terminal, &program, nullptr, nullptr, &size) != 0) return 1;
  std::atomic<std::size_t> received{0};
  std::thread reader([&] {
    char chunk[65536];
    ssize_t n;
    while ((n = read(terminal, chunk, sizeof chunk)) > 0) received += static_cast<std::size_t>(n);
  });
  double shown = 0;
  {
    talovex::TerminalDisplay display(program, STDERR_FILENO);
    shown = PagesPerSecond(display, pages);
  }
  close(program);
  reader.join();
  close(terminal);

  std::printf("%d pages\n", pages);
  std::printf("no display:       %8.0f pages/s\n", dropped);
  std::printf("terminal display: %8.0f pages/s (%.1f%% of the time without), %.1f KB sent to the terminal\n", shown,
              100.0 * dropped / shown, static_cast<double>(received) / 1e3);
  return 0;
}
