// A display file as the BBS shows it to a caller: its pages, split where the
// BBS stops at its more-prompt, each painted on the emulated PC screen.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "emu/screen.hpp"

namespace talovex {

inline constexpr std::string_view kMoreOnCode = "@MOREON@";
inline constexpr std::string_view kMoreCode = "@MORE@";

// The bytes of each page. Every "@MOREON@" is dropped (the BBS acts on it
// wherever it stands and shows the caller nothing of it) and every "@MORE@"
// ends a page, each code with the CR LF that closes its line; any other
// @-code is page text and stays visible. A file without codes is one page.
std::vector<std::string> SplitPages(std::string_view bytes);

// The program's own screen files (the title, style and template screens),
// which it shows without their line ends, up to a Ctrl-Z.
bool IsProgramScreenFile(const std::filesystem::path& path);

// One file as the preview shows it.
struct PageFile {
  std::filesystem::path path;
  std::string bytes;               // as on disk
  std::vector<std::string> pages;  // what reaches the screen, page by page
  std::vector<Screen> screens;     // the screen after each page
};

// Reads a file, splits it into pages and paints them; false (errno set) when
// it cannot be read. A program screen file is read as the program reads it,
// without line ends and up to a Ctrl-Z, and is one page.
bool LoadPageFile(const std::filesystem::path& path, PageFile& file);

// Every page painted in order on one screen that carries over from page to
// page, as a caller's screen does; the screen after each page.
std::vector<Screen> PaintPages(const std::vector<std::string>& pages);

}  // namespace talovex
