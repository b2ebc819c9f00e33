#include "dos/display_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/exit_guard.hpp"
#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "dos/dos_path.hpp"

namespace talovex {
namespace {

// Several pages go out in one write.
constexpr std::size_t kBufferSize = 64 * 1024;
// The longest name a directory takes. The temporary name adds a dot and
// ".XXXXXX" to the display file's; a name that leaves no room for them lends
// the temporary file only its start.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kTemporaryAddition = 8;

std::string TemporaryName(const std::string& name) {
  return "." + name.substr(0, kLongestName - kTemporaryAddition) + ".XXXXXX";
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

}  // namespace

DisplayFile::~DisplayFile() { Discard(); }

void DisplayFile::Create(const std::filesystem::path& path, DosNames* names) {
  Discard();
  path_ = names != nullptr ? names->FindForCreate(path) : FindForCreate(path);
  // Refused now, not by the rename after the whole menu is built.
  if (path_.filename().native().size() > kLongestName) IoErrorStop("create", path_.string(), ENAMETOOLONG);
  struct stat existing;
  if (::stat(path_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) IoErrorStop("create", path_.string(), EISDIR);
  // A leading dot and a random ending: no display file is ever named so, and
  // a directory listing of display files passes it by.
  const std::filesystem::path directory = path_.has_parent_path() ? path_.parent_path() : ".";
  std::string temp = (directory / TemporaryName(path_.filename().native())).native();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) IoErrorStop("create", path_.string(), errno);
  fd_ = fd;
  temp_ = temp;
  exit_guard::SetPendingFile(temp_);
  buffer_.reserve(kBufferSize);
}

void DisplayFile::Write(std::string_view bytes) {
  if (fd_ < 0) IoErrorStop("write", path_.string(), EBADF);
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    WriteAll(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void DisplayFile::Commit() {
  if (fd_ < 0) IoErrorStop("write", path_.string(), EBADF);
  Flush();
  // A file system that cannot sync (EINVAL) has nothing more to flush.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) IoErrorStop("write", path_.string(), errno);
  TakeOverModeAndOwner();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) IoErrorStop("write", path_.string(), errno);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) IoErrorStop("replace", path_.string(), errno);
  // Cleared only now: a signal before the rename must still remove the file.
  exit_guard::ClearPendingFile();
  temp_.clear();
  buffer_.clear();
}

bool DisplayFile::is_open() const { return fd_ >= 0; }

void DisplayFile::TakeOverModeAndOwner() {
  struct stat old;
  mode_t mode = NewFileMode();
  if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
    // Kept where the system allows it (as root, or for one's own group), so
    // the BBS still reads a file that the sysop's run replaced.
    [[maybe_unused]] const int kept = ::fchown(fd_, old.st_uid, old.st_gid);
  }
  if (::fchmod(fd_, mode) != 0) IoErrorStop("write", path_.string(), errno);
}

void DisplayFile::Flush() {
  WriteAll(buffer_);
  buffer_.clear();
}

void DisplayFile::WriteAll(std::string_view bytes) { WriteAllOrStop(fd_, bytes.data(), bytes.size(), path_.string()); }

void DisplayFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    exit_guard::ClearPendingFile();
    temp_.clear();
  }
  buffer_.clear();
}

}  // namespace talovex
