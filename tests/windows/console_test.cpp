// Ctrl-C and the console on Windows, with the real talovex.exe on this
// test's own console, started in a process group of its own as a console
// shell starts a job: the console's Ctrl-C (or Ctrl-Break) ends it with the
// interrupt's exit code, its temporary files removed and the console's modes
// of before given back; while it waits for a key the keys come raw and as
// escape sequences, and what it writes is read as escape sequences and
// UTF-8. It needs a console: under Wine, ctest starts it on a
// pseudo-terminal (tests/windows/on_a_console), where Wine's console sits.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/stop.hpp"
#include "os/files.hpp"
#include "os/terminal.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;

// Closes a handle at the end of its scope.
struct HandleCloser {
  HANDLE handle = nullptr;
  ~HandleCloser() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

HANDLE OpenConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// The console's modes as every process on it shares them.
struct ConsoleModes {
  DWORD input = 0;
  DWORD output = 0;
  UINT output_code_page = 0;
  bool operator==(const ConsoleModes&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ConsoleModes& modes) {
  return os << "input 0x" << std::hex << modes.input << ", output 0x" << modes.output << std::dec << ", code page "
            << modes.output_code_page;
}

std::optional<ConsoleModes> ReadConsoleModes() {
  const HandleCloser input{OpenConsole(L"CONIN$")};
  const HandleCloser output{OpenConsole(L"CONOUT$")};
  ConsoleModes modes;
  if (!::GetConsoleMode(input.handle, &modes.input) || !::GetConsoleMode(output.handle, &modes.output))
    return std::nullopt;
  modes.output_code_page = ::GetConsoleOutputCP();
  return modes;
}

bool RawKeys(const ConsoleModes& modes) {
  return (modes.input & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT)) == 0 &&
         (modes.input & ENABLE_VIRTUAL_TERMINAL_INPUT) != 0;
}

bool ShowsTheScreen(const ConsoleModes& modes) {
  return (modes.output & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 && modes.output_code_page == CP_UTF8;
}

// talovex.exe in a process group of its own on this console: with the
// console's own keys and screen, or with every standard stream on NUL.
class Talovex {
 public:
  Talovex(const std::vector<std::string>& args, const fs::path& cwd, bool on_null) {
    std::vector<std::string> all{test::TalovexBinary()};
    all.insert(all.end(), args.begin(), args.end());
    std::wstring command_line = test::WindowsCommandLine(all);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    SECURITY_ATTRIBUTES inherit{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    HandleCloser null;
    if (on_null) {
      null.handle = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = startup.hStdOutput = startup.hStdError = null.handle;
    }
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(fs::path(all[0]).c_str(), command_line.data(), nullptr, nullptr, on_null ? TRUE : FALSE,
                          CREATE_NEW_PROCESS_GROUP, nullptr, cwd.c_str(), &startup, &process))
      throw std::runtime_error("CreateProcessW " + all[0] + " failed");
    process_.handle = process.hProcess;
    ::CloseHandle(process.hThread);
    id_ = process.dwProcessId;
  }
  ~Talovex() {
    if (Running()) ::TerminateProcess(process_.handle, 1);
    ::WaitForSingleObject(process_.handle, INFINITE);
  }
  Talovex(const Talovex&) = delete;
  Talovex& operator=(const Talovex&) = delete;

  bool Running() const { return ::WaitForSingleObject(process_.handle, 0) == WAIT_TIMEOUT; }

  // The console's Ctrl-Break to the program's group, which Windows sends to
  // a group; Wine refuses it for a group (ERROR_INVALID_HANDLE) but sends
  // Ctrl-C there. The event sent, or nothing when neither was.
  std::optional<DWORD> Interrupt() const {
    for (const DWORD event : {CTRL_BREAK_EVENT, CTRL_C_EVENT})
      if (::GenerateConsoleCtrlEvent(event, id_)) return event;
    return std::nullopt;
  }

  // The exit code, or nothing when it did not end in time.
  std::optional<DWORD> WaitForExit() const {
    if (::WaitForSingleObject(process_.handle, static_cast<DWORD>(kPatience / 1ms)) != WAIT_OBJECT_0)
      return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.handle, &code);
    return code;
  }

 private:
  HandleCloser process_;
  DWORD id_ = 0;
};

// The hidden temporary files in a folder.
std::vector<std::string> TemporaryFilesIn(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : test::NamesIn(dir))
    if (name.starts_with('.') && name != ".keep") hidden.push_back(name);
  return hidden;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<ConsoleModes> modes = ReadConsoleModes();
    ASSERT_TRUE(modes) << "no console: this test runs on one (under Wine on a pseudo-terminal, as ctest starts it)";
    before = *modes;
    // The interrupt goes to the program's group alone; this process keeps
    // out of it whatever Windows does.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    test::CopyDemoBoard(dir.path());
  }
  // A failed test leaves the console as it found it, for the next.
  void TearDown() override {
    const HandleCloser input{OpenConsole(L"CONIN$")};
    const HandleCloser output{OpenConsole(L"CONOUT$")};
    ::SetConsoleMode(input.handle, before.input);
    ::SetConsoleMode(output.handle, before.output);
    ::SetConsoleOutputCP(before.output_code_page);
  }

  test::TempDir dir;
  ConsoleModes before;
};

