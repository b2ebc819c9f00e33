#include "dos/display_file.hpp"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/printable.hpp"
#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "dos/dos_path.hpp"
#include "os/exit_guard.hpp"
#include "os/files.hpp"
#include "os/signals.hpp"

namespace talovex {
namespace {

void SyncDirectory(const std::filesystem::path& directory) {
  if (const int error = os::SyncFolder(directory)) IoErrorStop("sync the directory", directory.string(), error);
}

// Renames a flushed file into place; an old file held open stays, and is
// told.
void Rename(TemporaryFile& file, const std::filesystem::path& path, HeldOpenFiles& held_open) {
  if (!file.CommitUnlessHeldOpen()) held_open.Add(path);
}

// Flushes a whole file to the disk and renames it into place.
void PutInPlace(TemporaryFile& file, const std::filesystem::path& path, HeldOpenFiles& held_open) {
  if (!os::SyncFileData(file.fd())) IoErrorStop("write", path.string(), errno);
  Rename(file, path, held_open);
}

// The I/O error stop of `stop`, caught, for the thread that tells it.
template <typename Stop>
std::exception_ptr CaughtStop(Stop stop) {
  try {
    stop();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

// The committed files on their way into place. A few threads flush them to
// the disk at once, so the disk works on several (and a journal commits
// their flushes together) instead of one after another, while the next file
// is made; each file is renamed into place as soon as it and every file
// committed before it are on the disk, so the renames keep the order of the
// commits. A folder's sync takes its place in that order too: it follows the
// renames committed before it. Few wait at once: each holds an open
// descriptor and a pending temporary file.
class CommitQueue {
 public:
  static constexpr std::size_t kSyncThreads = 4;
  static constexpr std::size_t kMostWaiting = 16;
  static_assert(kMostWaiting < exit_guard::kMaxPendingFiles, "the file being written is pending too");

  explicit CommitQueue(HeldOpenFiles& held_open) : held_open_(held_open) {
    threads_.reserve(kSyncThreads);
    // The threads take no signal: a handler runs on the thread that paints.
    const os::SignalsHeldBack held;
    try {
      for (std::size_t i = 0; i < kSyncThreads; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No more threads to be had (no memory, a process limit): those there
      // are do the work, and with none each file is put in place at its
      // commit.
    }
  }
  ~CommitQueue() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  void Push(std::unique_ptr<TemporaryFile> file, std::filesystem::path path) {
    if (threads_.empty()) {
      PutInPlace(*file, path, held_open_);
      return;
    }
    Enqueue(std::make_unique<Pending>(std::move(file), std::move(path)));
  }

  // Syncs `directory` once the files committed so far are in place.
  void PushDirectorySync(std::filesystem::path directory) {
    if (threads_.empty()) {
      SyncDirectory(directory);
      return;
    }
    auto sync = std::make_unique<Pending>(nullptr, std::move(directory));
    sync->state = State::kSynced;  // nothing of its own to flush
    Enqueue(std::move(sync));
  }

  void Drain() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return (commits_.empty() && !renaming_) || error_; });
    ThrowError();
  }

 private:
  enum class State { kWaiting, kSyncing, kSynced, kFailed };
  // A file to flush and rename, or without a file a directory to sync.
  struct Pending {
    Pending(std::unique_ptr<TemporaryFile> f, std::filesystem::path p) : file(std::move(f)), path(std::move(p)) {}
    std::unique_ptr<TemporaryFile> file;
    std::filesystem::path path;
    State state = State::kWaiting;
    std::exception_ptr error;
  };

  void Enqueue(std::unique_ptr<Pending> pending) {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return commits_.size() < kMostWaiting || error_; });
      ThrowError();
      // After a failure already told, nothing more goes in place.
      if (stopped_) return;
      commits_.push_back(std::move(pending));
    }
    work_ready_.notify_one();
  }

  // Under the lock.
  void ThrowError() {
    if (!error_) return;
    // Told once: the stop that follows is the run's end.
    std::exception_ptr error = std::exchange(error_, nullptr);
    std::rethrow_exception(error);
  }

  // Under the lock: the next file to flush. None once a flush has failed:
  // the files committed after it will never go in place.
  Pending* NextToSync() {
    while (next_to_sync_ < commits_.size() && commits_[next_to_sync_]->state != State::kWaiting) ++next_to_sync_;
    if (sync_failed_ || next_to_sync_ == commits_.size()) return nullptr;
    Pending* next = commits_[next_to_sync_++].get();
    next->state = State::kSyncing;
    return next;
  }

  // Under the lock: the front can go in place (or out) now.
  bool FrontReady() const {
    if (renaming_ || commits_.empty()) return false;
    const State state = commits_.front()->state;
    return state == State::kSynced || state == State::kFailed || (state == State::kWaiting && stopped_);
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      Pending* next = nullptr;
      work_ready_.wait(lock, [&] { return (next = NextToSync()) != nullptr || FrontReady() || ending_; });
      if (next != nullptr) {
        lock.unlock();
        std::exception_ptr error = CaughtStop([&] {
          if (!os::SyncFileData(next->file->fd())) IoErrorStop("write", next->path.string(), errno);
        });
        lock.lock();
        next->state = error ? State::kFailed : State::kSynced;
        next->error = std::move(error);
        if (next->error) sync_failed_ = true;
      } else if (!FrontReady()) {
        return;
      }
      PutInPlaceInOrder(lock);
    }
  }

  // Under the lock, by one thread at a time: renames the flushed files at the
  // front of the queue and syncs the directories there, and once one has
  // failed removes every file after it.
  void PutInPlaceInOrder(std::unique_lock<std::mutex>& lock) {
    if (renaming_) return;  // the thread renaming goes on to this file too
    renaming_ = true;
    while (!commits_.empty()) {
      const State state = commits_.front()->state;
      if (state == State::kSyncing || (state == State::kWaiting && !stopped_)) break;
      std::unique_ptr<Pending> front = std::move(commits_.front());
      commits_.pop_front();
      if (next_to_sync_ > 0) --next_to_sync_;
      if (state == State::kFailed && !stopped_) Stop(std::move(front->error));
      if (stopped_) continue;  // a file not put in place is removed
      lock.unlock();
      std::exception_ptr error = CaughtStop([&] {
        if (front->file) {
          Rename(*front->file, front->path, held_open_);
        } else {
          SyncDirectory(front->path);
        }
      });
      front.reset();
      lock.lock();
      if (error) Stop(std::move(error));
    }
    renaming_ = false;
    room_.notify_all();
  }

  // Under the lock: what was committed after the failed file stays out, as
  // in a run that stopped there.
  void Stop(std::exception_ptr error) {
    error_ = std::move(error);
    stopped_ = true;
    sync_failed_ = true;
  }

  HeldOpenFiles& held_open_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_;
  // In the order of the commits; the front is the next to go in place.
  std::deque<std::unique_ptr<Pending>> commits_;
  std::size_t next_to_sync_ = 0;
  bool renaming_ = false;
  bool ending_ = false;
  bool sync_failed_ = false;
  bool stopped_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

