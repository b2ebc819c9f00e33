// An output display file, written so that no half-written file ever replaces
// a good one: the bytes go to a temporary file in the same directory, which
// Commit flushes to the disk and renames over the old file. A file never
// committed (an I/O error, Ctrl-C, a signal) is removed, and the previous
// display file stays exactly as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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
  bool is_open() const;
  // The file that Commit replaces.
  const std::filesystem::path& path() const { return path_; }

 private:
  void Flush();
  void WriteAll(std::string_view bytes);
  void TakeOverModeAndOwner();
  void Discard() noexcept;
  std::filesystem::path path_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace talovex