TEST_F(ConsoleTest, WaitingForAKeyTheInterruptEndsItAndGivesTheModesBack) {
  ASSERT_FALSE(RawKeys(before));
  Talovex talovex({}, dir.path(), false);
  std::optional<ConsoleModes> waiting;
  for (const Clock::time_point end = Clock::now() + kPatience; Clock::now() < end && talovex.Running();
       std::this_thread::sleep_for(10ms)) {
    waiting = ReadConsoleModes();
    if (waiting && RawKeys(*waiting) && ShowsTheScreen(*waiting)) break;
  }
  ASSERT_TRUE(waiting && RawKeys(*waiting) && ShowsTheScreen(*waiting))
      << "never waited for a key in raw mode: " << (waiting ? *waiting : ConsoleModes{});
  // What the key decoder reads on Linux: no mouse, a new size as an event.
  EXPECT_EQ(waiting->input & ENABLE_MOUSE_INPUT, 0u);
  EXPECT_NE(waiting->input & ENABLE_WINDOW_INPUT, 0u);
  const std::optional<DWORD> sent = talovex.Interrupt();
  ASSERT_TRUE(sent) << "GenerateConsoleCtrlEvent refused both events: " << ::GetLastError();
  SCOPED_TRACE(*sent == CTRL_BREAK_EVENT ? "Ctrl-Break sent" : "Ctrl-C sent");
  EXPECT_EQ(talovex.WaitForExit(), std::optional<DWORD>(kCtrlCExitCode));
  EXPECT_EQ(ReadConsoleModes(), std::optional<ConsoleModes>(before));
  EXPECT_EQ(TemporaryFilesIn(dir / "bbs/DISPLAY"), std::vector<std::string>{});
}

// The characters on the console's screen, row after row.
std::wstring ScreenText() {
  const HandleCloser output{OpenConsole(L"CONOUT$")};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output.handle, &info)) return {};
  std::wstring text(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y), L' ');
  DWORD read = 0;
  ::ReadConsoleOutputCharacterW(output.handle, text.data(), static_cast<DWORD>(text.size()), {0, 0}, &read);
  text.resize(read);
  return text;
}

// Blanks the console's screen, so what an earlier program showed is not
// taken for what the next one shows.
void ClearScreen() {
  const HandleCloser output{OpenConsole(L"CONOUT$")};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output.handle, &info)) return;
  DWORD written = 0;
  ::FillConsoleOutputCharacterW(output.handle, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, {0, 0},
                                &written);
}

bool WaitForScreenText(const wchar_t* shown) {
  for (const Clock::time_point end = Clock::now() + kPatience; Clock::now() < end; std::this_thread::sleep_for(20ms))
    if (ScreenText().find(shown) != std::wstring::npos) return true;
  return false;
}

