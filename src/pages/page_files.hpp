// A set of display files, page by page: each file is read and painted as it
// goes, so a set of any size needs the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emu/screen.hpp"

namespace talovex {

// A display file to make outputs of, with what a first reading found.
struct DisplayFileInfo {
  std::filesystem::path path;
  std::size_t pages = 0;
  std::uintmax_t size = 0;
};

// The files, each read once to count its pages; one that cannot be read is
// reported on standard error, counted in `failures` and left out.
std::vector<DisplayFileInfo> SurveyDisplayFiles(const std::vector<std::filesystem::path>& paths, int& failures);
std::size_t PageTotal(const std::vector<DisplayFileInfo>& files);

// A file that cannot be read, on standard error.
void ReportUnreadable(const std::filesystem::path& path, int error);

// Every page of one file in order, painted (no more than the survey counted); false when the file could not
// be read to its end (reported on standard error).
bool ForEachPage(const DisplayFileInfo& file, const std::function<void(std::size_t page, const Screen&)>& on_page);

// How the outputs of one run are made.
struct OutputRun {
  int jobs = 1;      // threads that draw the pictures
  int failures = 0;  // files that could not be read
};

// A page as 25 lines of UTF-8 text with SGR colours.
std::string PageAsText(const Screen& screen);
// Every page under a line naming its file and number, page by page.
void PrintPages(const std::vector<DisplayFileInfo>& files, int fd, OutputRun& run);

// Pages painted already (a template's layout, say), shown as a file's are.
struct PaintedFile {
  DisplayFileInfo info;
  std::vector<Screen> screens;
};
void PrintPaintedPages(const std::vector<PaintedFile>& files, int fd);

// The display files a list of operands names: a file as it is, a directory
// as its .ANS files in name order. An operand that does not exist is
// reported on standard error and counted in `failures`.
std::vector<std::filesystem::path> CollectDisplayFiles(const std::vector<std::filesystem::path>& operands,
                                                       int& failures);

}  // namespace talovex
