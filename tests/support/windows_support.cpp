// The Windows half of the support: temporary folders of a random name under
// the system's temporary folder, the real programs started with
// CreateProcessW, their standard streams through files.
#include <windows.h>
// Version 2 takes the process's memory figures from kernel32 itself.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "support/test_support.hpp"

namespace talovex::test {

namespace {

namespace fs = std::filesystem;

// What RunBinary reports of a program whose time ran out, as the alarm of
// the POSIX half gives it.
constexpr int kTimedOut = 128 + 14;

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + " failed (Windows error " + std::to_string(::GetLastError()) + ")");
}

// A handle the child inherits: our own opens share read, write and delete,
// so the test may read and remove the file while it runs.
HANDLE OpenInherited(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{
      .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
  const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw Failure("opening " + path.string());
  return handle;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it holds a blank or a quote or is empty, a quote escaped, and the
// backslashes before a quote (the closing one included) doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(ch);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// The POSIX names the tests give for an empty input or a discarded output.
fs::path NativeStream(const std::string& path) {
  if (path == "/dev/null") return "NUL";
  return path;
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) throw Failure("GetTempPathW");
  std::random_device random;
  // CreateDirectoryW makes the folder only when no other has the name, so a
  // name taken by another test or program is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::uint64_t number = (std::uint64_t{random()} << 32) | random();
    wchar_t name[32];
    ::swprintf(name, 32, L"talovex-test-%016llx", static_cast<unsigned long long>(number));
    const fs::path candidate = fs::path(base) / name;
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw Failure("CreateDirectoryW " + candidate.string());
  }
  throw std::runtime_error("no free name for a temporary folder under " + fs::path(base).string());
}

std::wstring WindowsCommandLine(const std::vector<std::string>& args) {
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line.push_back(L' ');
    line += Quoted(Wide(arg));
  }
  return line;
}

ProcessResult RunBinary(const std::vector<std::string>& args, const RunOptions& options) {
  TempDir scratch;
  const auto in_path = options.stdin_path.empty() ? scratch / "stdin" : NativeStream(options.stdin_path);
  const auto out_path = options.stdout_path.empty() ? scratch / "stdout" : NativeStream(options.stdout_path);
  const auto err_path = scratch / "stderr";
  if (options.stdin_path.empty()) WriteFile(in_path, options.stdin_bytes);

  ProcessResult result;
  {
    const Handle in(OpenInherited(in_path, GENERIC_READ, OPEN_EXISTING));
    const Handle out(OpenInherited(out_path, GENERIC_WRITE, CREATE_ALWAYS));
    const Handle err(OpenInherited(err_path, GENERIC_WRITE, CREATE_ALWAYS));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    std::wstring command_line = WindowsCommandLine(args);
    const std::wstring program = Wide(args.at(0));
    const std::wstring folder = options.cwd.empty() ? std::wstring() : fs::absolute(options.cwd).wstring();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process))
      throw Failure("CreateProcessW " + args.at(0));
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);
    const DWORD limit = static_cast<DWORD>(options.timeout_seconds) * 1000;
    if (::WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.hProcess, kTimedOut);
      ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    result.exit_code = static_cast<int>(code);
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
      result.peak_kilobytes = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  }
  if (options.stdout_path.empty()) result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

ChildStop InChild(const std::function<void()>&) {
  throw std::logic_error("InChild: Windows has no fork(), and the test should have skipped");
}

bool BecomeNobodyIfRoot() { return false; }

// Windows gives no rights by POSIX bits; a test that needs them is skipped.
void OpenToEveryone(const std::filesystem::path&) {}

std::string FindInPath(std::initializer_list<const char*> names) {
  const wchar_t* path = ::_wgetenv(L"PATH");
  const std::wstring dirs = path ? path : L"";
  for (std::size_t start = 0; start < dirs.size();) {
    const std::size_t end = std::min(dirs.find(L';', start), dirs.size());
    for (const char* name : names) {
      for (const char* suffix : {"", ".exe"}) {
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / (std::string(name) + suffix);
        std::error_code ignored;
        if (fs::is_regular_file(candidate, ignored)) return candidate.string();
      }
    }
    start = end + 1;
  }
  return {};
}

}  // namespace talovex::test