// Keys put in the console's input buffer, as typing them puts them there.
void Type(const std::vector<WORD>& virtual_keys) {
  std::vector<INPUT_RECORD> events;
  for (const WORD key : virtual_keys) {
    INPUT_RECORD press{};
    press.EventType = KEY_EVENT;
    press.Event.KeyEvent.bKeyDown = TRUE;
    press.Event.KeyEvent.wRepeatCount = 1;
    press.Event.KeyEvent.wVirtualKeyCode = key;
    press.Event.KeyEvent.uChar.UnicodeChar = key == VK_RETURN ? L'\r' : 0;
    INPUT_RECORD release = press;
    release.Event.KeyEvent.bKeyDown = FALSE;
    events.push_back(press);
    events.push_back(release);
  }
  const HandleCloser input{OpenConsole(L"CONIN$")};
  DWORD written = 0;
  ::WriteConsoleInputW(input.handle, events.data(), static_cast<DWORD>(events.size()), &written);
}

// The console's own keys, the arrows among them, take it through its menu
// list to Quit: a normal end gives the modes of before back as well.
TEST_F(ConsoleTest, TheConsolesKeysTakeItToQuitAndTheModesComeBack) {
  ClearScreen();
  Talovex talovex({}, dir.path(), false);
  ASSERT_TRUE(WaitForScreenText(L"Press [ENTER] to Continue."));
  Type({VK_RETURN});
  ASSERT_TRUE(WaitForScreenText(L"Choose Menu to Create"));
  // Ten entries down, past the rule, is Quit.
  Type(std::vector<WORD>(10, VK_DOWN));
  Type({VK_RETURN});
  EXPECT_EQ(talovex.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(ReadConsoleModes(), std::optional<ConsoleModes>(before));
}

// Sent as soon as a temporary file stands in the display folder, while the
// run writes it: the run ends with the interrupt's code and leaves none.
TEST_F(ConsoleTest, InterruptedWhileWritingLeavesNoTemporaryFile) {
  const fs::path display = dir / "bbs/DISPLAY";
  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    Talovex run({"/r"}, dir.path(), true);
    while (run.Running() && TemporaryFilesIn(display).empty()) {
    }
    if (!run.Running()) continue;  // over before a temporary file was seen
    caught = true;
    ASSERT_TRUE(run.Interrupt());
    EXPECT_EQ(run.WaitForExit(), std::optional<DWORD>(kCtrlCExitCode));
  }
  ASSERT_TRUE(caught) << "never caught writing";
  EXPECT_EQ(TemporaryFilesIn(display), std::vector<std::string>{});
  EXPECT_EQ(ReadConsoleModes(), std::optional<ConsoleModes>(before));
}

// ---- The keys, as this console gives them to the key decoder ----

INPUT_RECORD KeyEvent(WORD virtual_key, wchar_t character, bool down = true, WORD repeats = 1, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeats;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

INPUT_RECORD OtherEvent(WORD type) {
  INPUT_RECORD record{};
  record.EventType = type;
  if (type == WINDOW_BUFFER_SIZE_EVENT) record.Event.WindowBufferSizeEvent.dwSize = {100, 40};
  return record;
}

// The console's keys in raw mode through the terminal's own calls, the
// events put in its input buffer as the console puts a typed key there.
class ConsoleKeysTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    if (HasFatalFailure()) return;
    keys = os::OpenControllingTerminal();
    ASSERT_GE(keys, 0);
    ASSERT_TRUE(os::ReadTerminalModes(keys, saved));
    os::SetTerminalModes(keys, os::RawModes(saved), os::ModesTakeEffect::kNow);
    os::DropUnreadKeys(keys);
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    if (keys < 0) return;
    os::DropUnreadKeys(keys);
    os::SetTerminalModes(keys, saved, os::ModesTakeEffect::kNow);
    os::Close(keys);
  }

  void Put(const std::vector<INPUT_RECORD>& events) const {
    DWORD written = 0;
    ASSERT_TRUE(::WriteConsoleInputW(reinterpret_cast<HANDLE>(::_get_osfhandle(keys)), events.data(),
                                     static_cast<DWORD>(events.size()), &written));
    ASSERT_EQ(written, events.size());
  }

  int keys = -1;
  os::TerminalModes saved{};
};

