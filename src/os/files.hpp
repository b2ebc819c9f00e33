// Files as the program needs them, in its own terms: what a name is, bytes
// written to an open file, a file's mode and owner handed on to the one that
// replaces it. An open file is a small number (a descriptor); a failure is -1
// or false with errno set, and the layers above make it the I/O error stop.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talovex::os {

enum class FileKind { kNone, kRegular, kFolder, kLink, kFifo, kCharacterDevice, kBlockDevice, kSocket, kOther };
enum class Links { kFollowed, kNotFollowed };

// What is at `path`: kNone with errno set (ENOENT when nothing is there)
// when it cannot be looked at. With kNotFollowed a link is kLink.
FileKind KindOf(const std::filesystem::path& path, Links links);

// Which file a name or an open file is, on which device: the same two
// are the same file.
struct FileIdentity {
  FileKind kind = FileKind::kNone;
  std::uint64_t device = 0;
  std::uint64_t node = 0;
};
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.node == b.node; }
// The name itself (a link is kLink): nothing, with errno set, when it cannot
// be looked at.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
std::optional<FileIdentity> IdentityOfOpen(int file);

// The size of what is at `path`, links followed; nothing when it cannot be
// looked at.
std::optional<std::uint64_t> SizeOf(const std::filesystem::path& path);

// The error of an open that found something other than a regular file (a
// FIFO, a device, a socket) once links are followed.
inline constexpr int kNotRegularFile = EINVAL;
// The error of an open that found a file larger than the reader takes.
inline constexpr int kTooLarge = EFBIG;

// A regular file opened for reading, or -1 with errno set: a folder is
// EISDIR, anything else not regular kNotRegularFile, a file of more than
// `largest` bytes kTooLarge, all before a byte is read. The open never waits
// (a FIFO without a writer), never takes a terminal as the controlling one,
// and is made again when a signal breaks it off.
int OpenRegularFileToRead(const std::filesystem::path& path, std::uint64_t largest);

// Reads what is there, up to `size` bytes: the count read (0 at the end), or
// -1 with errno set.
std::ptrdiff_t ReadSome(int file, void* bytes, std::size_t size);
// Back to the start of an open file: false with errno set.
bool Rewind(int file);

// Writes what it can of `bytes`: the count written, or -1 with errno set.
std::ptrdiff_t WriteSome(int file, const void* bytes, std::size_t size);
// Closes an open file: false with errno set when what it held back failed.
bool Close(int file);

// Opens something that is written into, never replaced (a FIFO's reader, a
// terminal, a device), never taking it as the controlling terminal: -1 with
// errno set on failure.
int OpenToWriteInto(const std::filesystem::path& path);

// The size of an open file: nothing, with errno set, when the system cannot
// tell it.
std::optional<std::uint64_t> SizeOfOpen(int file);

// Reads what is there from `offset` on, up to `size` bytes, the file's own
// position left alone: the count read (0 at the end), or -1 with errno set.
std::ptrdiff_t ReadAt(int file, void* bytes, std::size_t size, std::uint64_t offset);

// Flushes what was written to the open file to the disk (its data, and what
// it takes to read them back): false with errno set. A file system that
// cannot sync has nothing to flush.
bool SyncFileData(int file);
// Flushes a folder's entries (the renames into it) to the disk: 0, or the
// error it failed with.
int SyncFolder(const std::filesystem::path& folder);

// The last name of `path` as its folder holds it, for a name that is there:
// a file system that ignores letter case (Windows') finds MAIN10.ANS as
// main10.ans, and this is "main10.ans"; on POSIX the name as given.
std::string NameAsStored(const std::filesystem::path& path);

// The folder a DOS drive letter (upper case) names when no folder is set
// for it: the root of the one file system on POSIX, the drive itself on
// Windows.
std::filesystem::path DriveRoot(char letter);

// Removes a name (a file or a link, never a folder): false with errno set.
bool RemoveFile(const std::filesystem::path& path);

// Calls `each` with every name a folder holds, "." and ".." included, in the
// order the file system lists them, until `each` says false. False when the
// folder cannot be opened. An empty `folder` is the working folder.
bool ForEachName(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& each);

// A folder that refuses this process's writes, as the system tells it: the
// user the process runs as, by name where the system knows one (else by
// number), and the folder's owner.
struct WriteRefusal {
  std::string user;
  unsigned long user_id = 0;
  std::string owner;
};
// Whether `folder` is a folder this process may not write into for want of
// the right (not for a fault): nothing when it may, or cannot be looked at.
std::optional<WriteRefusal> FolderRefusesWrites(const std::filesystem::path& folder);
// How the system grants that right, which the mend for a refusal names: on
// POSIX the folder's owner (chown), on Windows its access list.
enum class FolderRights { kOwner, kAccessList };
#if defined(_WIN32)
inline constexpr FolderRights kFolderRights = FolderRights::kAccessList;
#else
inline constexpr FolderRights kFolderRights = FolderRights::kOwner;
#endif

// Whether this process may make and rename files in `folder` (as the user
// it runs as): false with errno set when it may not.
bool MayWriteInto(const std::filesystem::path& folder);
// The number of the user this process acts as.
unsigned long EffectiveUserId();
// The name of the user numbered `user_id`, as the system's user database
// gives it: nothing when it knows none.
std::optional<std::string> UserNameOf(unsigned long user_id);
// The number of the user who owns what is at `path`, links followed:
// nothing when it cannot be looked at.
std::optional<unsigned long> OwnerOf(const std::filesystem::path& path);

// The error of a lock held by another process when the wait ran out.
inline constexpr int kLockHeldElsewhere = EWOULDBLOCK;
// Takes the lock of a folder that only one process at a time holds,
// waiting up to `wait` for another process to give it back. 0 once held,
// with `held` the open file that holds it until it is closed; else
// kLockHeldElsewhere, or the error that opening or locking failed with.
int LockFolder(const std::filesystem::path& folder, std::chrono::milliseconds wait, int& held);

// Gives the open `file` the permissions of the regular file named `old`
// (never its setuid, setgid and sticky bits) and its owner where the system
// allows. A link or nothing there gives nothing; false with errno set only
// when the permissions cannot be given.
bool TakeModeAndOwner(int file, const std::filesystem::path& old);

// Whether `link`, when it is a symbolic link, may be followed: it is not in
// a folder everyone may write into and only its owners may remove from, or
// it is the user's own or the folder's owner's. Anything that is no link,
// or cannot be looked at, may.
bool LinkMayBeFollowed(const std::filesystem::path& link);

}  // namespace talovex::os
