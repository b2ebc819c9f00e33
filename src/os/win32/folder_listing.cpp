#include "os/folder_listing.hpp"

#include <windows.h>

#include <new>
#include <string_view>

#include "os/win32/handles.hpp"
#include "os/win32/system_error.hpp"

namespace talovex::os {

FolderListing ListFolder(const std::filesystem::path& dir) {
  FolderListing listing;
  const std::filesystem::path pattern = (dir.empty() ? std::filesystem::path(L".") : dir) / L"*";
  WIN32_FIND_DATAW entry;
  const HANDLE found = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) throw std::bad_alloc();
    // An empty drive's root lists nothing, not even "." and "..".
    if (error != ERROR_FILE_NOT_FOUND) listing.error = win32::ErrnoOf(error);
    return listing;
  }
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") listing.names.push_back(win32::Utf8Of(name));
  } while (::FindNextFileW(found, &entry));
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) listing.error = win32::ErrnoOf(error);
  ::FindClose(found);
  return listing;
}

}  // namespace talovex::os
