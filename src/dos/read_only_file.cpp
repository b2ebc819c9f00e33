#include "dos/read_only_file.hpp"

#include <cstring>
#include <optional>
#include <string>

namespace talovex {
namespace {

const char* KindOfFile(os::FileKind kind) {
  switch (kind) {
    case os::FileKind::kFifo: return "a FIFO";
    case os::FileKind::kCharacterDevice: return "a character device";
    case os::FileKind::kBlockDevice: return "a block device";
    case os::FileKind::kSocket: return "a socket";
    default: return nullptr;
  }
}

}  // namespace

int OpenReadOnly(const std::filesystem::path& path, std::uint64_t largest) {
  return os::OpenRegularFileToRead(path, largest);
}

namespace {

// The size of a file refused as larger than `largest`; nothing where the
// refusal was the system's own (an open that failed with EFBIG).
std::optional<std::uint64_t> SizeBeyond(const std::filesystem::path& path, std::uint64_t largest) {
  const std::optional<std::uint64_t> size = os::SizeOf(path);
  if (!size || *size <= largest) return std::nullopt;
  return size;
}

std::string NotRegularDetail(const std::filesystem::path& path) {
  if (const char* kind = KindOfFile(os::KindOf(path, os::Links::kFollowed)))
    return std::string(kind) + ", not a regular file";
  return std::strerror(kNotRegularFile);
}

}  // namespace

std::string OpenFailure(const std::filesystem::path& path, int error) {
  if (error == kNotRegularFile) return NotRegularDetail(path);
  if (error == kTooLarge) {
    if (const std::optional<std::uint64_t> size = SizeBeyond(path, kSettingsFileLimit)) return TooLargeDetail(*size);
  }
  return std::strerror(error);
}

std::string OpenFailure(const std::filesystem::path& path, int error, std::uint64_t largest) {
  if (error == kNotRegularFile) return NotRegularDetail(path);
  if (error == kTooLarge) {
    if (const std::optional<std::uint64_t> size = SizeBeyond(path, largest)) return TooLargeDetail(*size, largest);
  }
  return std::strerror(error);
}

std::string MendForRefused(int error) {
  return error == kTooLarge ? "the file is damaged: put a good copy in its place" : "put a regular file in its place";
}

std::string TooLargeDetail(std::uint64_t size, std::uint64_t largest) {
  const bool mebibytes = largest % (std::uint64_t{1} << 20) == 0;
  return "the file is too large (" + std::to_string(size) + " bytes; it is read up to " +
         std::to_string(mebibytes ? largest >> 20 : largest >> 10) + (mebibytes ? " MiB)" : " KiB)");
}

std::string TooLargeDetail(std::uint64_t size) {
  return "the file is too large (" + std::to_string(size) + " bytes; a text file is read up to " +
         std::to_string(kTextFileLimit >> 20) + " MiB, a record file up to " + std::to_string(kRecordLimit) +
         " records)";
}

}  // namespace talovex
