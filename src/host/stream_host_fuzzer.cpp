// Keys from a standard input that is no terminal: a pipe that the input
// reaches in pieces, or a file. The first byte chooses the stream, the
// pieces' size (1 to 64 bytes) and whether a piece is taken by Poll or Wait.
// What must hold: every byte comes out once, in order, whichever call takes
// it; Poll never waits and finds nothing before a piece has arrived; once the
// input has ended both calls say so, and go on saying so.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/stream_host.hpp"
#include "support/fuzz_check.hpp"

namespace {

using talovex::test::Check;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    Check(n > 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The keys a piece brought, each taken by Poll, or the first by Wait.
std::string Take(talovex::StreamKeys& keys, bool wait_first) {
  std::string taken;
  if (wait_first) {
    const std::optional<std::uint8_t> key = keys.Wait();
    Check(key.has_value());
    taken.push_back(static_cast<char>(*key));
  }
  while (const std::optional<std::uint8_t> key = keys.Poll()) taken.push_back(static_cast<char>(*key));
  return taken;
}

void CheckEnded(talovex::StreamKeys& keys) {
  for (int twice = 0; twice < 2; ++twice) {
    Check(!keys.Wait().has_value());
    Check(!keys.Poll().has_value());
  }
}

// The pieces written into a pipe one after another, each read before the
// next is written; a piece is less than the pipe takes in one write.
void FromAPipe(std::string_view input, std::size_t piece, bool wait) {
  int fds[2];
  Check(::pipe(fds) == 0);
  talovex::StreamKeys keys(fds[0]);
  Check(!keys.Poll().has_value());
  std::string taken;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    const std::string_view bytes = input.substr(at, piece);
    WriteAll(fds[1], bytes);
    taken += Take(keys, wait);
    Check(taken == input.substr(0, at + bytes.size()));
  }
  ::close(fds[1]);
  CheckEnded(keys);
  ::close(fds[0]);
}

// A file is read as it stands: all of it at once, then its end.
void FromAFile(std::string_view input, bool wait) {
  const int fd = ::memfd_create("keys", MFD_CLOEXEC);
  Check(fd >= 0);
  WriteAll(fd, input);
  Check(::lseek(fd, 0, SEEK_SET) == 0);
  talovex::StreamKeys keys(fd);
  std::string taken;
  while (taken.size() < input.size()) {
    const std::string more = Take(keys, wait);
    Check(!more.empty());
    taken += more;
  }
  Check(taken == input);
  CheckEnded(keys);
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool file = (data[0] & 1) != 0;
  const bool wait = (data[0] & 2) != 0;
  const std::size_t piece = 1 + (data[0] >> 2);
  if (file)
    FromAFile(input, wait);
  else
    FromAPipe(input, piece, wait);
  return 0;
}
