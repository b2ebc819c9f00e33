// libvterm's parser, state and screen, fed the bytes of a file REPEAT times
// as 8-bit text: the peer the console driver's benchmark times beside it.
//   talovex_vterm_peer FILE REPEAT
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: talovex_vterm_peer FILE REPEAT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "talovex_vterm_peer: cannot read %s\n", argv[1]);
    return 1;
  }
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const int repeat = std::atoi(argv[2]);
  for (int i = 0; i < repeat; ++i) vterm_input_write(vt, bytes.data(), bytes.size());
  VTermScreenCell cell;
  vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
  std::printf("checksum %u\n", cell.chars[0]);
  vterm_free(vt);
  return 0;
}
