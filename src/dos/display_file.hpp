// An output display file, written so that no half-written file ever replaces
// a good one: the bytes go to a temporary file in the same directory, which
// Commit flushes to the disk and renames over the old file. A file never
// committed (an I/O error, Ctrl-C, a signal) is removed, and the previous
// display file stays exactly as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/temporary_file.hpp"
#include "dos/dos_path.hpp"

namespace talovex {

class DisplayFile {
 public:
  DisplayFile() = default;
  DisplayFile(const DisplayFile&) = delete;
  DisplayFile& operator=(const DisplayFile&) = delete;
  ~DisplayFile();  // discards an uncommitted file

  // Starts the file; a failure is the I/O error stop naming `path`. A file
  // whose name differs from `path` only in letter case is the one replaced;
  // `names`, when given, are the run's remembered lookups.
  void Create(const std::filesystem::path& path, DosNames* names = nullptr);
  // Buffered; a failure is the I/O error stop.
  void Write(std::string_view bytes);
  // Flushes, syncs and renames the file into place; the I/O error stop on failure.
  void Commit();
  // Makes the renames of the commits since the last call last through a
  // power loss: their directory is synced, once however many files went
  // there. The I/O error stop on failure.
  void SyncCommits();
  bool is_open() const;
  // The file that Commit replaces.
  const std::filesystem::path& path() const { return path_; }

 private:
  void Flush();
  void WriteAll(std::string_view bytes);
  void Discard() noexcept;
  std::filesystem::path path_;
  TemporaryFile temp_;
  std::string buffer_;
  // The directory of the commits not yet synced, or empty.
  std::filesystem::path unsynced_;
};

}  // namespace talovex
