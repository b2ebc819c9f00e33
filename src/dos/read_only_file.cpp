#include "dos/read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

std::string OpenFailure(const std::filesystem::path& path, int error) {
  struct stat info;
  if (error == kNotRegularFile && ::stat(path.c_str(), &info) == 0) {
    if (const char* kind = KindOfFile(info.st_mode)) return std::string(kind) + ", not a regular file";
  }
  if (error == kTooLarge && ::stat(path.c_str(), &info) == 0) return TooLargeDetail(info.st_size);
  return std::strerror(error);
}

std::string TooLargeDetail(std::uint64_t size) {
  return "the file is too large (" + std::to_string(size) + " bytes; a text file is read up to " +
         std::to_string(kTextFileLimit >> 20) + " MiB, a record file up to " + std::to_string(kRecordLimit) +
         " records)";
}

}  // namespace talovex