struct TypedKeys {
  const char* what;
  std::vector<INPUT_RECORD> events;
  std::string bytes;  // as a Linux terminal sends them
};

TEST_F(ConsoleKeysTest, KeysComeAsTheBytesATerminalSends) {
  const TypedKeys cases[] = {
      {.what = "letters and Enter", .events = {KeyEvent('A', L'a'), KeyEvent(VK_RETURN, L'\r')}, .bytes = "a\r"},
      {.what = "the arrows",
       .events = {KeyEvent(VK_UP, 0), KeyEvent(VK_DOWN, 0), KeyEvent(VK_RIGHT, 0), KeyEvent(VK_LEFT, 0)},
       .bytes = "\x1b[A\x1b[B\x1b[C\x1b[D"},
      {.what = "Home, End, Page Down, Delete",
       .events = {KeyEvent(VK_HOME, 0), KeyEvent(VK_END, 0), KeyEvent(VK_NEXT, 0), KeyEvent(VK_DELETE, 0)},
       .bytes = "\x1b[H\x1b[F\x1b[6~\x1b[3~"},
      {.what = "F1 and F12", .events = {KeyEvent(VK_F1, 0), KeyEvent(VK_F12, 0)}, .bytes = "\x1bOP\x1b[24~"},
      {.what = "Esc and Ctrl-C, raw", .events = {KeyEvent(VK_ESCAPE, 0x1b), KeyEvent('C', 3)}, .bytes = "\x1b\x03"},
      {.what = "Alt-x is ESC x; AltGr types the character alone",
       .events = {KeyEvent('X', L'x', true, 1, LEFT_ALT_PRESSED),
                  KeyEvent('Q', L'@', true, 1, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)},
       .bytes = "\x1bx@"},
      {.what = "Tab and Shift-Tab",
       .events = {KeyEvent(VK_TAB, L'\t'), KeyEvent(VK_TAB, L'\t', true, 1, SHIFT_PRESSED)},
       .bytes = "\t\x1b[Z"},
      {.what = "a held key's repeats", .events = {KeyEvent('Z', L'z', true, 3)}, .bytes = "zzz"},
      {.what = "a key let go, Shift alone, a focus change and a mouse move bring nothing",
       .events = {KeyEvent('A', L'a', false), KeyEvent(VK_SHIFT, 0), OtherEvent(FOCUS_EVENT), OtherEvent(MOUSE_EVENT),
                  KeyEvent('B', L'b')},
       .bytes = "b"},
      {.what = "a character beyond ASCII in UTF-8", .events = {KeyEvent(0, L'\u00e9')}, .bytes = "\xc3\xa9"},
  };
  for (const TypedKeys& typed : cases) {
    SCOPED_TRACE(typed.what);
    Put(typed.events);
    ASSERT_EQ(os::WaitToRead(keys, 5000), 1);
    char bytes[256];
    const std::ptrdiff_t n = os::ReadKeys(keys, bytes, sizeof bytes);
    ASSERT_GT(n, 0);
    EXPECT_EQ(test::Visible(std::string(bytes, static_cast<std::size_t>(n))), test::Visible(typed.bytes));
  }
}

// Only a key counts as input: the other events are taken out unread, and a
// new size breaks the wait off as SIGWINCH does on POSIX.
TEST_F(ConsoleKeysTest, TheWaitSkipsWhatIsNoKeyAndTellsOfANewSize) {
  Put({OtherEvent(FOCUS_EVENT), KeyEvent('A', L'a', false), OtherEvent(MOUSE_EVENT)});
  EXPECT_EQ(os::WaitToRead(keys, 100), 0);
  DWORD left = 99;
  ASSERT_TRUE(::GetNumberOfConsoleInputEvents(reinterpret_cast<HANDLE>(::_get_osfhandle(keys)), &left));
  EXPECT_EQ(left, 0u);

  Put({OtherEvent(WINDOW_BUFFER_SIZE_EVENT), KeyEvent('A', L'a')});
  errno = 0;
  EXPECT_EQ(os::WaitToRead(keys, 5000), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(os::WaitToRead(keys, 5000), 1);
}

}  // namespace
}  // namespace talovex
