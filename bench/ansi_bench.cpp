// Interprets the bytes of the files it is given into the emulated screen many
// times and prints bytes per second for each file.
//   talovex_ansi_bench FILE... [--seconds N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emu/ansi_driver.hpp"

namespace {}  // namespace

int main(int argc, char** argv) {
  double seconds = 2.0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: talovex_ansi_bench FILE... [--seconds N]\n");
    return 2;
  }
  for (const std::string& name : files) {
    std::ifstream in(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "cannot read %s\n", name.c_str());
      return 1;
    }
    talovex::Screen screen;
    talovex::AnsiDriver driver;
    talovex::SilentSink sink;
    std::size_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    while (std::chrono::duration<double>(now - start).count() < seconds) {
      for (int k = 0; k < 64; ++k) {
        driver.Feed(screen, bytes, sink);
        total += bytes.size();
      }
      now = std::chrono::steady_clock::now();
    }
    const double elapsed = std::chrono::duration<double>(now - start).count();
    std::printf("%s: %zu bytes, %.1f MB/s (checksum %d)\n", name.c_str(), bytes.size(),
                static_cast<double>(total) / elapsed / 1e6, screen.At(0, 0).ch + screen.row);
  }
  return 0;
}
