#include "base/stop.hpp"

#include <cerrno>
#include <cstring>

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
  std::string line = "talovex: cannot ";
  line.append(operation);
  line.append(" ");
  line.append(file);
  line.append(": ");
  line.append(detail);
  line.append(" (error ");
  line.append(std::to_string(error));
  line.append(")");
  throw ProgramStop(error, std::move(line));
}

}  // namespace talovex
