// An output display file, written so that no half-written file ever replaces
// a good one: the bytes go to a temporary file in the same directory, which
// is flushed to the disk and then renamed over the old file. A file never
// committed (an I/O error, Ctrl-C, a signal) is removed, and the previous
// display file stays exactly as it was.
//
// CommitLater leaves the flush and the rename to a few threads of their own
// while the next file is being made: the disk's wait is spent painting the
// next menu, and the flushes of several files are made at once. The renames
// keep the order of the commits. A failure there is the I/O error stop of
// the next call on this object, and the files committed after the failed one
// are never put in place, as if the run had stopped at it.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/temporary_file.hpp"
#include "base/write_all.hpp"
#include "dos/dos_path.hpp"

namespace talovex {

// Why the user running may not write display files into `folder`, in the
// sysop's words ("the user bbs (uid 1000) may not write into the folder ...,
// which belongs to root; ..."), or nothing when they may, or when the reason
// is another the create will name itself.
std::optional<std::string> FolderWriteRefusal(const std::filesystem::path& folder);
// The mend that gives `user` the right to write into the folder `shown`,
// which the line calls `called` ("the folder", "it"): "give it to bbs (chown
// bbs DISPLAY)" where a folder's owner writes into it, the folder's Security
// properties where its access list says who may (Windows).
std::string GiveFolderMend(std::string_view called, std::string_view user, std::string_view shown);

// The display files that stayed as they were because another process held
// them open (a BBS showing one to a caller), told by every commit thread.
class HeldOpenFiles {
 public:
  void Add(std::filesystem::path path);
  // Those so far, in the order of their commits; each is taken once.
  std::vector<std::filesystem::path> Take();

 private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> paths_;
};

class DisplayFile {
 public:
  DisplayFile();
  DisplayFile(const DisplayFile&) = delete;
  DisplayFile& operator=(const DisplayFile&) = delete;
  // Discards an uncommitted file, puts the committed ones in place and syncs
  // their directory, whether the run goes on or stops.
  ~DisplayFile();

  // Starts the file; a failure is the I/O error stop naming `path`. A file
  // whose name differs from `path` only in letter case is the one replaced;
  // `names`, when given, are the run's remembered lookups.
  void Create(const std::filesystem::path& path, DosNames* names = nullptr);
  // Buffered; a failure is the I/O error stop.
  void Write(std::string_view bytes);
  // Writes out the rest, flushes it to the disk and renames the file into
  // place, after the files committed before it; the I/O error stop on
  // failure.
  void Commit();
  // The same, with the flush and the rename left to the commit threads; the
  // I/O error stop on failure, this file's or an earlier one's.
  void CommitLater();
  // Waits until every committed file is in place, then makes their renames
  // last through a power loss: their directory is synced, once however many
  // files went there. The I/O error stop on failure.
  void SyncCommits();
  // The same sync left to the commit threads, after the files committed so
  // far are in place, while the next files are made; a failure is the I/O
  // error stop of a later call. SyncCommits waits for it.
  void SyncCommitsLater();
  // Removes the file being written, if there is one; the committed ones go
  // on their way.
  void Discard() noexcept;
  // For a run that stops: removes the file being written and puts the
  // committed ones in place now, as the destructor would, so that
  // TakeHeldOpen names them all. Their directory is synced at the end still.
  void FinishCommits() noexcept;
  // The files whose rename found the old file held open by another process
  // past the wait: each kept as it was, its new file removed, and the files
  // after it put in place all the same. Each is named once.
  std::vector<std::filesystem::path> TakeHeldOpen() { return held_open_.Take(); }
  bool is_open() const;
  // The file that Commit replaces.
  const std::filesystem::path& path() const { return path_; }

 private:
  // Notes the directory of the file committed now.
  void NoteDirectory();

  std::filesystem::path path_;
  std::unique_ptr<TemporaryFile> temp_;
  BufferedWriter writer_;
  // Before commits_: its threads tell it.
  HeldOpenFiles held_open_;
  // Started at the first commit; its destructor puts in place what is still
  // waiting, as a run that went on would have.
  std::unique_ptr<class CommitQueue> commits_;
  // The directory of the commits whose sync is not yet asked for, or empty.
  std::filesystem::path unsynced_;
  // The directory of the commits not yet known to be synced, or empty.
  std::filesystem::path unconfirmed_;
};

}  // namespace talovex
