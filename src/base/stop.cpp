#include "base/stop.hpp"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "base/printable.hpp"
#include "os/files.hpp"

namespace talovex {

void StopProgram(int exit_code) { throw ProgramStop(exit_code, {}); }

void StopWithMessage(int exit_code, std::string message) { throw ProgramStop(exit_code, std::move(message)); }

void IoErrorStop(std::string_view operation, std::string_view file, int error) {
  // An exit code of 0 would report success; a failure without a number is EIO.
  if (error <= 0 || error > 254) error = EIO;
  IoErrorStop(operation, file, error, std::strerror(error));
}

void IoErrorStop(std::string_view operation, std::string_view file, int error, std::string_view detail) {
  if (error <= 0 || error > 254) error = EIO;
  std::string line = IoErrorLine(operation, file, detail);
  line.append(" (error ");
  line.append(std::to_string(error));
  line.append(")");
  throw ProgramStop(error, std::move(line));
}

std::string IoErrorLine(std::string_view operation, std::string_view file, std::string_view detail) {
  std::string line = "cannot ";
  line.append(operation);
  line.append(" ");
  // A file's name is data: none of its bytes may act on the terminal.
  line.append(Printable(file));
  line.append(": ");
  line.append(detail);
  return line;
}

void WriteOutOfMemoryLine(int fd, std::string_view program) noexcept {
  for (const std::string_view piece : {program, std::string_view(": "), kOutOfMemoryLine, std::string_view("\n")}) {
    [[maybe_unused]] const std::ptrdiff_t ignored = os::WriteSome(fd, piece.data(), piece.size());
  }
}

}  // namespace talovex
