// What must be undone however the process ends, a signal from outside
// included: the temporary files being written are removed (the files they
// were to replace stay as they were), so is the scratch folder, and the
// terminal is given back. A signal
// handler can reach only globals, so this is the one piece of process-wide
// state.
//
// The registry of temporary files is a fixed array, so a handler never
// allocates, and every change to it (a file created and entered, renamed into
// place or removed, and left) happens with the ending signals blocked on the
// thread that makes it (on Windows, where Ctrl-C runs its handler on a thread
// of its own, under a lock that handler takes). A handler that ends the
// process first waits for the changes other threads are making, so the files
// it removes are exactly the temporary files that exist. Files are created, renamed and removed through
// TemporaryFile (base/temporary_file.hpp), never by hand.
#pragma once

#include <cerrno>
#include <cstddef>
#include <filesystem>

namespace talovex::exit_guard {

// A path as the system takes it: bytes on POSIX, UTF-16 on Windows. The
// registry keeps paths in fixed arrays of them, so a handler never allocates.
using PathChar = std::filesystem::path::value_type;

// Temporary files pending at one time, over all threads.
inline constexpr std::size_t kMaxPendingFiles = 64;
// The longest path of a pending file in PathChar, its terminating NUL
// included (PATH_MAX).
inline constexpr std::size_t kMaxPendingPath = 4096;

// A pending file: its place in the registry and its open descriptor.
struct PendingFile {
  int slot = -1;
  int fd = -1;
};

// Creates a new file named `prefix` followed by six random letters and
// digits, write-only, with the mode 0644 less the umask (on Windows: for
// reading and writing, shared for reading, writing and deleting, so that a
// Ctrl-C handler on its own thread can remove it while it is open), and
// enters it in the registry, in one step that no signal parts. The name is written to
// `path_out` (kMaxPendingPath PathChar). On failure slot and fd are -1 and errno
// tells why (EMFILE when every slot is taken, ENAMETOOLONG for a long prefix).
PendingFile CreatePendingFile(const PathChar* prefix, PathChar* path_out);
// Renames the pending file to `target` and leaves the registry, in one step;
// false with errno set when the rename fails, and the file stays pending. On
// Windows the rename is written through to the disk, and a target held open
// is tried again for two seconds, in short waits, before kTargetHeldOpen.
bool RenamePendingFile(int slot, const PathChar* target);
// The error of a rename whose target another process holds open and will not
// let go of in time (on Windows a file opened without sharing its delete,
// as a BBS holds the display file it is showing to a caller): the target
// stays as it was. A POSIX rename meets it only for a target the system
// itself has in use (a mount point), and at once.
inline constexpr int kTargetHeldOpen = EBUSY;
// Removes the pending file and leaves the registry, in one step.
void RemovePendingFile(int slot) noexcept;

// The process's one scratch folder (the workbench's copy of a board): made
// by mkdtemp (on Windows as mkdtemp does) from `path` (a template ending in six X, at most kMaxPendingPath
// PathChar with its NUL, the name written back into it) and entered in the
// registry in one step that no signal parts. False with errno set on failure
// (EEXIST when there is one already). RemovePendingFiles removes it with all
// it holds.
bool CreateScratchFolder(PathChar* path);
// Makes a folder (mode 0755 less the umask, on POSIX) as one change to the registry, so
// none is made once a handler is ending the process: nothing is made again
// inside the scratch folder it removes. False with errno set on failure.
bool MakeFolder(const PathChar* path);

// Removes every pending file and the scratch folder with all it holds (links
// removed, never followed), for the way out: safe inside a signal handler.
// Once it has run, further changes to the registry wait for the process to
// end, so it is only for a process that is ending.
void RemovePendingFiles() noexcept;
// Pending files now (for tests).
std::size_t PendingFileCount() noexcept;

// A restore function for the terminal (show the cursor, reset colours, the
// modes before raw mode), safe inside a signal handler; it acts once.
using RestoreFunction = void (*)() noexcept;
void SetTerminalRestore(RestoreFunction restore);
void RestoreTerminal() noexcept;

}  // namespace talovex::exit_guard
