// Where the running program's file is, for the programs installed beside it.
#pragma once

#include <filesystem>

namespace talovex::os {

// The running program's file, its links followed; empty when the system
// cannot say.
std::filesystem::path ThisProgram();

}  // namespace talovex::os
