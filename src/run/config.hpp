// TALOVEX.CFG: the BBS home, the BBS name and one security level per line.
// Opened once at start-up and kept open; every composer rewinds it.
#pragma once

#include <filesystem>
#include <string>

#include "dos/dos_text.hpp"

namespace talovex {

class ConfigFile {
 public:
  // Opens the file for reading; false when it cannot be opened.
  bool Open(const std::filesystem::path& path);
  // After a failed Open: a line for standard error when something other than
  // a regular file (a FIFO, a device) or a file too large stands at the name,
  // which is then taken as missing: what it is and what to do; empty for a
  // file that is not there or cannot be read.
  std::string NotAFileLine() const;
  // After a failed Open, whatever the cause: "cannot open NAME: WHY".
  std::string OpenFailureLine() const;
  bool is_open() const { return file_.is_open(); }
  const std::filesystem::path& path() const { return path_; }

  // Opens the file again from its beginning, as it now stands on disk, reads
  // the BBS home and name, and leaves it at the first security-level line.
  void RewindConfig();
  // Always ends in a backslash after RewindConfig: the prefix of every BBS path.
  const std::string& BbsRoot() const { return bbs_root_; }
  const std::string& BbsName() const { return bbs_name_; }
  // The first line read holds an LF: the file's lines end in LF alone, so
  // DOS reads it as one line and the BBS home is that whole line.
  bool first_line_holds_lf() const { return bbs_root_.find('\n') != std::string::npos; }
  // The BBS home holds a NUL, which would cut every path formed from it.
  bool home_holds_nul() const { return bbs_root_.find('\0') != std::string::npos; }
  // After RewindConfig: the file held nothing at all, no home, no name and
  // no level line.
  bool holds_nothing() const { return holds_nothing_; }

  bool AtEnd() { return file_.AtEnd(); }
  // The next security-level line, exactly as read (cut to 255 characters).
  std::string ReadLine() { return file_.ReadLine(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path tried_;
  int open_error_ = 0;
  DosTextFile file_;
  std::string bbs_root_;
  std::string bbs_name_;
  bool holds_nothing_ = false;
};

}  // namespace talovex
