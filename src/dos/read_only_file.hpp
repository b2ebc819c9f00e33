// Opening one of the files the program only reads: its configuration and
// screens, the menu sources and the BBS's data files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "os/files.hpp"

namespace talovex {

// The error of an open that found something other than a regular file (a
// FIFO, a device, a socket) once links are followed.
inline constexpr int kNotRegularFile = os::kNotRegularFile;

// The error of an open that found a file larger than the reader takes.
inline constexpr int kTooLarge = os::kTooLarge;

// The most the readers take of a file, far beyond anything a BBS holds: a
// text file (a menu source, a template, a screen file, the configuration) of
// 64 MiB is a million lines of entries or a thousand screens of art, and no
// DOS board numbers more than 65,535 conferences or file areas. A file
// larger than that is damaged or not what its name says (a disk image, a
// sparse file), and reading it would only spend the night.
inline constexpr std::uint64_t kTextFileLimit = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kRecordLimit = 65'535;
// A file of a few settings lines (TALOVEX.DRV): 64 KiB. No reader takes
// less, so a smaller file refused as too large was refused by the system.
inline constexpr std::uint64_t kSettingsFileLimit = std::uint64_t{64} << 10;
inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// A descriptor open read-only, or -1 with errno set. Only a regular file is
// read: a directory is no file to read (EISDIR), as under DOS, where opening
// one fails, and anything else is kNotRegularFile, so a FIFO never blocks
// the run and a device never feeds it without end. The open itself never
// waits (a FIFO without a writer would hold it for ever). The callers then
// take their "cannot be opened" path instead of failing at the first read.
// A file of more than `largest` bytes is refused with kTooLarge, before a
// byte of it is read.
int OpenReadOnly(const std::filesystem::path& path, std::uint64_t largest = kAnySize);

// Why opening `path` failed with `error`, in words for a message line: the
// system's text, or for what is not a regular file what it is instead ("a
// FIFO, not a regular file"), or for a file too large its size and the
// bounds.
std::string OpenFailure(const std::filesystem::path& path, int error);
// The same for a file read with the bound `largest`, which a file too large
// is told with.
std::string OpenFailure(const std::filesystem::path& path, int error, std::uint64_t largest);
// What the sysop does about a file refused with kNotRegularFile or
// kTooLarge, in words for the end of a message line.
std::string MendForRefused(int error);
// What a file of `size` bytes, too large to be read, is told with.
std::string TooLargeDetail(std::uint64_t size);
// What a file of `size` bytes, larger than the bound `largest`, is told with.
std::string TooLargeDetail(std::uint64_t size, std::uint64_t largest);

}  // namespace talovex
