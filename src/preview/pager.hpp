// The files page by page on the terminal, through the emulated screen and the
// terminal renderer the main program uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emu/screen.hpp"
#include "pages/page_files.hpp"

namespace talovex {

enum class PagerCommand : std::uint8_t { None, Next, Back, NextFile, PreviousFile, ToggleStatus, Quit };

// A key in its DOS form: a character code, or 0 and a scan code.
PagerCommand CommandForKey(std::uint8_t code, std::optional<std::uint8_t> scan);

// Where the pager stands among the files' pages. Moving on past the last
// page, or to the next file from the last one, ends the preview.
class PagerPosition {
 public:
  explicit PagerPosition(std::vector<std::size_t> page_counts);
  // false when the preview ends.
  bool Apply(PagerCommand command);
  std::size_t file() const { return file_; }
  std::size_t page() const { return page_; }

 private:
  std::vector<std::size_t> page_counts_;
  std::size_t file_ = 0;
  std::size_t page_ = 0;
};

// The screen to show: the page with the pager's status line over its last row.
Screen PagerScreen(const Screen& page_screen, const DisplayFileInfo& file, std::size_t page, std::size_t file_number,
                   std::size_t file_count, bool status);

// The menus as the BBS lists them, as the gallery does: Main Menu first. The
// pager shows them so, and so are they printed through a pipe.
std::vector<DisplayFileInfo> InMenuOrder(std::vector<DisplayFileInfo> files);

// Shows the files until the viewer quits; keys come from standard input, or
// from the controlling terminal when standard input is not one. Only the
// page shown is held: going back paints the file again up to that page.
void ShowInTerminal(const std::vector<DisplayFileInfo>& files, OutputRun& run);
// The same for pages painted already.
void ShowInTerminal(const std::vector<PaintedFile>& files, OutputRun& run);

}  // namespace talovex
