// Opening one of the files the program only reads: its configuration and
// screens, the menu sources and the BBS's data files.
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

namespace talovex {

// The error of an open that found something other than a regular file (a
// FIFO, a device, a socket) once links are followed.
inline constexpr int kNotRegularFile = EINVAL;

// A descriptor open read-only, or -1 with errno set. Only a regular file is
// read: a directory is no file to read (EISDIR), as under DOS, where opening
// one fails, and anything else is kNotRegularFile, so a FIFO never blocks
// the run and a device never feeds it without end. The open itself never
// waits (a FIFO without a writer would hold it for ever). The callers then
// take their "cannot be opened" path instead of failing at the first read.
int OpenReadOnly(const std::filesystem::path& path);

// Why opening `path` failed with `error`, in words for a message line: the
// system's text, or for what is not a regular file what it is instead ("a
// FIFO, not a regular file").
std::string OpenFailure(const std::filesystem::path& path, int error);

}  // namespace talovex
