#include "run/config.hpp"

#include <cerrno>

#include "base/stop.hpp"
#include "dos/read_only_file.hpp"

namespace talovex {

bool ConfigFile::Open(const std::filesystem::path& path) {
  // A directory does not open (the reader refuses it), so it is no
  // configuration; nor is a FIFO or a device.
  tried_ = path;
  if (!file_.Open(path)) {
    open_error_ = errno;
    return false;
  }
  open_error_ = 0;
  path_ = path;
  return true;
}

std::string ConfigFile::NotAFileLine() const {
  if (open_error_ != kNotRegularFile && open_error_ != kTooLarge) return {};
  return OpenFailureLine() + "; halting as without a configuration (" + MendForRefused(open_error_) + ")";
}

std::string ConfigFile::OpenFailureLine() const {
  return IoErrorLine("open", tried_.string(), OpenFailure(tried_, open_error_));
}

void ConfigFile::RewindConfig() {
  // Opened anew rather than sought back, so a file replaced on disk since the
  // last run of a composer is read as it now stands.
  file_.OpenOrStop(path_);
  holds_nothing_ = file_.AtEnd();
  bbs_root_ = file_.ReadLine();
  if (bbs_root_.empty() || bbs_root_.back() != '\\') bbs_root_.push_back('\\');
  bbs_name_ = file_.ReadLine();
}

}  // namespace talovex
