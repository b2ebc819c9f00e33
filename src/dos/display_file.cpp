#include "dos/display_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "dos/dos_path.hpp"

namespace talovex {
namespace {

// A file system that cannot sync (EINVAL) has nothing more to flush.
bool Synced(int result) { return result == 0 || errno == EINVAL; }

void SyncDirectory(const std::filesystem::path& directory) {
  const int fd = RetryInterrupted([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) IoErrorStop("sync the directory", directory.string(), errno);
  const bool synced = Synced(RetryInterrupted([fd] { return ::fsync(fd); }));
  const int error = errno;
  ::close(fd);
  if (!synced) IoErrorStop("sync the directory", directory.string(), error);
}

// Flushes a whole file to the disk and renames it into place.
void PutInPlace(TemporaryFile& file, const std::filesystem::path& path) {
  if (!Synced(RetryInterrupted([&file] { return ::fdatasync(file.fd()); }))) IoErrorStop("write", path.string(), errno);
  file.Commit();
}

}  // namespace

// The committed files on their way into place, one after the other on a
// thread of its own. Few wait at once: each holds an open descriptor.
class CommitQueue {
 public:
  static constexpr std::size_t kMostWaiting = 4;

  CommitQueue() {
    // The thread takes no signal: a handler runs on the thread that paints.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
      thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had (no memory, a process limit): each file is put
      // in place at its commit.
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~CommitQueue() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    work_ready_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  void Push(std::unique_ptr<TemporaryFile> file, std::filesystem::path path) {
    if (!thread_.joinable()) {
      PutInPlace(*file, path);
      return;
    }
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return waiting_.size() < kMostWaiting || error_; });
      ThrowError();
      waiting_.push_back({std::move(file), std::move(path)});
    }
    work_ready_.notify_one();
  }

  void Drain() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return (waiting_.empty() && !busy_) || error_; });
    ThrowError();
  }

 private:
  struct Waiting {
    std::unique_ptr<TemporaryFile> file;
    std::filesystem::path path;
  };

  // Under the lock.
  void ThrowError() {
    if (!error_) return;
    // Told once: the stop that follows is the run's end.
    std::exception_ptr error = std::exchange(error_, nullptr);
    std::rethrow_exception(error);
  }

  void Work() {
    for (;;) {
      Waiting next;
      bool failed_before = false;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        next = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        failed_before = failed_;
      }
      std::exception_ptr error;
      if (!failed_before) {
        try {
          PutInPlace(*next.file, next.path);
        } catch (...) {
          error = std::current_exception();
        }
      }
      next.file.reset();  // a file not put in place is removed
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
        if (error) {
          error_ = error;
          failed_ = true;
          // What was committed after the failed file stays out, as in a run
          // that stopped there.
          waiting_.clear();
        }
      }
      room_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_;
  std::deque<Waiting> waiting_;
  bool busy_ = false;
  bool ending_ = false;
  bool failed_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

DisplayFile::DisplayFile() = default;

DisplayFile::~DisplayFile() {
  Discard();
  commits_.reset();
}

void DisplayFile::Create(const std::filesystem::path& path, DosNames* names) {
  Discard();
  path_ = names != nullptr ? names->FindForCreate(path) : FindForCreate(path);
  temp_ = std::make_unique<TemporaryFile>();
  temp_->Create(path_);
  // Several pages go out in one write.
  writer_.Start(temp_->fd(), path_.string());
}

void DisplayFile::Write(std::string_view bytes) {
  if (!is_open()) IoErrorStop("write", path_.string(), EBADF);
  writer_.Write(bytes);
}

void DisplayFile::Commit() {
  if (!is_open()) IoErrorStop("write", path_.string(), EBADF);
  writer_.Flush();
  if (commits_) commits_->Drain();
  PutInPlace(*temp_, path_);
  temp_.reset();
  unsynced_ = path_.has_parent_path() ? path_.parent_path() : ".";
}

void DisplayFile::CommitLater() {
  if (!is_open()) IoErrorStop("write", path_.string(), EBADF);
  writer_.Flush();
  if (!commits_) commits_ = std::make_unique<CommitQueue>();
  commits_->Push(std::move(temp_), path_);
  unsynced_ = path_.has_parent_path() ? path_.parent_path() : ".";
}

void DisplayFile::SyncCommits() {
  if (commits_) commits_->Drain();
  if (unsynced_.empty()) return;
  const std::filesystem::path directory = std::move(unsynced_);
  unsynced_.clear();
  SyncDirectory(directory);
}

bool DisplayFile::is_open() const { return temp_ && temp_->is_open(); }

void DisplayFile::Discard() noexcept {
  temp_.reset();
  writer_.Clear();
}

}  // namespace talovex
