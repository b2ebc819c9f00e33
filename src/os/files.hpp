// Files as the program needs them, in its own terms: what a name is, bytes
// written to an open file, a file's mode and owner handed on to the one that
// replaces it. An open file is a small number (a descriptor); a failure is -1
// or false with errno set, and the layers above make it the I/O error stop.
#pragma once

#include <cstddef>
#include <filesystem>

namespace talovex::os {

enum class FileKind { kNone, kRegular, kFolder, kLink, kOther };
enum class Links { kFollowed, kNotFollowed };

// What is at `path`: kNone with errno set (ENOENT when nothing is there)
// when it cannot be looked at. With kNotFollowed a link is kLink.
FileKind KindOf(const std::filesystem::path& path, Links links);

// Writes what it can of `bytes`: the count written, or -1 with errno set.
std::ptrdiff_t WriteSome(int file, const void* bytes, std::size_t size);
// Closes an open file: false with errno set when what it held back failed.
bool Close(int file);

// Opens something that is written into, never replaced (a FIFO's reader, a
// terminal, a device), never taking it as the controlling terminal: -1 with
// errno set on failure.
int OpenToWriteInto(const std::filesystem::path& path);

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
