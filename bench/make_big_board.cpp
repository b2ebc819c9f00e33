// Writes the benchmarks' big board into a folder, ready for `talovex /r`:
//
//   talovex_make_big_board DIR [--levels N] [--conferences N] [--file-areas N]
//                              [--lines N] [--seed N]
//
// The defaults are the board the speed targets are set on: 50 levels, 2,000
// conferences, 2,000 file areas, 300 entries in each menu source, seed 1.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "big_board.hpp"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: talovex_make_big_board DIR [--levels N] [--conferences N] [--file-areas N] [--lines N] "
               "[--seed N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return Usage();
  talovex::bench::BigBoardSize size;
  for (int i = 2; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage();
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (value < 0) return Usage();
    if (option == "--levels") {
      size.levels = static_cast<int>(value);
    } else if (option == "--conferences") {
      size.conferences = static_cast<int>(value);
    } else if (option == "--file-areas") {
      size.file_areas = static_cast<int>(value);
    } else if (option == "--lines") {
      size.source_lines = static_cast<int>(value);
    } else if (option == "--seed") {
      size.seed = static_cast<std::uint64_t>(value);
    } else {
      return Usage();
    }
  }
  try {
    talovex::bench::WriteBigBoard(argv[1], size);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talovex_make_big_board: %s\n", e.what());
    return 1;
  }
  return 0;
}
