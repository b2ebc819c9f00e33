/*
 * Collects a file's bytes in memory and hands them to the disk in one write at Commit. Create
 * comes first, as it opens and empties the target.
 */
#include "platform/display_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stop.hpp"

namespace talovex {

// Placeholder until the file layer lands: writes in place, no temporary file.
DisplayFile::~DisplayFile() { Discard(); }

void DisplayFile::Create(const std::filesystem::path& path) {
  Discard();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) IoErrorStop("create", path.string(), errno);
  path_ = path;
}

void DisplayFile::Write(std::string_view bytes) { buffer_.append(bytes); }

void DisplayFile::Commit() {
  if (::write(fd_, buffer_.data(), buffer_.size()) != static_cast<ssize_t>(buffer_.size()))
    IoErrorStop("write", path_.string(), errno);
  ::close(fd_);
  // Discard, which the destructor runs, closes any descriptor not below 0; -1 prevents a second
  // close.
  fd_ = -1;
  buffer_.clear();
}

bool DisplayFile::is_open() const { return fd_ >= 0; }

void DisplayFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

}  // namespace talovex
