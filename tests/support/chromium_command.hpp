// Debian's headless Chromium, for the gallery's tests and its benchmark:
// found on the PATH (or TALOVEX_CHROMIUM), run with a fresh profile and
// nothing that reaches the network.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace talovex::test {

// Debian's chromium, or TALOVEX_CHROMIUM.
inline std::string FindChromium() {
  if (const char* set = std::getenv("TALOVEX_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

// The command line of a headless run with `profile` as its own new profile.
// It opens only files the tests and the benchmark wrote; as root without its
// sandbox, which does not start as root. Its home is the profile too, so what
// it keeps beside the profile (dconf's settings, a cache) stays there, and the
// user's home is left as it was.
inline std::vector<std::string> ChromiumCommand(const std::string& chromium, const std::filesystem::path& profile) {
  std::vector<std::string> command = {"/usr/bin/env",
                                      "HOME=" + profile.string(),
                                      "XDG_CONFIG_HOME=" + (profile / "config").string(),
                                      "XDG_CACHE_HOME=" + (profile / "cache").string(),
                                      chromium,
                                      "--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile.string()};
  if (::geteuid() == 0) command.push_back("--no-sandbox");
  return command;
}

}  // namespace talovex::test
