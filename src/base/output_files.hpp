// What the preview writes: whole files that replace an old one only once
// complete.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/temporary_file.hpp"
#include "base/write_all.hpp"

namespace talovex {

// One output file. A regular file, or a name where none is yet, is written
// to a temporary file beside it and renamed over it once whole, without a
// sync (the preview's outputs are made again from the display files at any
// time): a failure, Ctrl-C or a signal leaves the old file as it was. A
// FIFO, a terminal or another device is written into as it stands, never
// replaced. A symbolic link is followed: its target is what is written or
// replaced, and the link stays; but never another user's link in a sticky
// folder that everyone may write into, anywhere on the path (the kernel's
// fs.protected_symlinks rule, applied whatever the sysctl says).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an output not committed: its temporary file goes

  // A failure is the I/O error stop naming `path`.
  void Open(const std::filesystem::path& path);
  // Buffered; a failure is the I/O error stop.
  void Write(std::string_view bytes);
  // Writes out the rest and puts the file in place.
  void Commit();

 private:
  void Discard() noexcept;

  std::filesystem::path path_;  // the name given, for messages
  std::filesystem::path final_;
  TemporaryFile temp_;  // not open when written into as it stands
  int fd_ = -1;
  BufferedWriter writer_;
};

// The bytes as one output file.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
// Creates the directory (and its parents) when missing; a failure, or
// another user's link on the way as above, is the I/O error stop.
void MakeOutputDirectory(const std::filesystem::path& dir);

}  // namespace talovex
