#include "pages/messages.hpp"

#include "base/printable.hpp"
#include "base/write_all.hpp"
#include "os/process.hpp"

namespace talovex {

void WriteAll(int fd, std::string_view bytes, std::string_view what) {
  WriteAllOrStop(fd, bytes.data(), bytes.size(), what);
}

void Complain(std::string_view text) {
  WriteAll(os::kStandardError, "talovex-preview: " + Printable(text) + "\n", "standard error");
}

}  // namespace talovex
