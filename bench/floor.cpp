// The floor automatic mode is measured against: the display files of a run
// written again, each whole and on the disk, by a program that does nothing
// else, and with --console the console stream's bytes written to standard
// output as well.
//
//   talovex_floor FROM TO [--replace [--threads N | --syncfs]] [--console FILE]
//
// Every regular file of FROM is written under its name into TO, in the
// order of their names. By default each is written in place (created or
// truncated, written, synced with one fdatasync): the least any program
// writing these bytes safely to the disk one after another does. --replace
// writes each through a temporary file renamed over the old one once synced,
// as a writer must that never lets a reader see half a file, and syncs TO
// after the last rename. The ways of flushing several files at once:
//
//   --threads N  the fdatasyncs are issued by N threads while the next files
//                are written, so the disk works on several at once (and a
//                journal commits them together); each file is renamed, in
//                order, once it is synced
//   --syncfs     every file is written, then one syncfs flushes the whole
//                file system, then every file is renamed
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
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

// A file written under its temporary name, open, not yet synced.
struct Written {
  int fd = -1;
  std::string temporary;
  std::string path;
};

Written WriteFile(const std::string& from, const std::string& path, bool temporary) {
  const Mapped bytes(from);
  Written file{.fd = -1, .temporary = temporary ? path + ".floor-tmp" : path, .path = path};
  file.fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file.fd < 0) Fail(file.temporary);
  WriteAll(file.fd, bytes.data(), bytes.size(), file.temporary);
  return file;
}

void Sync(const Written& file) {
  if (::fdatasync(file.fd) != 0) Fail(file.temporary);
}

void CloseAndRename(const Written& file) {
  if (::close(file.fd) != 0) Fail(file.temporary);
  if (file.temporary != file.path && ::rename(file.temporary.c_str(), file.path.c_str()) != 0) Fail(file.path);
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) Fail(dir);
  ::close(fd);
}

// The fdatasyncs of `threads` threads, each file renamed in order once synced.
class SyncPool {
 public:
  explicit SyncPool(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~SyncPool() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    RenameSynced(files_.size());
  }
  SyncPool(const SyncPool&) = delete;
  SyncPool& operator=(const SyncPool&) = delete;

  void Add(Written file) {
    {
      std::lock_guard lock(mutex_);
      files_.push_back(std::move(file));
      synced_.push_back(false);
    }
    ready_.notify_one();
    RenameSynced(0);
  }

 private:
  void Work() {
    for (;;) {
      std::size_t next;
      Written file;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return ending_ || next_ < files_.size(); });
        if (next_ == files_.size()) return;
        next = next_++;
        file = files_[next];
      }
      Sync(file);
      std::lock_guard lock(mutex_);
      synced_[next] = true;
      done_.notify_all();
    }
  }

  // Renames the synced files at the front, waiting until `at_least` are renamed.
  void RenameSynced(std::size_t at_least) {
    std::unique_lock lock(mutex_);
    for (;;) {
      while (renamed_ < files_.size() && synced_[renamed_]) {
        const Written file = files_[renamed_++];
        lock.unlock();
        CloseAndRename(file);
        lock.lock();
      }
      if (renamed_ >= at_least) return;
      done_.wait(lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable done_;
  std::vector<Written> files_;
  std::vector<bool> synced_;
  std::size_t next_ = 0;
  std::size_t renamed_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: talovex_floor FROM TO [--replace [--threads N | --syncfs]] [--console FILE]\n");
    return 2;
  }
  const std::string from = argv[1];
  const std::string to = argv[2];
  bool replace = false;
  bool syncfs = false;
  int threads = 0;
  const char* console = nullptr;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--replace") {
      replace = true;
    } else if (arg == "--syncfs") {
      syncfs = true;
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (arg == "--console" && i + 1 < argc) {
      console = argv[++i];
    } else {
      std::fprintf(stderr, "talovex_floor: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  const std::vector<std::string> names = RegularFiles(from);
  if (syncfs) {
    std::vector<Written> files;
    for (const std::string& name : names) files.push_back(WriteFile(from + "/" + name, to + "/" + name, true));
    if (!files.empty() && ::syncfs(files.front().fd) != 0) Fail(to);
    for (const Written& file : files) CloseAndRename(file);
  } else if (threads > 0) {
    SyncPool pool(threads);
    for (const std::string& name : names) pool.Add(WriteFile(from + "/" + name, to + "/" + name, true));
  } else {
    for (const std::string& name : names) {
      const Written file = WriteFile(from + "/" + name, to + "/" + name, replace);
      Sync(file);
      CloseAndRename(file);
    }
  }
  if (replace || syncfs || threads > 0) SyncDirectory(to);
  if (console != nullptr) {
    const Mapped stream(console);
    WriteAll(STDOUT_FILENO, stream.data(), stream.size(), "standard output");
  }
  return 0;
}
