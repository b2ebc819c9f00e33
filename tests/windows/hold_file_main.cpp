// Holds a file open as a BBS holds the display file it is showing to a
// caller: read access, shared for reading alone (neither writing nor
// deleting, so it cannot be replaced), until its standard input ends. It
// writes "held" to its standard output once the file is open.
//
//   talovex_hold_file FILE
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  // Its messages are read back byte for byte, as the programs' are.
  ::_setmode(::_fileno(stderr), _O_BINARY);
  if (argc != 2) {
    std::fputs("usage: talovex_hold_file FILE\n", stderr);
    return 2;
  }
  const std::filesystem::path path(argv[1]);
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "talovex_hold_file: cannot open %s (Windows error %lu)\n", argv[1], ::GetLastError());
    return 1;
  }
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &written, nullptr);
  char ignored = 0;
  DWORD read = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &read, nullptr) && read > 0) {
  }
  ::CloseHandle(file);
  return 0;
}
