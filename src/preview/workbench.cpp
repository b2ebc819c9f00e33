#include "preview/workbench.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/output_files.hpp"
#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "check/source_check.hpp"
#include "check/template_layout.hpp"
#include "dos/dos_path.hpp"
#include "dos/read_only_file.hpp"
#include "host/signals.hpp"
#include "os/exit_guard.hpp"
#include "os/files.hpp"
#include "os/folder_listing.hpp"
#include "os/process.hpp"
#include "os/watch.hpp"
#include "pages/messages.hpp"
#include "pages/names.hpp"
#include "pages/page_files.hpp"
#include "publish/gallery.hpp"
#include "publish/ordered_work.hpp"
#include "run/config.hpp"
#include "run/drives.hpp"

namespace talovex {
namespace {

namespace fs = std::filesystem;

// Changes that come together (an editor's save of several files) are one.
constexpr int kQuietMs = 150;
constexpr std::string_view kConfigName = "TALOVEX.CFG";
constexpr std::string_view kScratchName = "talovex-workbench-XXXXXX";
constexpr std::size_t kCopyPiece = 64 * 1024;

void Say(const std::string& line) {
  const std::string text = "workbench: " + line + "\n";
  WriteAllOrStop(os::kStandardOutput, text.data(), text.size(), "standard output");
}

// The scratch folder's parts: the copy of the board, built there, and its
// gallery, the one folder a browser is shown.
struct Scratch {
  fs::path root;
  fs::path board;
  fs::path gallery;
};

// The board as talovex finds it: its home through the drive settings
// (TALOVEX.DRV beside TALOVEX.CFG, the TALOVEX_DRIVE_ variables).
struct Board {
  fs::path config;  // TALOVEX.CFG in whatever letter case
  fs::path nwork;
  fs::path mwork;
  std::vector<std::string> levels;
};

Board ReadBoard() {
  ConfigFile config;
  const fs::path config_path = FindExisting(std::string(kConfigName));
  if (!config.Open(config_path)) {
    const std::string not_a_file = config.NotAFileLine();
    StopWithMessage(
        1, not_a_file.empty() ? "--watch needs TALOVEX.CFG here: start it in the folder talovex runs in" : not_a_file);
  }
  config.RewindConfig();
  const fs::path drive_file = FindExisting(std::string(kDriveFileName));
  const DriveSettings drives = LoadDriveSettings(drive_file, DriveVariables(os::EnvironmentEntries()), ".");
  for (const DriveProblem& problem : drives.problems) Complain(problem.Line());
  const std::string& dos_home = config.BbsRoot();
  const fs::path home = FindExisting(BbsPathFrom(dos_home, drives.drives, "."));
  if (os::KindOf(home, os::Links::kFollowed) != os::FileKind::kFolder)
    StopWithMessage(1, MissingHomeLine(dos_home, home, drives.drives, drive_file, "there is nothing to watch"));
  Board board{.config = config_path,
              .nwork = FindExisting(BbsPathFrom(dos_home + "NWORK", drives.drives, ".")),
              .mwork = FindExisting(BbsPathFrom(dos_home + "MWORK", drives.drives, ".")),
              .levels = {}};
  while (!config.AtEnd()) board.levels.push_back(config.ReadLine());
  return board;
}

// Why a file of the board is not copied, in words for a line; empty when it
// was.
using Refusal = std::string;

// A descriptor closed however the copy ends, its writing's stop included.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) os::Close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads the open file to its end in pieces: 0, or the error that ended the
// reading (kTooLarge past `largest` bytes, for a file that grew).
int ReadPieces(const OpenFile& file, std::uint64_t largest, const std::function<void(std::string_view)>& take) {
  std::uint64_t total = 0;
  for (char piece[kCopyPiece];;) {
    const std::ptrdiff_t n = RetryInterrupted([&] { return os::ReadSome(file.fd(), piece, sizeof piece); });
    if (n <= 0) return n == 0 ? 0 : errno;
    total += static_cast<std::uint64_t>(n);
    if (total > largest) return kTooLarge;
    take({piece, static_cast<std::size_t>(n)});
  }
}

// Copies one of the board's files through the readers' own open: a regular
// file only (never a link, which could lead out of the board, nor a FIFO or
// a device), no larger than `largest`. A failure to write the copy is the
// I/O error stop.
Refusal CopyBoardFile(const fs::path& from, const fs::path& to, std::uint64_t largest) {
  const std::optional<os::FileIdentity> named = os::IdentityOf(from);
  if (!named) return OpenFailure(from, errno);
  if (named->kind == os::FileKind::kLink) return "a symbolic link, which the scratch board does not follow";
  const OpenFile file(OpenReadOnly(from, largest));
  if (file.fd() < 0) return OpenFailure(from, errno);
  // A link put in its place since the look is not followed either.
  if (const std::optional<os::FileIdentity> opened = os::IdentityOfOpen(file.fd());
      !opened || !SameFile(*opened, *named))
    return "replaced while it was copied";
  OutputFile copy;
  copy.Open(to);
  if (const int error = ReadPieces(file, largest, [&copy](std::string_view piece) { copy.Write(piece); }); error != 0)
    return OpenFailure(from, error);
  copy.Commit();
  return {};
}

void TellNotCopied(const fs::path& from, const Refusal& why) { Say("not copied: " + ShownPath(from) + ": " + why); }

void CopyFolder(const fs::path& from, const fs::path& to) {
  if (!exit_guard::MakeFolder(to.c_str())) IoErrorStop("create the directory", ShownPath(to), errno);
  const os::FolderListing listing = os::ListFolder(from);
  if (listing.error != 0) TellNotCopied(from, std::strerror(listing.error));
  for (const std::string& name : listing.names) {
    const fs::path file = from / name;
    // Folders inside are none of the board's files; a FIFO or a device is
    // passed by, as talovex reads none.
    const os::FileKind kind = os::KindOf(file, os::Links::kNotFollowed);
    if (kind != os::FileKind::kRegular && kind != os::FileKind::kLink) continue;
    if (const Refusal why = CopyBoardFile(file, to / name, kTextFileLimit); !why.empty()) TellNotCopied(file, why);
  }
}

// TALOVEX.CFG as talovex reads it, its first line made the scratch board's
// home, "bbs"; false (said why) when it cannot be read.
bool CopyConfig(const Board& board, const fs::path& to) {
  std::string bytes;
  const OpenFile file(OpenReadOnly(board.config, kTextFileLimit));
  const int error = file.fd() < 0
                        ? errno
                        : ReadPieces(file, kTextFileLimit, [&bytes](std::string_view piece) { bytes.append(piece); });
  if (error != 0) {
    const bool refused = error == kNotRegularFile || error == kTooLarge;
    Complain("cannot read " + ShownPath(board.config) + ": " + OpenFailure(board.config, error) +
             (refused ? " (" + MendForRefused(error) + ")" : "") + "; nothing is built until it can be read");
    return false;
  }
  const std::size_t first_end = bytes.find('\n');
  WriteWholeFile(to, "bbs\\\r\n" + (first_end == std::string::npos ? "" : bytes.substr(first_end + 1)));
  return true;
}

// The board's own files in the scratch board, its home "bbs" there: the
// configuration, the screen files, the sources and records; an empty
// DISPLAY. Folders are made one by one under the scratch folder, never with
// their parents, so none is made again once an ending has removed it.
bool CopyBoard(const Board& board, const fs::path& to) {
  std::error_code error;
  fs::remove_all(to, error);
  if (error) IoErrorStop("remove", ShownPath(to), error.value());
  for (const fs::path& folder : {to, to / "bbs", to / "bbs" / "DISPLAY"})
    if (!exit_guard::MakeFolder(folder.c_str())) IoErrorStop("create the directory", ShownPath(folder), errno);
  if (!CopyConfig(board, to / kConfigName)) return false;
  for (const std::string_view name : kProgramScreenFiles) {
    const fs::path found = FindExisting(std::string(name));
    if (os::KindOf(found, os::Links::kNotFollowed) == os::FileKind::kNone) continue;
    if (const Refusal why = CopyBoardFile(found, to / name, kTextFileLimit); !why.empty()) TellNotCopied(found, why);
  }
  CopyFolder(board.nwork, to / "bbs" / "NWORK");
  CopyFolder(board.mwork, to / "bbs" / "MWORK");
  return true;
}

// talovex /r in the scratch board, its screen and keys nowhere; its lines on
// standard error are its own. It ends when the workbench does.
int RunBuilder(const fs::path& talovex, const fs::path& board) {
  const int code = os::RunToEnd(talovex, "/r", board);
  if (code < 0) IoErrorStop("start", ShownPath(talovex), errno);
  return code;
}

// A stop of talovex says why on its own line; only what it could not say
// is said here.
bool BuiltWhole(int code, const fs::path& talovex, const fs::path& board) {
  if (code == 0) return true;
  if (code == os::kNotStarted) {
    Complain("cannot run " + ShownPath(talovex) + " /r on the scratch board " + ShownPath(board));
  } else if (code == kCtrlCExitCode || code > 128) {
    Say("talovex /r stopped with " + std::to_string(code) + " on the scratch board " + ShownPath(board));
  }
  return false;
}

void Build(const Board& board, const fs::path& talovex, const Scratch& scratch) {
  if (!CopyBoard(board, scratch.board)) return;
  const bool built = BuiltWhole(RunBuilder(talovex, scratch.board), talovex, scratch.board);
  CheckSources(scratch.board, os::kStandardOutput);
  // The gallery of the last whole build stays until the next one.
  if (!built) return;
  OutputRun run{.jobs = AvailableCores(), .failures = 0};
  const std::vector<DisplayFileInfo> files =
      SurveyDisplayFiles(CollectDisplayFiles({scratch.board / "bbs" / "DISPLAY"}, run.failures), run.failures);
  GalleryOptions gallery{.last_level = board.levels.empty() ? std::nullopt : std::optional(board.levels.back()),
                         .templates = FindTemplates(scratch.board),
                         .access = AccessBoard{.bbs_home = scratch.board / "bbs", .level_lines = board.levels},
                         .findings = FindSourceProblems(scratch.board)};
  const fs::path page = scratch.gallery / "gallery.html";
  WriteGallery(files, page, gallery, run);
  Say("built " + std::to_string(files.size()) + " display files: " + ShownPath(page));
}

// A build that fails (the disk full, memory run out) is told in one line;
// the workbench goes on watching, and the next change builds again.
void BuildOrTell(const Board& board, const fs::path& talovex, const Scratch& scratch) {
  try {
    Build(board, talovex, scratch);
  } catch (const ProgramStop& stop) {
    Complain("the build stopped: " + stop.message() + "; still watching");
  } catch (const std::bad_alloc&) {
    WriteOutOfMemoryLine(os::kStandardError, "talovex-preview");
  }
}

// $TMPDIR, else /tmp; on Windows, where /tmp is none, the system's folder
// for temporary files (%TMP%, %TEMP%, else the Windows folder's Temp).
fs::path ScratchParent() {
  const char* chosen = std::getenv("TMPDIR");
  if (chosen != nullptr && *chosen != '\0') return fs::path(chosen);
  if constexpr (fs::path::preferred_separator == '\\') {
    std::error_code error;
    if (fs::path system = fs::temp_directory_path(error); !error) return system;
  }
  return fs::path("/tmp");
}

// The scratch folder, in the exit guard from the moment it is made: every
// ending removes it, a signal's included. Leaving RunWorkbench is the
// process ending (a stop), so the guard ends as a signal would.
class ScratchFolder {
 public:
  ScratchFolder() {
    fs::path::string_type name = (ScratchParent() / kScratchName).native();
    if (!exit_guard::CreateScratchFolder(name.data())) IoErrorStop("create", ShownPath(name), errno);
    path_ = name;
  }
  ~ScratchFolder() { exit_guard::RemovePendingFiles(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

os::FolderWatch WatchBoard(const Board& board) {
  os::FolderWatch watch;
  if (!watch.Started()) IoErrorStop("watch", ".", errno);
  for (const fs::path& dir : {fs::path("."), board.nwork, board.mwork})
    if (!watch.Add(dir)) IoErrorStop("watch", ShownPath(dir), errno);
  return watch;
}

}  // namespace

void RunWorkbench(const fs::path& talovex, std::optional<ServeOptions> serve,
                  const std::function<CallerBoard(const fs::path&)>& callers_of) {
  // Ctrl-C, SIGTERM and the other ending signals end it, the scratch folder
  // removed on the way.
  EndOnSignals(128 + SIGINT);
  const Board board = ReadBoard();
  const os::FolderWatch watch = WatchBoard(board);
  const ScratchFolder folder;
  const Scratch scratch{.root = folder.path(), .board = folder.path() / "board", .gallery = folder.path() / "gallery"};
  if (!exit_guard::MakeFolder(scratch.gallery.c_str()))
    IoErrorStop("create the directory", ShownPath(scratch.gallery), errno);
  Say("watching TALOVEX.CFG, the templates, " + ShownPath(board.nwork) + " and " + ShownPath(board.mwork) +
      "; building into " + ShownPath(scratch.root));
  static std::atomic<unsigned> builds{0};
  BuildOrTell(board, talovex, scratch);
  ++builds;
  // The build thread keeps copies: it may still run while a stop unwinds this.
  const auto rebuild = [board, talovex, scratch, watch] {
    for (;;) {
      watch.AwaitChange(kQuietMs);
      BuildOrTell(board, talovex, scratch);
      ++builds;
    }
  };
  if (!serve) rebuild();
  // The builds on a thread of their own, the calls and the browser on this one.
  try {
    std::thread([rebuild] {
      try {
        rebuild();
      } catch (const ProgramStop& stop) {
        const std::string line = "talovex-preview: " + stop.message() + "\n";
        [[maybe_unused]] const std::ptrdiff_t ignored = os::WriteSome(os::kStandardError, line.data(), line.size());
        exit_guard::RemovePendingFiles();
        std::_Exit(stop.exit_code());
      }
    }).detach();
  } catch (const std::system_error& error) {
    IoErrorStop("start", "the workbench's build thread", error.code().value());
  }
  serve->web_root = scratch.gallery;
  serve->builds = &builds;
  // The files of the first build; each page is read anew when a caller
  // asks for it.
  Serve(callers_of(scratch.board / "bbs" / "DISPLAY"), *serve);
}

}  // namespace talovex
