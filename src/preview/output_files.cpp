/*
 * Gathers the display files that a list of operands names, and writes results to files,
 * directories and descriptors. CollectDisplayFiles goes one level into a directory and carries on
 * past an operand it cannot read, counting it. The writing functions return nothing: they stop on
 * an error instead.
 */
#include "preview/output_files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/stop.hpp"
#include "base/write_all.hpp"
#include "dos/display_file.hpp"
#include "preview/names.hpp"

namespace talovex {

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  DisplayFile file;
  file.Create(path);
  file.Write(bytes);
  file.Commit();
}

void MakeOutputDirectory(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) IoErrorStop("create the directory", dir.string(), error.value());
  // A last look at what now stands at the path: anything but a directory stops with ENOTDIR.
  if (!std::filesystem::is_directory(dir, error)) IoErrorStop("create the directory", dir.string(), ENOTDIR);
}

void WriteAll(int fd, std::string_view bytes, std::string_view what) {
  WriteAllOrStop(fd, bytes.data(), bytes.size(), what);
}

namespace {

std::vector<std::filesystem::path> AnsFilesIn(const std::filesystem::path& dir, std::error_code& error) {
  std::vector<std::filesystem::path> files;
  // A directory that cannot be opened gives no files and leaves `error` set for the caller to
  // report.
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && EndsWithIgnoringCase(it->path().filename().string(), ".ANS"))
      files.push_back(it->path());
  }
  // A directory is listed in no promised order; sorting gives the same order of pages on every
  // run.
  std::ranges::sort(files);
  return files;
}

void ReportOperand(const std::filesystem::path& operand, int error) {
  const std::string line = "talovex-preview: " + operand.string() + ": " + std::strerror(error) + "\n";
  WriteAll(STDERR_FILENO, line, "standard error");
}

}  // namespace

std::vector<std::filesystem::path> CollectDisplayFiles(const std::vector<std::filesystem::path>& operands,
                                                       int& failures) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& operand : operands) {
    std::error_code error;
    const auto status = std::filesystem::status(operand, error);
    if (error) {
      ReportOperand(operand, error.value());
      ++failures;
      continue;
    }
    if (!std::filesystem::is_directory(status)) {
      files.push_back(operand);
      continue;
    }
    std::vector<std::filesystem::path> found = AnsFilesIn(operand, error);
    // A listing that broke off is reported and counted, yet the files found before that are still
    // taken below.
    if (error) {
      ReportOperand(operand, error.value());
      ++failures;
    }
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace talovex
