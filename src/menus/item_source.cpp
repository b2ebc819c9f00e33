/*
 * Reads a menu's entries one at a time from a text file or a record file, the profile given to
 * OpenItemSource picking the reader, so that open has to come before any read, skip or rewind.
 */
#include "menus/item_source.hpp"

#include <cerrno>

#include "menus/menu_line.hpp"
#include "menus/records.hpp"

namespace talovex {

bool ItemSource::OpenItemSource(const KindProfile& profile, const std::filesystem::path& path) {
  // Set first, because is_records() on the next lines looks through this pointer.
  profile_ = &profile;
  path_ = path;
  if (is_records()) record_.assign(profile.Records->size, 0);
  const bool opened = is_records() ? records_.Open(path, profile.Records->size) : text_.Open(path);
  open_error_ = opened ? 0 : errno;
  return opened;
}

void ItemSource::SkipSourceHeader() {
  if (!is_records()) header_holds_lf_ = text_.ReadLine().find('\n') != std::string::npos;
}

bool ItemSource::AtSourceEnd() { return is_records() ? records_.AtEnd() : text_.AtEnd(); }

MenuItem ItemSource::ReadItem() {
  if (!is_records()) return SplitMenuLine(text_.ReadLine(), profile_->Layout);
  records_.Read(record_);
  return DecodeRecord(*profile_->Records, record_);
}

void ItemSource::RewindSource() {
  if (is_records()) {
    records_.Rewind();
  } else {
    // Opened anew, as the file now stands on disk.
    text_.OpenOrStop(path_);
  }
}

void ItemSource::CloseItemSource() {
  // A source that was never opened has no profile for is_records() to look at.
  if (profile_ == nullptr) return;
  if (is_records()) {
    records_.Close();
  } else {
    text_.Close();
  }
}

}  // namespace talovex
