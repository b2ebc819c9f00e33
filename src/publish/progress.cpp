#include "publish/progress.hpp"

#include <string>

#include "os/files.hpp"
#include "os/process.hpp"
#include "os/terminal.hpp"

namespace talovex {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// Back to the line's start, and the line cleared from there.
constexpr std::string_view kClearLine = "\r\x1b[K";

// The line is only a help to the eye: a failure to draw it is not the run's.
void Show(std::string_view text) {
  [[maybe_unused]] const std::ptrdiff_t ignored = os::WriteSome(os::kStandardError, text.data(), text.size());
}

}  // namespace

Progress::Progress(std::size_t total_pages)
    : shown_(os::IsTerminal(os::kStandardError)),
      total_(total_pages),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

Progress::~Progress() {
  if (drawn_) Show(kClearLine);
}

void Progress::PagesDone(std::size_t pages) {
  done_ += pages;
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kRedrawEvery && done_ < total_) return;
  last_ = now;
  Draw();
}

void Progress::Draw() {
  const double seconds = std::chrono::duration<double>(last_ - start_).count();
  const auto rate = seconds > 0 ? static_cast<std::size_t>(static_cast<double>(done_) / seconds) : 0;
  std::string line(kClearLine);
  line += "talovex-preview: " + std::to_string(done_) + " of " + std::to_string(total_) + " pages, " +
          std::to_string(rate) + " pages/s";
  Show(line);
  drawn_ = true;
}

}  // namespace talovex
