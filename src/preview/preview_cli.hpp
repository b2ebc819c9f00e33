// talovex-preview: the display files as callers see them (in the terminal,
// as pictures, as a gallery page, as UTF-8 copies) and a check of the menu
// sources before they are built.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "serve/server.hpp"

namespace talovex {

inline constexpr int kPreviewOk = 0;
inline constexpr int kPreviewProblems = 1;  // --check found some, or a file failed
inline constexpr int kPreviewUsage = 2;

struct PreviewRequest {
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> png_dir;
  std::optional<std::filesystem::path> html_file;
  std::optional<std::filesystem::path> sheet_file;
  std::optional<std::filesystem::path> utf8_dir;
  std::optional<std::filesystem::path> check_dir;
  // Threads that draw pictures; none given: every core.
  std::optional<int> jobs;
  bool layout = false;     // the operands are templates
  bool strict = false;     // --check: warnings fail too
  bool quiet = false;      // --check: only what fails it is printed
  bool normalise = false;  // the operands are IN and OUT
  // --serve: the files for callers of a telnet server; --baud and --idle.
  std::optional<ServeOptions> serve;
  std::optional<long> baud;
  std::optional<int> idle_seconds;
  bool watch = false;  // the workbench
  std::vector<std::filesystem::path> operands;
};

// The request, or the usage error's message.
struct ParsedRequest {
  PreviewRequest request;
  std::string error;
};
ParsedRequest ParsePreviewArguments(const std::vector<std::string>& args);

int PreviewMain(int argc, char** argv);

}  // namespace talovex
