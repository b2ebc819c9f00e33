// A file of fixed-size records, opened read-only: the BBS's data files are
// never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace talovex {

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // false when the file cannot be opened (errno tells why), also when it
  // holds more than kRecordLimit records (kTooLarge).
  bool Open(const std::filesystem::path& path, std::size_t record_size);
  bool AtEnd();
  // Reads the next record. A short last piece (the file's length is not a
  // whole number of records) is the I/O error stop, saying the file is
  // truncated; so is any other failed read.
  void Read(std::span<std::uint8_t> record);
  // Back to the first record; a failure is the I/O error stop.
  void Rewind();
  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

 private:
  // Reads more behind what is left of the buffer; false at the end of the file.
  bool Fill();
  int fd_ = -1;
  std::size_t record_size_ = 0;
  std::filesystem::path path_;
  // Records are read ahead in large pieces.
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::uint64_t read_ = 0;  // bytes read since the open
  bool eof_ = false;
};

}  // namespace talovex
