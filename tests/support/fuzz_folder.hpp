// A folder of real files for a fuzz target that needs a directory tree (the
// case-blind lookup, display files and their renames): made once per
// process, in memory (/dev/shm) where the system has it so a sync costs
// nothing, and removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace talovex {

class FuzzFolder {
 public:
  FuzzFolder() {
    std::error_code ignored;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "talovex-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::filesystem::path(name); }

  // Writes a whole file, making its folders; aborts on failure.
  void Write(const std::filesystem::path& file, std::string_view bytes) const {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) std::abort();
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) std::abort();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace talovex
