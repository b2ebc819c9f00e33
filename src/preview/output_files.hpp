// What the preview writes: whole files that replace an old one only once
// complete, and the standard streams.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace talovex {

// Written to a temporary file and renamed into place; a failure is the I/O
// error stop and leaves any old file as it was.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
// Creates the directory (and its parents) when missing; a failure is the I/O
// error stop.
void MakeOutputDirectory(const std::filesystem::path& dir);
// Every byte, or the I/O error stop naming `what`.
void WriteAll(int fd, std::string_view bytes, std::string_view what);

// The display files a list of operands names: a file as it is, a directory
// as its .ANS files in name order. An operand that does not exist is
// reported on standard error and counted in `failures`.
std::vector<std::filesystem::path> CollectDisplayFiles(const std::vector<std::filesystem::path>& operands,
                                                       int& failures);

}  // namespace talovex
