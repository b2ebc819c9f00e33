// Interprets the bytes of the files it is given into the emulated screen.
//   talovex_ansi_bench FILE... [--seconds N]   many times, bytes per second for each file
//   talovex_ansi_bench --repeat N FILE         N times, a fixed amount of work for a whole-process timing
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "emu/ansi_driver.hpp"

namespace {

std::optional<std::string> ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

// What the screen ended as, so no compiler can leave the work out.
int Checksum(const talovex::Screen& screen) { return screen.At(0, 0).ch + screen.row; }

void Repeat(const std::string& bytes, long repeat) {
  talovex::Screen screen;
  talovex::AnsiDriver driver;
  talovex::SilentSink sink;
  for (long i = 0; i < repeat; ++i) driver.Feed(screen, bytes, sink);
  std::printf("checksum %d\n", Checksum(screen));
}

void Throughput(const std::string& name, const std::string& bytes, double seconds) {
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
              static_cast<double>(total) / elapsed / 1e6, Checksum(screen));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2.0;
  long repeat = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::atol(argv[++i]);
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty() || (repeat > 0 && files.size() != 1)) {
    std::fprintf(stderr, "usage: talovex_ansi_bench FILE... [--seconds N] | --repeat N FILE\n");
    return 2;
  }
  for (const std::string& name : files) {
    const std::optional<std::string> bytes = ReadAll(name);
    if (!bytes) {
      std::fprintf(stderr, "talovex_ansi_bench: cannot read %s\n", name.c_str());
      return 1;
    }
    if (repeat > 0) {
      Repeat(*bytes, repeat);
    } else {
      Throughput(name, *bytes, seconds);
    }
  }
  return 0;
}
