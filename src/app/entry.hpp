// The program's entry: start-up checks, the command line, the modes, the exit.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "run/program.hpp"

namespace talovex {

struct RunResult {
  int exit_code = 0;
  std::string message;  // a line for standard error, or empty
  // Lines for standard error before it: what the run went on without.
  std::vector<std::string> notices;
};

// One whole run on the program's console.
RunResult RunTalovex(Program& program);

bool TestAnsiCursor(Console& console);
[[noreturn]] void ShowAnsiMissing(Console& console);
void OpenConfig(Program& program);
void ShowHelp(Console& console);
void ShowUnrecognisedParameter(Console& console);
void NormalExit(Console& console);

// The seven rows of the program's banner box.
const std::array<std::string, 7>& BannerBox();

// main(): the run on the process's real streams.
int Main(int argc, const char* const* argv);

}  // namespace talovex
