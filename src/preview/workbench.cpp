#include "preview/workbench.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "check/source_check.hpp"
#include "check/template_layout.hpp"
#include "dos/dos_path.hpp"
#include "host/signals.hpp"
#include "pages/names.hpp"
#include "pages/page_files.hpp"
#include "publish/gallery.hpp"
#include "publish/ordered_work.hpp"
#include "run/config.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// Changes that come together (an editor's save of several files) are one.
constexpr int kQuietMs = 150;
constexpr int kWatched = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

void Say(const std::string& line) {
  const std::string text = "workbench: " + line + "\n";
  WriteAllOrStop(STDOUT_FILENO, text.data(), text.size(), "standard output");
}

struct Board {
  fs::path home;  // the BBS home, as TALOVEX.CFG names it from here
  std::vector<std::string> levels;
};

Board ReadBoard() {
  ConfigFile config;
  if (!config.Open(FindExisting("TALOVEX.CFG")))
    StopWithMessage(1, "--watch needs TALOVEX.CFG here: start it in the folder talovex runs in");
  config.RewindConfig();
  Board board{.home = FromDosPath(config.BbsRoot()), .levels = {}};
  while (!config.AtEnd()) board.levels.push_back(config.ReadLine());
  return board;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(from, error))
    if (entry.is_regular_file(error)) fs::copy_file(entry.path(), to / entry.path().filename(), error);
}

// The board's own files in the scratch folder, its home "bbs" there: the
// configuration with its first line made so, the screen files and the
// sources and records; an empty DISPLAY.
void CopyBoard(const Board& board, const fs::path& scratch) {
  std::error_code error;
  fs::remove_all(scratch, error);
  fs::create_directories(scratch / "bbs" / "DISPLAY");
  const std::string config = [] {
    std::string bytes;
    const int fd = ::open(FindExisting("TALOVEX.CFG").c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    return bytes;
  }();
  const std::size_t first_end = config.find('\n');
  const std::string rest = first_end == std::string::npos ? "" : config.substr(first_end + 1);
  const std::string written = "bbs\\\r\n" + rest;
  const int out = ::open((scratch / "TALOVEX.CFG").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) IoErrorStop("create", (scratch / "TALOVEX.CFG").string(), errno);
  WriteAllOrStop(out, written.data(), written.size(), (scratch / "TALOVEX.CFG").string());
  ::close(out);
  for (const std::string_view name : kProgramScreenFiles)
    if (const fs::path found = FindExisting(std::string(name)); fs::exists(found, error))
      fs::copy_file(found, scratch / name, error);
  CopyFolder(FindExisting(board.home / "NWORK"), scratch / "bbs" / "NWORK");
  CopyFolder(FindExisting(board.home / "MWORK"), scratch / "bbs" / "MWORK");
}

// talovex /r in the scratch folder, its screen and keys nowhere.
int RunBuilder(const fs::path& talovex, const fs::path& scratch) {
  const pid_t pid = ::fork();
  if (pid < 0) IoErrorStop("start", talovex.string(), errno);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (::chdir(scratch.c_str()) != 0) ::_exit(127);
    ::execl(talovex.c_str(), talovex.c_str(), "/r", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Build(const Board& board, const fs::path& talovex, const fs::path& view) {
  const fs::path scratch = view / "board";
  CopyBoard(board, scratch);
  if (const int code = RunBuilder(talovex, scratch); code != 0)
    Say("talovex /r stopped with " + std::to_string(code) + " on the scratch board " + scratch.string());
  CheckSources(scratch, STDOUT_FILENO);
  OutputRun run{.jobs = AvailableCores(), .failures = 0};
  const std::vector<DisplayFileInfo> files =
      SurveyDisplayFiles(CollectDisplayFiles({scratch / "bbs" / "DISPLAY"}, run.failures), run.failures);
  GalleryOptions gallery{.last_level = board.levels.empty() ? std::nullopt : std::optional(board.levels.back()),
                         .templates = FindTemplates(scratch),
                         .access = AccessBoard{.bbs_home = scratch / "bbs", .level_lines = board.levels},
                         .findings = FindSourceProblems(scratch)};
  WriteGallery(files, view / "gallery.html", gallery, run);
  Say("built " + std::to_string(files.size()) + " display files: " + (view / "gallery.html").string());
}

// Waits for a change, then for the changes to stop coming.
void AwaitChange(int watch) {
  alignas(inotify_event) char buffer[16 * 1024];
  pollfd polled{watch, POLLIN, 0};
  bool changed = false;
  for (;;) {
    const int ready = ::poll(&polled, 1, changed ? kQuietMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;  // quiet again after a change
    if (::read(watch, buffer, sizeof buffer) > 0) changed = true;
  }
}

}  // namespace

void RunWorkbench(const fs::path& talovex, std::optional<ServeOptions> serve,
                  const std::function<CallerBoard(const fs::path&)>& callers_of) {
  // Ctrl-C and SIGTERM end it; a build's half-written gallery is the scratch
  // board's alone.
  EndOnSignals(128 + SIGINT);
  const Board board = ReadBoard();
  char scratch_name[] = "/tmp/talovex-workbench-XXXXXX";
  if (::mkdtemp(scratch_name) == nullptr) IoErrorStop("create", scratch_name, errno);
  const fs::path scratch = scratch_name;
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0) IoErrorStop("watch", ".", errno);
  for (const fs::path& dir : {fs::path("."), FindExisting(board.home / "NWORK"), FindExisting(board.home / "MWORK")})
    if (::inotify_add_watch(watch, dir.c_str(), kWatched) < 0) IoErrorStop("watch", dir.string(), errno);
  Say("watching TALOVEX.CFG, the templates and " + board.home.string() + "; building into " + scratch.string());
  static std::atomic<unsigned> builds{0};
  Build(board, talovex, scratch);
  ++builds;
  const auto rebuild = [&] {
    for (;;) {
      AwaitChange(watch);
      Build(board, talovex, scratch);
      ++builds;
    }
  };
  if (!serve) rebuild();
  // The builds on a thread of their own, the calls and the browser on this one.
  std::thread([rebuild] {
    try {
      rebuild();
    } catch (const ProgramStop& stop) {
      const std::string line = "talovex-preview: " + stop.message() + "\n";
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
      std::_Exit(stop.exit_code());
    }
  }).detach();
  serve->web_root = scratch;
  serve->builds = &builds;
  // The files of the first build; each page is read anew when a caller
  // asks for it.
  Serve(callers_of(scratch / "board" / "bbs" / "DISPLAY"), *serve);
}

}  // namespace talovex
