#include "dos/record_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/stop.hpp"
#include "dos/read_only_file.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;

}  // namespace

RecordFile::~RecordFile() { Close(); }

bool RecordFile::Open(const std::filesystem::path& path, std::size_t record_size) {
  Close();
  const int fd = OpenReadOnly(path, kRecordLimit * record_size);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = path;
  record_size_ = record_size;
  buffer_.resize(std::max(kReadAhead, record_size));
  pos_ = len_ = 0;
  read_ = 0;
  eof_ = false;
  return true;
}

void RecordFile::Close() {
  if (fd_ >= 0) os::Close(fd_);
  fd_ = -1;
}

void RecordFile::Rewind() {
  // Opened anew, so a file the BBS replaced since is read as it now stands.
  const std::filesystem::path path = path_;
  if (Open(path, record_size_)) return;
  const int error = errno;
  IoErrorStop("reopen", path.string(), error, OpenFailure(path, error));
}

bool RecordFile::Fill() {
  if (eof_ || fd_ < 0) return false;
  // What is left of the buffer moves to its front; the read goes behind it.
  std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
  len_ -= pos_;
  pos_ = 0;
  std::ptrdiff_t n;
  do {
    n = os::ReadSome(fd_, buffer_.data() + len_, buffer_.size() - len_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) IoErrorStop("read", path_.string(), errno);
  read_ += static_cast<std::uint64_t>(n);
  if (read_ > kRecordLimit * record_size_) IoErrorStop("read", path_.string(), kTooLarge, TooLargeDetail(read_));
  if (n == 0) eof_ = true;
  len_ += static_cast<std::size_t>(n);
  return n > 0;
}

bool RecordFile::AtEnd() { return pos_ == len_ && !Fill(); }

void RecordFile::Read(std::span<std::uint8_t> record) {
  while (len_ - pos_ < record.size() && Fill()) {
  }
  const std::size_t left = len_ - pos_;
  if (left == 0) IoErrorStop("read", path_.string(), EIO, "no record is left before the end of the file");
  if (left < record.size()) {
    IoErrorStop("read", path_.string(), EIO,
                "the file is truncated (its length is not a whole number of " + std::to_string(record_size_) +
                    "-byte records)");
  }
  std::memcpy(record.data(), buffer_.data() + pos_, record.size());
  pos_ += record.size();
}

}  // namespace talovex
