// What the Windows half of the os layer's files share: a failure's errno,
// an open descriptor's handle, and the system's UTF-16 names as the UTF-8 the
// program's strings hold.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace talovex::os::win32 {

// errno set from GetLastError() (os/win32/system_error.hpp); false, for a
// failure's return.
bool FailWithLastError();

// The handle of an open descriptor: INVALID_HANDLE_VALUE for none.
HANDLE HandleOf(int file) noexcept;

// UTF-16 as UTF-8, the way a std::filesystem::path gives a name back as a
// std::string on this system.
std::string Utf8Of(std::wstring_view wide);

}  // namespace talovex::os::win32
