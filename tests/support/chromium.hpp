// Headless Chromium run from a test, waited for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/chromium_command.hpp"
#include "support/test_support.hpp"

namespace talovex::test {

// Joins the caller's switches to the fixed headless command line and runs the result as one
// process under a 120-second limit.
inline ProcessResult RunChromium(const std::string& chromium, const std::filesystem::path& profile,
                                 std::vector<std::string> args) {
  // The browser's path is element 0, so the caller's arguments must go behind it.
  std::vector<std::string> command = ChromiumCommand(chromium, profile);
  command.insert(command.end(), args.begin(), args.end());
  return RunBinary(command, {.timeout_seconds = 120});
}

}  // namespace talovex::test
