/*
 * Runs the key reader and the display against a pseudo-terminal, with the test playing the person
 * at the other end. Bytes typed on the terminal side come back as key codes, and what the display
 * writes on the program side is read from the terminal side. The object under test lives in an
 * inner block, so the checks after the block see what its destructor left behind. The last test
 * uses a device that refuses writes instead.
 */
#include "host/terminal_host.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "base/stop.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

// Both sides of a fresh pseudo-terminal: the program's side and the
// terminal's.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&terminal, &program, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(program, &before), 0);
  }
  void TearDown() override {
    close(terminal);
    close(program);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(terminal, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until 50 ms pass with no output, so an empty result means that nothing came within that
  // time.
  std::string Shown() {
    std::string all;
    pollfd p{terminal, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      char chunk[4096];
      const ssize_t n = read(terminal, chunk, sizeof chunk);
      if (n <= 0) break;
      all.append(chunk, static_cast<std::size_t>(n));
    }
    return all;
  }
  std::string ReadCodes(TerminalKeys& keys, int count) {
    std::string codes;
    for (int i = 0; i < count; ++i) {
      auto code = keys.Wait();
      if (!code) break;
      codes.push_back(static_cast<char>(*code));
    }
    return codes;
  }

  int terminal = -1;
  int program = -1;
  termios before{};
};

TEST_F(Pty, KeysRawWhileOpenAndRestoredAfter) {
  {
    TerminalKeys keys(program);
    termios raw{};
    ASSERT_EQ(tcgetattr(program, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag, before.c_oflag);

    EXPECT_FALSE(keys.Poll());
    // Ctrl-C, Ctrl-S and Enter arrive as themselves, not as a signal, a
    // pause of the output or a line feed.
    Type("\x03\x13\r");
    EXPECT_EQ(test::Visible(ReadCodes(keys, 3)), test::Visible("\x03\x13\r"));
    Type("\x1b[B\x1bOP");
    // Each of these keys gives two codes, a zero and then a second one, so two sequences make four
    // codes. The length 4 is given because the string starts with a zero byte.
    EXPECT_EQ(test::Visible(ReadCodes(keys, 4)), test::Visible(std::string("\0\x50\0\x3B", 4)));
    // A lone Escape is given once the pause has passed.
    Type("\x1b");
    EXPECT_EQ(ReadCodes(keys, 1), "\x1b");
    Type("z");
    pollfd p{program, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    EXPECT_EQ(keys.Poll(), 'z');
    Type("left unread");
    // The bytes must have arrived before the block ends, or the check of the emptied input would
    // prove nothing.
    ASSERT_EQ(poll(&p, 1, 1000), 1);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(program, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // Keys nobody read do not go on to the shell.
  int waiting = -1;
  ASSERT_EQ(ioctl(program, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0);
}

TEST_F(Pty, DisplayShowsCellsNotBytesAndGivesTheTerminalBack) {
  {
    TerminalDisplay display(program, STDERR_FILENO);
    Screen screen;
    const std::string art = "\x1b]0;title\x07\x1b[6n";
    display.Output({reinterpret_cast<const std::uint8_t*>(art.data()), art.size()});
    display.Present(screen);
    EXPECT_EQ(test::Visible(Shown()), "");
    screen.Put(0, 0, Cell{0xDB, 0x0E});
    screen.column = 1;
    display.Bell();
    display.Bell();
    display.Present(screen);
    // Both bells come first. Attribute 0x0E becomes 93;40, and the glyph leaves the terminal's
    // cursor at column 1, where the screen wants it, so no second move follows.
    EXPECT_EQ(test::Visible(Shown()), test::Visible("\a\a\x1b[1;1H\x1b[0;93;40m\xE2\x96\x88\x1b[4 q\x1b[?25h"));
  }
  // The only visible cell is on row 0, so the exit row is 1, sent as the one-based row 2.
  EXPECT_EQ(test::Visible(Shown()), test::Visible("\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[2;1H"));
}

TEST(TerminalDisplay, RefusedWriteIsIoErrorStop) {
  // Linux answers every write to this device with ENOSPC.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    TerminalDisplay display(full, STDERR_FILENO);
    Screen screen;
    screen.Put(0, 0, Cell{'x', 0x07});
    try {
      display.Present(screen);
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code(), 28);  // ENOSPC
      EXPECT_NE(stop.message().find("cannot write the terminal"), std::string::npos) << stop.message();
    }
  }
  close(full);
}

}  // namespace
}  // namespace talovex
