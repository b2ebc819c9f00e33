// Ctrl-C and the console on Windows, with the real talovex.exe on this
// test's own console, started in a process group of its own as a console
// shell starts a job: the console's Ctrl-C (or Ctrl-Break) ends it with the
// interrupt's exit code, its temporary files removed and the console's modes
// of before given back; while it waits for a key the keys come raw and as
// escape sequences, and what it writes is read as escape sequences and
// UTF-8. It needs a console: under Wine, ctest starts it on a
// pseudo-terminal (tests/windows/on_a_console), where Wine's console sits.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/stop.hpp"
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

}  // namespace
}  // namespace talovex
