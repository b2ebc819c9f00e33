// The POSIX half of the support: temporary folders from mkdtemp, the real
// programs started with fork and execv, bodies run in a forked child.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/stop.hpp"
#include "support/test_support.hpp"

namespace talovex::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talovex-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

std::string ReadAll(int fd) {
  std::string all;
  char chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<std::size_t>(n));
  return all;
}

}  // namespace

ProcessResult RunBinary(const std::vector<std::string>& args, const RunOptions& options) {
  TempDir scratch;
  const auto in_path = scratch / "stdin";
  const auto out_path = options.stdout_path.empty() ? scratch / "stdout" : std::filesystem::path(options.stdout_path);
  const auto err_path = scratch / "stderr";
  WriteFile(in_path, options.stdin_bytes);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(120);
    const int in = open(options.stdin_path.empty() ? in_path.c_str() : options.stdin_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    alarm(static_cast<unsigned>(options.timeout_seconds));
    execv(argv[0], argv.data());
    _exit(122);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  ProcessResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peak_kilobytes = usage.ru_maxrss;
  if (options.stdout_path.empty()) {
    const int fd = open(out_path.c_str(), O_RDONLY);
    result.out = ReadAll(fd);
    close(fd);
  }
  const int fd = open(err_path.c_str(), O_RDONLY);
  result.err = ReadAll(fd);
  close(fd);
  return result;
}

ChildStop InChild(const std::function<void()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    int code = 0;
    try {
      body();
    } catch (const ProgramStop& stop) {
      [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], stop.message().data(), stop.message().size());
      code = stop.exit_code();
    }
    ::_exit(code);
  }
  ::close(pipe_fds[1]);
  ChildStop result;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    result.message.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool BecomeNobodyIfRoot() {
  constexpr uid_t kNobody = 65534;
  return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

void OpenToEveryone(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const auto open_up = [](const fs::path& p) {
    const fs::perms add = fs::is_directory(p) ? fs::perms::others_read | fs::perms::others_exec |
                                                    fs::perms::group_read | fs::perms::group_exec
                                              : fs::perms::others_read | fs::perms::group_read;
    fs::permissions(p, add, fs::perm_options::add);
  };
  open_up(path);
  for (const auto& entry : fs::recursive_directory_iterator(path)) open_up(entry.path());
}

std::string FindInPath(std::initializer_list<const char*> names) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    for (const char* name : names) {
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

}  // namespace talovex::test
