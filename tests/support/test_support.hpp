// Shared pieces of the tests: temporary directories, files, and running the
// real binary.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace talovex::test {

// Built with AddressSanitizer: its shadow memory and quarantine make a peak
// larger, and every byte read costs many times more.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A test that cannot apply on Windows (it forks, changes the user it runs
// as, reads POSIX permission bits, a pseudo-terminal or a signal) is skipped
// there with its reason: if (test::kWindows) GTEST_SKIP() << "...";
#if defined(_WIN32)
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// A fresh directory, removed with everything in it at the end of the test;
// what a link in it names, such as a device, keeps its rights.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::filesystem::path(name); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
// The names in a folder, hidden ones included.
std::set<std::string> NamesIn(const std::filesystem::path& directory);

struct ProcessResult {
  int exit_code = -1;  // 128 + signal when killed by one; 128 + 14 (SIGALRM) when its time ran out
  std::string out;
  std::string err;
  long peak_kilobytes = 0;  // the program's peak resident memory
};

struct RunOptions {
  std::filesystem::path cwd;
  std::string stdin_bytes;  // given through a file
  std::string stdin_path;   // when set, standard input comes from there instead
  std::string stdout_path;  // when set, standard output goes there instead of being collected
  int timeout_seconds = 60;
};

// Runs the real talovex binary (or another program) and waits for it.
ProcessResult RunBinary(const std::vector<std::string>& args, const RunOptions& options);
std::string TalovexBinary();
std::filesystem::path SourceDir();

// The program's own screen files, which the demo board holds and the
// installed tree carries.
inline constexpr std::array<const char*, 6> kScreenFiles = {"TALOVEX.ANS", "MENUS.ANS", "MENU1.ANS",
                                                            "MENU2.ANS",   "MENU3.ANS", "MENU4.ANS"};

// The first of `names` that is a program in a folder of PATH; empty when none is.
std::string FindInPath(std::initializer_list<const char*> names);

struct ChildStop {
  int exit_code = -1;
  std::string message;
};

// Runs `body` in a child process, for limits and identities that must not
// touch the test process; its ProgramStop comes back as exit code and text.
// Windows has no fork: there it throws, and the tests that use it skip.
ChildStop InChild(const std::function<void()>& body);

// Makes the child of InChild the user nobody when it runs as root, where
// permission bits would not stop it; false when that is refused.
bool BecomeNobodyIfRoot();
// Lets every user into `path` and read what is below it, for a nobody child.
void OpenToEveryone(const std::filesystem::path& path);

#if defined(_WIN32)
// The command line CreateProcessW takes for `args`, each quoted so that the
// C runtime's parser gives it back whole.
std::wstring WindowsCommandLine(const std::vector<std::string>& args);
#endif

// "\x1b" written as "\e" in expectations; turns control bytes into readable
// text for failure messages.
std::string Visible(std::string_view bytes);

}  // namespace talovex::test
