#include "run/program.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/foreign_links.hpp"
#include "base/printable.hpp"
#include "base/stop.hpp"
#include "dos/dos_path.hpp"
#include "os/exit_guard.hpp"
#include "run/drives.hpp"

static_assert(talovex::kDisplayFileHeldExitCode == talovex::exit_guard::kTargetHeldOpen,
              "a held display file ends the run with the error's own number");

namespace talovex {

std::filesystem::path Program::OwnFile(std::string_view name) const { return FindExisting(home / FromDosPath(name)); }

void Program::Notice(std::string line) {
  if (std::ranges::find(notices, line) == notices.end()) notices.push_back(std::move(line));
}

void Program::Tell(std::string line) {
  if (tell_failures) Notice(std::move(line));
}

void Program::LoadDrives() {
  drive_file = OwnFile(kDriveFileName);
  DriveSettings settings = LoadDriveSettings(drive_file, environment, home);
  drives = std::move(settings.drives);
  for (const DriveProblem& problem : settings.problems) Notice(problem.Line());
}

std::filesystem::path Program::BbsPath(std::string_view relative) const {
  std::string dos = config.BbsRoot();
  dos.append(relative);
  return BbsPathFrom(dos, drives, home);
}

namespace {

// Another user's link on the way to the display files stops the run before
// anything is written through it, naming the link.
void RefuseForeignLinkOn(const std::filesystem::path& folder) {
  const std::filesystem::path link = ForeignLinkOn(folder);
  if (link.empty()) return;
  IoErrorStop("write into", folder.string(), EACCES,
              "its path goes through " + Printable(link.string()) + ", " + std::string(kForeignLinkWords) +
                  ": it is not followed (as the kernel's fs.protected_symlinks refuses it); name the folder it leads "
                  "to instead, or remove the link");
}

[[noreturn]] void StopForAnotherRun(const std::filesystem::path& folder) {
  IoErrorStop("lock", folder.string(), EWOULDBLOCK,
              "another run is building this board (the folder stayed locked for " +
                  std::to_string(DisplayLock::kWait.count()) + " seconds); run again once it is done");
}

}  // namespace

void Program::HoldDisplayFolder(const std::filesystem::path& folder) {
  if (display_lock.Settled(folder)) return;
  RefuseForeignLinkOn(folder);
  const int error = display_lock.Take(folder);
  if (error == EWOULDBLOCK) StopForAnotherRun(folder);
  // No folder to write into: the create says so.
  if (error == ENOTDIR || error == ENOENT) return;
  if (error != 0) {
    // As before there were locks: the run goes on, and says what it risks.
    Notice(IoErrorLine("lock", folder.string(), std::strerror(error)) +
           "; the run goes on without the lock, so a run at the same time could mix its files in");
    return;
  }
  RemoveWhatKilledRunsLeft(folder);
}

void Program::RemoveWhatKilledRunsLeft(const std::filesystem::path& folder) {
  // Only a run's first hold can find temporaries of no live run: none of
  // its own is on its way yet.
  if (exit_guard::PendingFileCount() != 0) return;
  const std::size_t removed = RemoveLeftTemporaries(folder);
  if (removed == 0) return;
  Notice("removed " + std::to_string(removed) + (removed == 1 ? " temporary file" : " temporary files") +
         " that a run killed before its end left in " + Printable(folder.string()));
}

void Program::ReleaseDisplayFolder() {
  display.SyncCommits();
  display_lock.Release();
}

int Program::TellHeldDisplayFiles() {
  const std::vector<std::filesystem::path> held = display.TakeHeldOpen();
  for (const std::filesystem::path& path : held)
    Notice(IoErrorLine("replace", path.string(),
                       "another program holds it open (a BBS node showing it to a caller); the old file stays "
                       "as it was, and the next run builds it again") +
           " (error " + std::to_string(kDisplayFileHeldExitCode) + ")");
  return held.empty() ? 0 : kDisplayFileHeldExitCode;
}

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : tail) {
    if (static_cast<unsigned char>(ch) > ' ') {
      word.push_back(ch);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail.push_back(' ');
    tail.append(argv[i]);
  }
  return tail;
}

}  // namespace talovex
