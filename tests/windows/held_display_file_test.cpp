// A display file the BBS holds open while it shows it to a caller: a second
// real Windows process opens it as a BBS does (shared for reading alone, so
// it can be neither written nor replaced) while the real talovex.exe runs /r
// on the demo board. That file alone stays as it was, one line names it,
// every other display file is written, and the exit code says a file was
// left. Windows only: a POSIX rename replaces a file whoever holds it open.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "os/exit_guard.hpp"
#include "support/program_bench.hpp"
#include "support/test_support.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// Closes a handle at the end of its scope.
struct HandleCloser {
  HANDLE handle = nullptr;
  ~HandleCloser() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// talovex_hold_file holding `file` from its start until its end; started
// once it has said it holds the file.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& file) {
    SECURITY_ATTRIBUTES inherit{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    HandleCloser child_input, child_output;
    if (!::CreatePipe(&child_input.handle, &input_.handle, &inherit, 0) ||
        !::CreatePipe(&output_.handle, &child_output.handle, &inherit, 0))
      throw std::runtime_error("CreatePipe failed");
    // Only the child's ends go to it, so that closing ours ends its input.
    ::SetHandleInformation(input_.handle, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output_.handle, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input.handle;
    startup.hStdOutput = child_output.handle;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    const std::string holder = fs::absolute(TALOVEX_HOLD_FILE).string();
    std::wstring command_line = test::WindowsCommandLine({holder, file.string()});
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(fs::path(holder).c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process))
      throw std::runtime_error("CreateProcessW " + holder + " failed");
    process_.handle = process.hProcess;
    ::CloseHandle(process.hThread);
    std::string said;
    char ch = 0;
    DWORD read = 0;
    while (said.size() < 8 && ::ReadFile(output_.handle, &ch, 1, &read, nullptr) && read == 1 && ch != '\n')
      said.push_back(ch);
    holds_ = said == "held";
  }
  ~HeldFile() {
    ::CloseHandle(input_.handle);
    input_.handle = nullptr;
    ::WaitForSingleObject(process_.handle, INFINITE);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool holds() const { return holds_; }

 private:
  HandleCloser input_, output_, process_;
  bool holds_ = false;
};

std::vector<std::string> LinesNaming(const std::string& text, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(name) != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(HeldByAnotherProcess, CostsOnlyItsDisplayFile) {
  test::TempDir dir;
  test::CopyDemoBoard(dir.path());
  const test::RunOptions quiet{.cwd = dir.path(), .stdout_path = "/dev/null"};
  ASSERT_EQ(test::RunBinary({test::TalovexBinary(), "/r"}, quiet).exit_code, 0);
  // Each display file the run wrote gets a content no run writes, to tell
  // the ones written again from the one left.
  const fs::path display = dir / "bbs" / "DISPLAY";
  std::map<std::string, fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(display)) {
    if (entry.path().filename() == ".keep") continue;
    files[entry.path().filename().string()] = entry.path();
    test::WriteFile(entry.path(), "as it was\r\n");
  }
  ASSERT_GT(files.size(), 2u);
  const std::string held_name = std::next(files.begin())->first;

  test::ProcessResult run;
  {
    const HeldFile held(files[held_name]);
    ASSERT_TRUE(held.holds());
    run = test::RunBinary({test::TalovexBinary(), "/r"}, quiet);
  }

  EXPECT_EQ(run.exit_code, exit_guard::kTargetHeldOpen) << run.err;
  EXPECT_EQ(LinesNaming(run.err, held_name).size(), 1u) << run.err;
  for (const auto& [name, path] : files) {
    SCOPED_TRACE(name);
    if (name == held_name) {
      EXPECT_EQ(test::ReadFile(path), "as it was\r\n");
    } else {
      EXPECT_NE(test::ReadFile(path), "as it was\r\n");
    }
  }
  // Nothing is left behind of the file that could not replace it.
  EXPECT_EQ(test::NamesIn(display).size(), files.size() + 1) << "the display files and .keep";
}

// The preview's outputs have no run to go on with: a held one stops it,
// with the line that names it and says the old file stays.
TEST(HeldByAnotherProcess, StopsThePreviewWithItsLine) {
  test::TempDir dir;
  test::WriteFile(dir / "IN.ANS", "\x1b[1;33mNew\r\n");
  const fs::path out = dir / "OUT.ANS";
  test::WriteFile(out, "as it was\r\n");
  test::ProcessResult run;
  {
    const HeldFile held(out);
    ASSERT_TRUE(held.holds());
    run = test::RunBinary({TALOVEX_PREVIEW_BINARY, "--normalise", (dir / "IN.ANS").string(), out.string()},
                          {.cwd = dir.path()});
  }
  EXPECT_EQ(run.exit_code, 1) << "a file that could not be written" << run.err;
  EXPECT_EQ(run.err, "talovex-preview: cannot replace " + out.string() +
                         ": another program holds it open; the old file stays as it was: close it there and write it "
                         "again (error 16)\n");
  EXPECT_EQ(test::ReadFile(out), "as it was\r\n");
  EXPECT_EQ(test::NamesIn(dir.path()).size(), 2u) << "IN.ANS and OUT.ANS, no temporary file";
}

}  // namespace
}  // namespace talovex
