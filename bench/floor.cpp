// The floor automatic mode is measured against: the display files of a run
// written again, each whole and with one fdatasync, by a program that does
// nothing else, and with --console the console stream's bytes written to
// standard output as well.
//
//   talovex_floor FROM TO [--replace] [--console FILE]
//
// Every regular file of FROM is written under its name into TO. By default
// it is written in place (created or truncated, written, synced): the least
// any program writing these bytes safely to the disk does. --replace writes
// each through a temporary file renamed over the old one, as a writer must
// that never lets a reader see half a file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "talovex_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// A file's bytes, mapped: written from the page cache as the program writes
// from its own buffers.
class Mapped {
 public:
  explicit Mapped(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) Fail(path);
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ > 0) {
      data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (data_ == MAP_FAILED) Fail(path);
    }
    ::close(fd);
  }
  ~Mapped() {
    if (size_ > 0) ::munmap(data_, size_);
  }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;
  const char* data() const { return static_cast<const char*>(data_); }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

void WriteAll(int fd, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(what);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::vector<std::string> RegularFiles(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) Fail(dir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(d)) {
    // A file system that does not tell the type in the listing is asked.
    struct stat info;
    const bool regular =
        entry->d_type == DT_REG ||
        (entry->d_type == DT_UNKNOWN && ::fstatat(::dirfd(d), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode));
    if (regular) names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const Mapped& bytes, const std::string& path, bool replace) {
  const std::string target = replace ? path + ".floor-tmp" : path;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(target);
  WriteAll(fd, bytes.data(), bytes.size(), target);
  if (::fdatasync(fd) != 0 || ::close(fd) != 0) Fail(target);
  if (replace && ::rename(target.c_str(), path.c_str()) != 0) Fail(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: talovex_floor FROM TO [--replace] [--console FILE]\n");
    return 2;
  }
  const std::string from = argv[1];
  const std::string to = argv[2];
  bool replace = false;
  const char* console = nullptr;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--replace") {
      replace = true;
    } else if (arg == "--console" && i + 1 < argc) {
      console = argv[++i];
    } else {
      std::fprintf(stderr, "talovex_floor: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  for (const std::string& name : RegularFiles(from)) WriteFile(Mapped(from + "/" + name), to + "/" + name, replace);
  if (console != nullptr) {
    const Mapped stream(console);
    WriteAll(STDOUT_FILENO, stream.data(), stream.size(), "standard output");
  }
  return 0;
}
