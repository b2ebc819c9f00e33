// Everything one run of the program owns, passed to the code that needs it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "dos/display_file.hpp"
#include "dos/display_lock.hpp"
#include "dos/dos_path.hpp"
#include "run/config.hpp"
#include "run/random.hpp"

namespace talovex {

// A run that left a display file as it was, because another process held it
// open (a BBS showing it to a caller), ends with EBUSY's number, once the
// other files are in place.
inline constexpr int kDisplayFileHeldExitCode = 16;

struct Program {
  Program(Console& c, Randomizer& r, std::vector<std::string> words = {}, std::filesystem::path own_home = ".")
      : console(c), random(r), params(std::move(words)), home(std::move(own_home)) {}

  Console& console;
  Randomizer& random;
  // The command line's words, split as DOS splits a command tail.
  std::vector<std::string> params;
  // Where the program's own files are: the configuration and the screens.
  std::filesystem::path home;
  ConfigFile config;
  // The lock of the folder the display files go to, held from the first
  // file until the run ends (with /r) or the menu is built: declared before
  // `display`, so it is given back only once the files are in place.
  DisplayLock display_lock;
  // The display files the run writes: one for all its menus, so the files
  // of one menu go to the disk while the next menu is made.
  DisplayFile display;
  // Lines for standard error once the run is over and the terminal given
  // back: what the run went on without, such as a menu source that is no
  // regular file. Each line once, however often it happens.
  std::vector<std::string> notices;
  void Notice(std::string line);
  // Standard output is no terminal (a nightly job): nobody sees the error
  // screens, so what the run skips or builds without is told on standard
  // error instead. In a terminal the screens say it.
  bool tell_failures = false;
  // A notice only where no screen is seen.
  void Tell(std::string line);

  // The environment's entries the run reads ("TALOVEX_DRIVE_C=..."), and
  // which folder each drive letter stands for once they and TALOVEX.DRV
  // are read.
  std::vector<std::string> environment;
  DriveMap drives;
  std::filesystem::path drive_file;
  // Reads the drive settings; their problems become notices.
  void LoadDrives();
  // A BBS path: the BBS home of TALOVEX.CFG followed by `relative`, through
  // the drive settings; a relative home is taken from `home`.
  std::filesystem::path BbsPath(std::string_view relative) const;

  // Before the first display file in `folder`: another user's link on the
  // way stops the run, as does another run that keeps the folder locked
  // past DisplayLock::kWait; then the temporary files that a killed run left
  // there are removed, and counted in a notice. Once held, nothing more.
  void HoldDisplayFolder(const std::filesystem::path& folder);
  // The display files put in place and the lock given back.
  void ReleaseDisplayFolder();
  // A notice for each display file another process held open, which kept
  // its old contents: kDisplayFileHeldExitCode when there was one, else 0.
  int TellHeldDisplayFiles();
  // Under the folder's lock: the temporary files no live run is writing,
  // removed and counted in a notice.
  void RemoveWhatKilledRunsLeft(const std::filesystem::path& folder);

  bool started_with_parameters() const { return !params.empty(); }
  // One of the program's own files in `home`, found in whatever letter case
  // it has there (TALOVEX.CFG as talovex.cfg).
  std::filesystem::path OwnFile(std::string_view name) const;
};

// Splits a command tail into words: runs of characters above the blank.
std::vector<std::string> SplitCommandTail(std::string_view tail);
// The command tail DOS would have given for these arguments.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace talovex
