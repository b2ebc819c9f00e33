// Where a kind's entries come from: a menu source text file, one entry a
// line after a header line, or a data file of fixed-size records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "dos/dos_text.hpp"
#include "dos/record_file.hpp"
#include "menus/kind_profile.hpp"
#include "menus/menu_item.hpp"

namespace talovex {

class ItemSource {
 public:
  // False when the file cannot be opened; the only open that does not stop
  // the program.
  bool OpenItemSource(const KindProfile& profile, const std::filesystem::path& path);
  // Why the last OpenItemSource failed (its errno).
  int open_error() const { return open_error_; }
  // A menu source file's first line is not an entry; a record file has no header.
  void SkipSourceHeader();
  // The header just skipped holds an LF: the file's lines end in LF alone.
  bool header_holds_lf() const { return header_holds_lf_; }
  const std::filesystem::path& path() const { return path_; }
  bool AtSourceEnd();
  MenuItem ReadItem();
  // Back to the first line or record; a failure is the I/O error stop.
  void RewindSource();
  void CloseItemSource();

 private:
  bool is_records() const { return profile_->Records != nullptr; }

  const KindProfile* profile_ = nullptr;
  std::filesystem::path path_;
  DosTextFile text_;
  RecordFile records_;
  std::vector<std::uint8_t> record_;
  int open_error_ = 0;
  bool header_holds_lf_ = false;
};

}  // namespace talovex
