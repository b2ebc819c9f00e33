#include "dos/dos_text.hpp"

#include <cerrno>

#include "base/stop.hpp"
#include "dos/read_only_file.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

constexpr int kCtrlZ = 0x1A;
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

bool DosTextFile::Open(const std::filesystem::path& path) {
  Close();
  const int fd = OpenReadOnly(path, kTextFileLimit);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = path;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  pos_ = len_ = 0;
  read_ = 0;
  eof_ = false;
  return true;
}

void DosTextFile::OpenOrStop(const std::filesystem::path& path) {
  if (Open(path)) return;
  const int error = errno;
  IoErrorStop("open", path.string(), error, OpenFailure(path, error));
}

void DosTextFile::Close() {
  if (fd_ >= 0) os::Close(fd_);
  fd_ = -1;
}

void DosTextFile::Rewind() {
  if (fd_ < 0 || !os::Rewind(fd_)) IoErrorStop("rewind", path_.string(), fd_ < 0 ? EBADF : errno);
  pos_ = len_ = 0;
  read_ = 0;
  eof_ = false;
}

bool DosTextFile::Fill() {
  if (eof_ || fd_ < 0) return false;
  std::ptrdiff_t n;
  do {
    n = os::ReadSome(fd_, buffer_.get(), kBufferSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) IoErrorStop("read", path_.string(), errno);
  // A file that grows while it is read (or tells no size) meets the bound
  // of the open here.
  read_ += static_cast<std::uint64_t>(n);
  if (read_ > kTextFileLimit) IoErrorStop("read", path_.string(), kTooLarge, TooLargeDetail(read_));
  pos_ = 0;
  len_ = static_cast<std::size_t>(n);
  if (n == 0) eof_ = true;
  return n > 0;
}

int DosTextFile::Peek() {
  if (pos_ == len_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool DosTextFile::AtEnd() {
  const int next = Peek();
  return next < 0 || next == kCtrlZ;
}

std::string DosTextFile::ReadLine(std::size_t limit, std::size_t* length) {
  std::string line;
  std::size_t whole = 0;
  for (;;) {
    const Piece piece = ReadPiece();
    if (line.size() < limit) line.append(piece.bytes.substr(0, limit - line.size()));
    whole += piece.bytes.size();
    if (piece.end == PieceEnd::kNone) continue;
    if (length != nullptr) *length = whole;
    return line;
  }
}

std::string_view DosTextFile::ReadShown() {
  // The line ends between the pieces are what is left out.
  for (;;) {
    const Piece piece = ReadPiece();
    if (!piece.bytes.empty()) return piece.bytes;
    if (piece.end == PieceEnd::kEnd) return {};
  }
}

DosTextFile::Piece DosTextFile::ReadPiece() {
  if (pos_ == len_ && !Fill()) return {{}, PieceEnd::kEnd};
  // Scan the buffered bytes for the line's end in one go.
  std::size_t end = pos_;
  while (end < len_ && buffer_[end] != '\r' && buffer_[end] != kCtrlZ) ++end;
  const std::string_view bytes(buffer_.get() + pos_, end - pos_);
  // A CR in the buffer's last byte is left for the next piece: the LF that
  // may belong to it is not read yet, and reading it would overwrite these
  // bytes.
  if (end == len_ || (end + 1 == len_ && !bytes.empty() && buffer_[end] == '\r')) {
    pos_ = end;
    return {bytes, PieceEnd::kNone};
  }
  pos_ = end;
  if (buffer_[end] == kCtrlZ) return {bytes, PieceEnd::kEnd};  // the Ctrl-Z stays: the file ends there
  ++pos_;                                                      // the CR
  if (Peek() != '\n') return {bytes, PieceEnd::kCr};
  ++pos_;
  return {bytes, PieceEnd::kCrLf};
}

}  // namespace talovex
