// Reading a text file the way DOS programs read them: a line ends at CR (an
// LF right after the CR belongs to it; a lone LF is an ordinary character),
// Ctrl-Z ends the file, a line keeps at most 255 characters and the rest of a
// longer line is skipped, and reading past the end gives empty lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "emu/dos_chars.hpp"

namespace talovex {

class DosTextFile {
 public:
  static constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

  DosTextFile() = default;
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;
  ~DosTextFile() { Close(); }

  // Opens read-only; false when the file cannot be opened (errno tells why),
  // also when it is larger than kTextFileLimit (kTooLarge).
  bool Open(const std::filesystem::path& path);
  // Opens, or ends the program through the I/O error stop.
  void OpenOrStop(const std::filesystem::path& path);
  // Back to the first byte; a failure is the I/O error stop.
  void Rewind();
  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  // At the end of the file or at a Ctrl-Z.
  bool AtEnd();
  // The next line without its line end, cut to `limit` characters; `length`,
  // when given, receives the whole line's length.
  std::string ReadLine(std::size_t limit = kLineLimit, std::size_t* length = nullptr);

  // What ends a piece of a line.
  enum class PieceEnd : std::uint8_t {
    kNone,  // the line goes on in the next piece
    kCr,    // a CR alone
    kCrLf,  // a CR and the LF after it
    kEnd,   // the end of the file or a Ctrl-Z (which stays)
  };
  struct Piece {
    std::string_view bytes;  // in the reader's buffer: valid until the next read
    PieceEnd end;
  };
  // The next bytes of the current line as far as they are buffered, and its
  // line end when it follows them: a line of any length is read in pieces of
  // at most the buffer's size.
  Piece ReadPiece();

  // The next piece of the text as it is shown: the lines whole and run
  // together without their line ends, up to the end or a Ctrl-Z, in pieces
  // of at most a buffer's worth however long a line is; empty at the end.
  // The piece stays valid until the file is read again.
  std::string_view ReadShown();

 private:
  // Next byte without taking it; -1 at the end of the file.
  int Peek();
  bool Fill();

  int fd_ = -1;
  std::filesystem::path path_;
  // Allocated at the first open and not cleared: a template is read anew
  // for every page, and only the bytes read are ever looked at.
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::uint64_t read_ = 0;  // bytes read since the open or the rewind
  bool eof_ = false;
};

}  // namespace talovex
