#include "os/win32/handles.hpp"

#include <io.h>

#include <cerrno>
#include <climits>

#include "os/win32/system_error.hpp"

namespace talovex::os::win32 {

bool FailWithLastError() {
  errno = ErrnoOf(::GetLastError());
  return false;
}

HANDLE HandleOf(int file) noexcept {
  if (file < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(file));
}

std::string Utf8Of(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int length = static_cast<int>(wide.size());
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace talovex::os::win32
