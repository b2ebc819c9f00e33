// A big BBS for the benchmarks, made from a seed so anyone can make the same
// one again: many security levels, long menu sources, thousands of
// conferences and file areas, and the demo board's six screen files. The
// folder it writes is ready to run: `cd DIR && talovex /r`.
#pragma once

#include <cstdint>
#include <filesystem>

namespace talovex::bench {

struct BigBoardSize {
  int levels = 50;
  int conferences = 2000;
  int file_areas = 2000;
  int source_lines = 300;  // entries in each of the eight menu sources
  std::uint64_t seed = 1;
};

// Where the demo board's screen files are, in the source tree this was built from.
std::filesystem::path DemoScreens();

// Writes TALOVEX.CFG and the screen files into `dir`, and the BBS under
// `dir`/bbs: NWORK's eight menu sources, MWORK's two record files and an
// empty DISPLAY. Throws std::runtime_error when a file cannot be written.
void WriteBigBoard(const std::filesystem::path& dir, const BigBoardSize& size,
                   const std::filesystem::path& screens = DemoScreens());

}  // namespace talovex::bench