void HeldOpenFiles::Add(std::filesystem::path path) {
  const std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

std::vector<std::filesystem::path> HeldOpenFiles::Take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(paths_, {});
}

DisplayFile::DisplayFile() = default;

DisplayFile::~DisplayFile() {
  FinishCommits();
  // A run that stops early keeps the renames it made over a power loss as
  // well. The stop already has its line: a failure here adds none.
  if (!unconfirmed_.empty()) os::SyncFolder(unconfirmed_);
}

std::optional<std::string> FolderWriteRefusal(const std::filesystem::path& folder) {
  const std::optional<os::WriteRefusal> refusal = os::FolderRefusesWrites(folder);
  if (!refusal) return std::nullopt;
  const std::string& user = refusal->user;
  const std::string& owner = refusal->owner;
  const unsigned long uid = refusal->user_id;
  const std::string name = Printable(ShownPath(folder));
  return "the user " + Printable(user) + " (uid " + std::to_string(uid) + ") may not write into the folder " + name +
         ", which belongs to " + Printable(owner) + "; run talovex as " + Printable(owner) + ", or " +
         GiveFolderMend("the folder", Printable(user), name);
}

std::string GiveFolderMend(std::string_view called, std::string_view user, std::string_view shown) {
  if (os::kFolderRights == os::FolderRights::kAccessList)
    return "give " + std::string(user) + " the right to write into " + std::string(called) +
           " (its Security properties)";
  return "give " + std::string(called) + " to " + std::string(user) + " (chown " + std::string(user) + " " +
         std::string(shown) + ")";
}

void DisplayFile::FinishCommits() noexcept {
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
  NoteDirectory();
  if (commits_) commits_->Drain();
  PutInPlace(*temp_, path_, held_open_);
  temp_.reset();
}

void DisplayFile::CommitLater() {
  if (!is_open()) IoErrorStop("write", path_.string(), EBADF);
  writer_.Flush();
  NoteDirectory();
  if (!commits_) commits_ = std::make_unique<CommitQueue>(held_open_);
  commits_->Push(std::move(temp_), path_);
}

void DisplayFile::SyncCommits() {
  if (commits_) commits_->Drain();
  if (!unsynced_.empty()) {
    const std::filesystem::path directory = std::move(unsynced_);
    unsynced_.clear();
    SyncDirectory(directory);
  }
  unconfirmed_.clear();
}

void DisplayFile::SyncCommitsLater() {
  if (!commits_) {
    SyncCommits();
    return;
  }
  if (unsynced_.empty()) return;
  commits_->PushDirectorySync(unsynced_);
  unsynced_.clear();
}

void DisplayFile::NoteDirectory() {
  std::filesystem::path directory = path_.has_parent_path() ? path_.parent_path() : ".";
  // The files of another folder before are made to last first: one folder
  // waits to be synced at a time.
  if (!unconfirmed_.empty() && unconfirmed_ != directory) SyncCommits();
  unsynced_ = directory;
  unconfirmed_ = std::move(directory);
}

bool DisplayFile::is_open() const { return temp_ && temp_->is_open(); }

void DisplayFile::Discard() noexcept {
  temp_.reset();
  writer_.Clear();
}

}  // namespace talovex
