#include "os/process.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "os/win32/handles.hpp"
#include "os/win32/system_error.hpp"

namespace talovex::os {
namespace {

struct CloseHandleOf {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, CloseHandleOf>;

// One word of a command line, quoted so that the C runtime's parse of the
// program started gives it back whole: backslashes doubled only before a
// quote, and the quotes themselves escaped.
void AppendQuoted(std::wstring& line, std::wstring_view word) {
  if (!line.empty()) line += L' ';
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t ch : word) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    if (ch == L'"') backslashes = 2 * backslashes + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += ch;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::wstring WideOf(const char* narrow) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, narrow, -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, narrow, -1, wide.data(), size);
  wide.pop_back();
  return wide;
}

// A handle the child may inherit: the null device for its input and output.
Handle InheritableNullDevice() {
  SECURITY_ATTRIBUTES inherit{
      .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
  const HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    OPEN_EXISTING, 0, nullptr);
  return null == INVALID_HANDLE_VALUE ? nullptr : Handle(null);
}

// This process's standard error, as a handle of its own the child inherits
// (none when there is none).
Handle InheritableStandardError() {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), error, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return Handle(copy);
}

// A job that ends what it holds when its last handle goes: with ours, when
// this process ends however it ends.
Handle JobEndedWithUs() {
  const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  Handle held(job);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) return nullptr;
  return held;
}

// The failures of CreateProcessW that say the program cannot be started
// there, as a failed exec does on POSIX.
bool NotStartable(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_INVALID_NAME: return true;
    default: return false;
  }
}

}  // namespace

const char* const* EnvironmentEntries() { return _environ; }

void TakeStandardStreamsAsBytes() {
  for (const int stream : {kStandardInput, kStandardOutput, kStandardError}) ::_setmode(stream, _O_BINARY);
}

int RunToEnd(const std::filesystem::path& program, const char* argument, const std::filesystem::path& folder) {
  const Handle null = InheritableNullDevice();
  if (!null) {
    win32::FailWithLastError();
    return -1;
  }
  const Handle error = InheritableStandardError();
  std::wstring line;
  AppendQuoted(line, program.native());
  AppendQuoted(line, WideOf(argument));

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = null.get();
  start.hStdOutput = null.get();
  start.hStdError = error ? error.get() : null.get();
  const Handle job = JobEndedWithUs();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &start, &started)) {
    const DWORD failure = ::GetLastError();
    if (NotStartable(failure)) return kNotStarted;
    errno = win32::ErrnoOf(failure);
    return -1;
  }
  const Handle process(started.hProcess);
  const Handle thread(started.hThread);
  // A job refused (an older system's nested jobs) leaves the child
  // unbound, as on a POSIX system without a parent-death signal.
  if (job) ::AssignProcessToJobObject(job.get(), process.get());
  ::ResumeThread(thread.get());
  ::WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) {
    win32::FailWithLastError();
    return -1;
  }
  return static_cast<int>(code);
}

int AvailableCores() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
    // Held to the cores of its group, unless it may run on all of them: then
    // every group's.
    if (process_mask != system_mask) return std::popcount(static_cast<std::uint64_t>(process_mask));
  }
  const DWORD all = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace talovex::os
