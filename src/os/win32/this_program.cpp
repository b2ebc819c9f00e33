#include "os/this_program.hpp"

#include <windows.h>

#include <string>

namespace talovex::os {

std::filesystem::path ThisProgram() {
  // A name the buffer cannot hold fills it to the end, cut short: it grows.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return {};
    if (size < name.size()) return std::filesystem::path(name.substr(0, size));
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace talovex::os
