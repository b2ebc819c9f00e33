// A one-line progress for long outputs on standard error, when it is a
// terminal: pages done of all and pages a second, drawn over itself and
// cleared at the end. Nothing at all when standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstddef>

namespace talovex {

class Progress {
 public:
  explicit Progress(std::size_t total_pages);
  ~Progress();  // clears the line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void PagesDone(std::size_t pages);

 private:
  void Draw();
  bool shown_;
  bool drawn_ = false;
  std::size_t total_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace talovex
