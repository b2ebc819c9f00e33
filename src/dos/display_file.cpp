#include "dos/display_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "dos/dos_path.hpp"

namespace talovex {
namespace {

// Several pages go out in one write.
constexpr std::size_t kBufferSize = 64 * 1024;

// A file system that cannot sync (EINVAL) has nothing more to flush.
bool Synced(int result) { return result == 0 || errno == EINVAL; }

void SyncDirectory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) IoErrorStop("sync the directory", directory.string(), errno);
  const bool synced = Synced(::fsync(fd));
  const int error = errno;
  ::close(fd);
  if (!synced) IoErrorStop("sync the directory", directory.string(), error);
}

}  // namespace

DisplayFile::~DisplayFile() { Discard(); }

void DisplayFile::Create(const std::filesystem::path& path, DosNames* names) {
  Discard();
  path_ = names != nullptr ? names->FindForCreate(path) : FindForCreate(path);
  temp_.Create(path_);
  buffer_.reserve(kBufferSize);
}

void DisplayFile::Write(std::string_view bytes) {
  if (!temp_.is_open()) IoErrorStop("write", path_.string(), EBADF);
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    WriteAll(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void DisplayFile::Commit() {
  if (!temp_.is_open()) IoErrorStop("write", path_.string(), EBADF);
  Flush();
  if (!Synced(::fdatasync(temp_.fd()))) IoErrorStop("write", path_.string(), errno);
  temp_.Commit();
  unsynced_ = path_.has_parent_path() ? path_.parent_path() : ".";
  buffer_.clear();
}

void DisplayFile::SyncCommits() {
  if (unsynced_.empty()) return;
  const std::filesystem::path directory = std::move(unsynced_);
  unsynced_.clear();
  SyncDirectory(directory);
}

bool DisplayFile::is_open() const { return temp_.is_open(); }

void DisplayFile::Flush() {
  WriteAll(buffer_);
  buffer_.clear();
}

void DisplayFile::WriteAll(std::string_view bytes) {
  WriteAllOrStop(temp_.fd(), bytes.data(), bytes.size(), path_.string());
}

void DisplayFile::Discard() noexcept {
  temp_.Discard();
  buffer_.clear();
}

}  // namespace talovex
