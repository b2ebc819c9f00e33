// The real binary in a real pseudo-terminal, with a terminal emulator
// (libvterm) on the other side: tests send keys and read what a terminal
// would show.
//
//   test::PtySession session({test::TalovexBinary(), "/?"}, {.cwd = dir.path()});
//   ASSERT_TRUE(session.WaitForText("TALOVEX HELP"));
//   session.Send(test::keys::kDown);
//   ASSERT_TRUE(session.WaitForExit());
//   EXPECT_EQ(session.exit_code(), 0);
//   EXPECT_TRUE(session.TerminalRestored());
//
// Coordinates are those the program uses: columns 1..80, rows 1..25.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace talovex::test {

namespace keys {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kF1 = "\x1bOP";
}  // namespace keys

struct PtyOptions {
  std::filesystem::path cwd;  // the current directory of the program; empty: the test's
  int columns = 80;
  int rows = 25;
  // What the terminal showed before the program started (a shell's output),
  // as bytes for the terminal emulator.
  std::string shown_before;
  // Run as a shell with job control runs it: in a process group of its own,
  // the terminal's foreground, under a parent in its session, so SIGTSTP
  // stops it (a process group without such a parent is never stopped).
  bool own_process_group = false;
  // Bold shows the bright colours, as DOS's ANSI driver and a BBS's
  // callers' terminals show them (ESC[1;33m is yellow).
  bool bold_is_bright = false;
};

// A colour as the program numbers them (0..15), or this for the terminal's
// own default colour.
inline constexpr int kDefaultColour = -1;

struct TerminalCursor {
  int column = 1;
  int row = 1;
  bool visible = true;
  bool block = true;  // false: an underline or a bar
};

class PtySession {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kTimeout{10'000};
  static constexpr Duration kSettle{30};

  // Starts args[0] with the further args as its arguments.
  explicit PtySession(const std::vector<std::string>& args, PtyOptions options = {});
  ~PtySession();  // a program still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes on the terminal's keyboard.
  void Send(std::string_view bytes);
  // Sent to the program itself.
  void Signal(int signal_number);
  // The window resized: the terminal's new size, told to the program.
  void Resize(int columns, int rows);
  // Bytes on the terminal from someone else (the shell, while the program is
  // stopped): the terminal shows them, the program never sees them.
  void Scribble(std::string_view bytes);

  // Waits until done holds for what the terminal shows, at a moment when
  // the program has settled: no output for kSettle and the program asleep
  // (waiting for a key, in a delay, or ended), so that what it paints before
  // a wait has all arrived. Fails (with the screen in the message) at the
  // timeout or when the program ends first without done holding.
  testing::AssertionResult WaitUntil(const std::function<bool(const PtySession&)>& done, std::string_view what,
                                     Duration timeout = kTimeout);
  // Waits until the text (UTF-8) stands somewhere on the screen.
  testing::AssertionResult WaitForText(std::string_view text, Duration timeout = kTimeout);
  // Waits until the program has ended and all its output is shown.
  testing::AssertionResult WaitForExit(Duration timeout = kTimeout);
  // Waits until the program is stopped (SIGTSTP) and its output is shown.
  testing::AssertionResult WaitForStop(Duration timeout = kTimeout);

  bool running() const { return pid_ > 0; }
  // The exit code once ended (128 + signal when killed by one); -1 before.
  int exit_code() const { return exit_code_; }
  // The signal that ended the program, 0 when it exited.
  int term_signal() const { return term_signal_; }

  // A row as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // A row as code page 437 codes, one per column, full width ('?' for a
  // glyph the PC does not have).
  std::string RowCp437(int row) const;
  // True when the text (UTF-8) stands somewhere on the screen.
  bool Shows(std::string_view text) const;
  int Foreground(int column, int row) const;
  int Background(int column, int row) const;
  bool Blink(int column, int row) const;
  TerminalCursor Cursor() const;
  // Every row, numbered, for failure messages.
  std::string ScreenDump() const;

  // Everything the program wrote to the terminal.
  const std::string& output() const { return output_; }
  int bells() const { return bells_; }

  // The terminal's modes now, and whether they are the ones it had before
  // the program started.
  termios Modes() const;
  testing::AssertionResult ModesRestored() const;
  // Whether the terminal shows its alternate screen (ESC[?1049h).
  bool AlternateScreen() const { return alternate_screen_; }
  // The modes restored, the cursor visible, the colours reset and the
  // shell's screen shown.
  testing::AssertionResult TerminalRestored() const;

 private:
  friend struct PtyCallbacks;

  // Shows what the program wrote within timeout, and notes its end.
  void Pump(Duration timeout);
  void Reap(bool wait);
  bool Settled() const;
  // The program's state letter in /proc (S sleeping, T stopped, ...).
  char ProgramState() const;
  [[noreturn]] static void RunAsJob(const std::vector<char*>& argv, int job_pipe);
  struct CellInfo;
  CellInfo CellAt(int column, int row) const;

  int master_ = -1;
  pid_t pid_ = -1;          // the process waited for: the program, or the shell running it
  pid_t program_pid_ = -1;  // the program itself
  int exit_code_ = -1;
  int term_signal_ = 0;
  bool drained_ = false;
  int columns_;
  int rows_;
  termios initial_modes_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::chrono::steady_clock::time_point last_output_;
  int bells_ = 0;
  bool cursor_visible_ = true;
  bool cursor_block_ = true;
  bool alternate_screen_ = false;
};

}  // namespace talovex::test
