#include "dos/read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "base/write_all.hpp"

namespace talovex {
namespace {

int Refuse(int fd, int error) {
  ::close(fd);
  errno = error;
  return -1;
}

const char* KindOfFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return nullptr;
}

}  // namespace

int OpenReadOnly(const std::filesystem::path& path, std::uint64_t largest) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer; O_NOCTTY keeps a
  // terminal named here from becoming the program's own.
  const int fd =
      RetryInterrupted([&path] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0) return Refuse(fd, errno);
  if (S_ISDIR(info.st_mode)) return Refuse(fd, EISDIR);
  if (!S_ISREG(info.st_mode)) return Refuse(fd, kNotRegularFile);
  if (static_cast<std::uint64_t>(info.st_size) > largest) return Refuse(fd, kTooLarge);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(fd, errno);
  return fd;
}

namespace {

// The size of a file refused as larger than `largest`; nothing where the
// refusal was the system's own (an open that failed with EFBIG).
std::optional<std::uint64_t> SizeBeyond(const std::filesystem::path& path, std::uint64_t largest) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) <= largest) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::string NotRegularDetail(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (const char* kind = KindOfFile(info.st_mode)) return std::string(kind) + ", not a regular file";
  }
  return std::strerror(kNotRegularFile);
}

}  // namespace

std::string OpenFailure(const std::filesystem::path& path, int error) {
  if (error == kNotRegularFile) return NotRegularDetail(path);
  if (error == kTooLarge) {
    if (const std::optional<std::uint64_t> size = SizeBeyond(path, kSettingsFileLimit)) return TooLargeDetail(*size);
  }
  return std::strerror(error);
}

std::string OpenFailure(const std::filesystem::path& path, int error, std::uint64_t largest) {
  if (error == kNotRegularFile) return NotRegularDetail(path);
  if (error == kTooLarge) {
    if (const std::optional<std::uint64_t> size = SizeBeyond(path, largest)) return TooLargeDetail(*size, largest);
  }
  return std::strerror(error);
}

std::string MendForRefused(int error) {
  return error == kTooLarge ? "the file is damaged: put a good copy in its place" : "put a regular file in its place";
}

std::string TooLargeDetail(std::uint64_t size, std::uint64_t largest) {
  const bool mebibytes = largest % (std::uint64_t{1} << 20) == 0;
  return "the file is too large (" + std::to_string(size) + " bytes; it is read up to " +
         std::to_string(mebibytes ? largest >> 20 : largest >> 10) + (mebibytes ? " MiB)" : " KiB)");
}

std::string TooLargeDetail(std::uint64_t size) {
  return "the file is too large (" + std::to_string(size) + " bytes; a text file is read up to " +
         std::to_string(kTextFileLimit >> 20) + " MiB, a record file up to " + std::to_string(kRecordLimit) +
         " records)";
}

}  // namespace talovex
