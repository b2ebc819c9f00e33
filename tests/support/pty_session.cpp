/*
 * Runs a program on the slave side of a pseudo-terminal and plays the terminal on the master side.
 * Bytes typed by a test go straight to the master; what the program writes is taken in by Pump
 * alone, which keeps it raw and feeds it to libvterm, whose screen the reading methods then query.
 * Nothing runs in the background, so the screen, the bell count and the exit code advance only
 * while one of the waiting methods pumps. A session is over when two things have happened: the
 * output is drained and the child is reaped.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "emu/colour.hpp"
#include "emu/cp437.hpp"
#include "support/test_support.hpp"

namespace talovex::test {
namespace {

// The default flags are tested first because libvterm keeps them beside the colour's type, so a
// default colour may also look indexed or RGB. An RGB colour or a palette index above 15 gives -2,
// which equals neither a program colour nor kDefaultColour.
int ShownColour(const VTermColor& colour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) return kDefaultColour;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -2;  // not one of the sixteen
  const int index = colour.indexed.idx;
  // The terminal's index follows ANSI order, in which 1 is red, while the PC's red is 4; PcColour
  // translates, and the bright bit is put back on top of its result.
  return (index & kBrightBit) | talovex::PcColour(static_cast<std::uint8_t>(index));
}

std::string ModesText(const termios& t) {
  // Four 32-bit words take at most 12 characters each in octal with the leading 0, and the labels
  // and spaces 27, so 75 and the terminator fit.
  char text[128];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o", static_cast<unsigned>(t.c_iflag),
                static_cast<unsigned>(t.c_oflag), static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag));
  return text;
}

}  // namespace

// The defaults describe a blank cell, which is also the answer for a position off the screen.
struct PtySession::CellInfo {
  char32_t ch = U' ';
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool blink = false;
};

// libvterm takes plain C function pointers, so these are static and get the session back through
// user. The struct stands outside the unnamed namespaces because PtySession's friend declaration
// names it in talovex::test.
struct PtyCallbacks {
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) session->cursor_block_ = value->number == VTERM_PROP_CURSORSHAPE_BLOCK;
    if (prop == VTERM_PROP_ALTSCREEN) session->alternate_screen_ = value->boolean != 0;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // What the terminal answers (to a status request, say) is typed back.
  static void Reply(const char* bytes, std::size_t length, void* user) {
    static_cast<PtySession*>(user)->Send(std::string_view(bytes, length));
  }
};

namespace {

// libvterm keeps the pointer and not a copy, so the table must outlive each session. Damage and
// cursor moves need no callback, as cells and cursor are queried when a test asks.
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = PtyCallbacks::TermProp,
    .bell = PtyCallbacks::Bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

}  // namespace

PtySession::PtySession(const std::vector<std::string>& args, PtyOptions options)
    : columns_(options.columns), rows_(options.rows) {
  if (args.empty()) throw std::invalid_argument("PtySession needs a program");
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  int slave = -1;
  // The size is set as the terminal is created, so the program finds it right from its first
  // query.
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(master_, &initial_modes_);

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, PtyCallbacks::Reply, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // As xterm: ESC[?1049h shows a screen of its own, and ESC[?1049l the
  // text that was there before.
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are registered, so the properties the reset sets are reported to the
  // session too.
  vterm_screen_reset(screen_, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), options.bold_is_bright ? 1 : 0);
  // Goes to the emulator alone: it shows on the screen but does not appear in output().
  if (!options.shown_before.empty()) {
    vterm_input_write(vt_, options.shown_before.data(), options.shown_before.size());
  }

  // Built before the fork; the pointers lead into args, whose strings the child has in its own
  // copy of memory. execv wants the closing null.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int job_pipe[2] = {-1, -1};
  if (options.own_process_group && ::pipe(job_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // A blocked mask and ignored signals survive execv, so both are reset here; otherwise the
    // program would inherit whatever the test runner had set.
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGCONT, SIGTTOU}) ::signal(s, SIG_DFL);
    // Signals that end a program with a core leave none in the test's folders.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Starts a new session with the slave as its controlling terminal and as stdin, stdout and
    // stderr. The exit codes tell a failed start apart: 120 for the terminal, 121 for the
    // directory, 122 for the exec.
    if (::login_tty(slave) != 0) ::_exit(120);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(121);
    ::setenv("TERM", "xterm-256color", 1);
    if (options.own_process_group) RunAsJob(argv, job_pipe[1]);
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  ::close(slave);
  program_pid_ = pid_;
  if (options.own_process_group) {
    ::close(job_pipe[1]);
    // The read blocks until the shell has forked the program, so Signal and ProgramState have the
    // right pid once the constructor returns. If no whole pid arrives, program_pid_ stays the
    // shell's.
    pid_t job = -1;
    if (::read(job_pipe[0], &job, sizeof job) == static_cast<ssize_t>(sizeof job)) program_pid_ = job;
    ::close(job_pipe[0]);
  }
}

// As a shell with job control runs a command: in a process group of its own,
// made the terminal's foreground, with this process as its parent in the same
// session, so a SIGTSTP stops it. This process ends as the program did.
void PtySession::RunAsJob(const std::vector<char*>& argv, int job_pipe) {
  ::signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on from the background
  // Parent and child both set the process group and the foreground, as either may run first: the
  // program must not start in the background, and the shell must not report the pid before the
  // group exists.
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::execv(argv[0], argv.data());
    ::_exit(122);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  [[maybe_unused]] const ssize_t sent = ::write(job_pipe, &job, sizeof job);
  ::close(job_pipe);
  int status = 0;
  // Without WUNTRACED a stopped program does not end this wait, so the shell stays as its parent
  // through a SIGTSTP.
  while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    // Dies as the program did, so the test sees the signal itself.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

PtySession::~PtySession() {
  // With a shell in between, the program is killed first, since killing the shell would leave it
  // running. pid_ > 0 means the shell is not yet reaped.
  if (program_pid_ > 0 && program_pid_ != pid_ && pid_ > 0) ::kill(program_pid_, SIGKILL);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  // vterm_free also frees the screen, so screen_ needs no release of its own.
  if (master_ >= 0) ::close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// A write may take only part of the bytes: of 10 with 4 taken, the last 6 go round again. Also
// called from inside Pump, when the emulator answers a request.
void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program is gone; a test sees that through its exit
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::Signal(int signal_number) {
  // Reap clears pid_ but leaves program_pid_, so the test on pid_ keeps a signal from going to a
  // number the system may have given to another process.
  if (pid_ > 0) ::kill(program_pid_, signal_number);
}

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // The emulator changes size before the program is told, so the repaint that follows lands on a
  // grid of the new size.
  vterm_set_size(vt_, rows_, columns_);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  // The kernel sends SIGWINCH to the terminal's foreground.
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::Scribble(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

char PtySession::ProgramState() const {
  // The state is the first field after the command name in parentheses.
  // Gone (reaped by the shell running it) reads as ended.
  std::ifstream in("/proc/" + std::to_string(program_pid_) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 'Z';
  // Searches from the end because the name may itself contain a parenthesis. In "42 (talovex) S 1"
  // the last one is at index 11 and the state at 13.
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// Does not go through WaitUntil, because Settled accepts only a sleeping or ended program and a
// stopped one reads as T.
testing::AssertionResult PtySession::WaitForStop(Duration timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (!running()) return testing::AssertionFailure() << "the program ended (exit code " << exit_code_ << ")";
    Pump(Duration(10));
    if (ProgramState() == 'T' && std::chrono::steady_clock::now() - last_output_ >= kSettle)
      return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for the stop";
}

void PtySession::Reap(bool wait) {
  if (pid_ <= 0) return;
  int status = 0;
  // With WNOHANG the result is 0 while the child still runs, and nothing changes.
  const pid_t done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  if (done != pid_) return;
  // An exit with 3 gives 3 and signal 0; a death by SIGTERM, 15, gives 143 and signal 15.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  term_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  pid_ = -1;
}

// Does at most one read per call, so callers loop. Feeding the emulator can call TermProp, Bell
// and Reply before vterm_input_write returns.
void PtySession::Pump(Duration timeout) {
  if (drained_) return;
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready > 0) {
    char chunk[65536];
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n > 0) {
      last_output_ = std::chrono::steady_clock::now();
      output_.append(chunk, static_cast<std::size_t>(n));
      vterm_input_write(vt_, chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno == EIO) {
      // Every holder of the terminal's other side has closed it.
      drained_ = true;
    }
  }
  // Until the output is drained this only looks; once it is, the call blocks until the child's
  // status is collected, which is why later calls can return at the top.
  Reap(drained_);
}

bool PtySession::Settled() const {
  // After the child's end there may still be output to read, so an ended program counts as settled
  // only when drained.
  if (!running()) return drained_;
  if (std::chrono::steady_clock::now() - last_output_ < kSettle) return false;
  const char state = ProgramState();
  return state == 'S' || state == 'Z';
}

testing::AssertionResult PtySession::WaitUntil(const std::function<bool(const PtySession&)>& done,
                                               std::string_view what, Duration timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the clock, so a condition that already holds succeeds even with a timeout of
    // 0.
    if (done(*this) && Settled()) return testing::AssertionSuccess();
    if (drained_ && !running()) {
      return testing::AssertionFailure() << "the program ended (exit code " << exit_code_ << ") without " << what
                                         << "\n"
                                         << ScreenDump();
    }
    const auto left = std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
                                         << ScreenDump();
    }
    // Short steps let quiet time and process state be looked at again when no output arrives; with
    // 4 ms left the step is 4.
    Pump(std::min(left, Duration(10)));
  }
}

testing::AssertionResult PtySession::WaitForText(std::string_view text, Duration timeout) {
  return WaitUntil([text](const PtySession& s) { return s.Shows(text); }, std::string("\"").append(text) + "\"",
                   timeout);
}

testing::AssertionResult PtySession::WaitForExit(Duration timeout) {
  return WaitUntil([](const PtySession& s) { return s.drained_ && !s.running(); }, "the end of the program", timeout);
}

PtySession::CellInfo PtySession::CellAt(int column, int row) const {
  CellInfo info;
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return info;
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return info;
  // libvterm gives 0 for a cell never written and -1 for the right half of a double-width glyph;
  // both stay blanks, so each column still yields one character.
  if (cell.chars[0] != 0 && cell.chars[0] != static_cast<std::uint32_t>(-1)) info.ch = cell.chars[0];
  info.fg = ShownColour(cell.fg, false);
  info.bg = ShownColour(cell.bg, true);
  info.blink = cell.attrs.blink != 0;
  return info;
}

// One glyph can take several UTF-8 bytes, so an index into this string is not a column; RowCp437
// keeps byte i at column i + 1.
std::string PtySession::Row(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) AppendUtf8(text, CellAt(c, row).ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtySession::RowCp437(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) {
    std::uint8_t code = '?';
    if (!UnicodeToCp437(CellAt(c, row).ch, code)) code = '?';
    text.push_back(static_cast<char>(code));
  }
  return text;
}

// Looks at one trimmed row at a time: text that wraps onto the next row is not found, nor are
// blanks at a row's end. An empty text is found at once.
bool PtySession::Shows(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r) {
    if (Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

int PtySession::Foreground(int column, int row) const { return CellAt(column, row).fg; }
int PtySession::Background(int column, int row) const { return CellAt(column, row).bg; }
bool PtySession::Blink(int column, int row) const { return CellAt(column, row).blink; }

TerminalCursor PtySession::Cursor() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
  return {at.col + 1, at.row + 1, cursor_visible_, cursor_block_};
}

std::string PtySession::ScreenDump() const {
  std::string dump = "terminal screen:\n";
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d |", r);
    dump += number + Row(r) + "\n";
  }
  const TerminalCursor cursor = Cursor();
  dump += "cursor at column " + std::to_string(cursor.column) + ", row " + std::to_string(cursor.row) +
          (cursor.visible ? "" : " (hidden)") + "\n";
  return dump;
}

termios PtySession::Modes() const {
  termios now{};
  ::tcgetattr(master_, &now);
  return now;
}

testing::AssertionResult PtySession::ModesRestored() const {
  const termios now = Modes();
  // Of the control characters only VMIN and VTIME are compared, the two that govern how a raw read
  // waits.
  if (now.c_iflag == initial_modes_.c_iflag && now.c_oflag == initial_modes_.c_oflag &&
      now.c_cflag == initial_modes_.c_cflag && now.c_lflag == initial_modes_.c_lflag &&
      now.c_cc[VMIN] == initial_modes_.c_cc[VMIN] && now.c_cc[VTIME] == initial_modes_.c_cc[VTIME]) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "terminal modes are " << ModesText(now) << ", were "
                                     << ModesText(initial_modes_);
}

testing::AssertionResult PtySession::TerminalRestored() const {
  if (auto modes = ModesRestored(); !modes) return modes;
  if (!cursor_visible_) return testing::AssertionFailure() << "the cursor is hidden\n" << ScreenDump();
  if (alternate_screen_) return testing::AssertionFailure() << "still on the alternate screen\n" << ScreenDump();
  // These are the pen's attributes, the ones the next text would be written in, and not those of
  // cells already on the screen.
  VTermValue fg{}, bg{}, blink{};
  VTermState* state = vterm_obtain_state(vt_);
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  if (ShownColour(fg.color, false) != kDefaultColour || ShownColour(bg.color, true) != kDefaultColour ||
      blink.boolean) {
    return testing::AssertionFailure() << "the colours are not reset: foreground " << ShownColour(fg.color, false)
                                       << ", background " << ShownColour(bg.color, true) << ", blink " << blink.boolean;
  }
  return testing::AssertionSuccess();
}

}  // namespace talovex::test
