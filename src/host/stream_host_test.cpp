#include "host/stream_host.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/test_support.hpp"

namespace talovex {
namespace {

// Only /dev/null itself is taken for it: another device, a file or a pipe
// gets the console stream.
TEST(IsNullDevice, OnlyTheNullDevice) {
  test::TempDir dir;
  test::WriteFile(dir / "out", "");
  const struct {
    std::string path;
    bool null;
  } rows[] = {{"/dev/null", true}, {"/dev/zero", false}, {"/dev/full", false}, {(dir / "out").string(), false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const int fd = ::open(row.path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(IsNullDevice(fd), row.null);
    ::close(fd);
  }
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  EXPECT_FALSE(IsNullDevice(pipe_fds[1]));
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  EXPECT_FALSE(IsNullDevice(-1));
}

}  // namespace
}  // namespace talovex
