// A file written under a hidden temporary name beside the file it is to
// replace, and renamed over it only once whole: nobody ever sees a part of it
// under the real name. From its creation to its rename or removal it is in
// the exit guard's registry, so a signal that ends the process removes it, and
// no signal can come between creating it and registering it.
//
//   TemporaryFile file;
//   file.Create("/srv/bbs/DISPLAY/MAIN10.ANS");  // .MAIN10.ANS.xxxxxx beside it
//   WriteAllOrStop(file.fd(), ...);
//   file.Commit();                                // or Discard(), or let it go
//
// Every failure is the I/O error stop naming the final file. Several may be
// pending at once, from several threads (exit_guard::kMaxPendingFiles).
#pragma once

#include <filesystem>
#include <string_view>

namespace talovex {

// The final name a temporary file's name was made for (".MAIN10.ANS.x1Y2z3"
// is MAIN10.ANS's, or its start where the final name was too long to lend
// all of it); empty for any other name.
std::string_view FinalNameOfTemporary(std::string_view name);

class TemporaryFile {
 public:
  // The longest name a directory takes. The temporary name adds a dot and a
  // dot with six letters to the final name; a name that leaves no room for
  // them lends the temporary file only its start.
  static constexpr std::size_t kLongestName = 255;

  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { Discard(); }  // a file never committed is removed

  // Creates the temporary file for `final_path` (mode 0644 less the umask).
  // A final name too long for the directory, or one that is a directory, is
  // refused now rather than by the rename once all is written.
  void Create(const std::filesystem::path& final_path);
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return temp_; }
  const std::filesystem::path& final_path() const { return final_; }

  // Puts the file in place of the final one: the mode and owner of a regular
  // file replaced there are kept (the owner where the system allows), but
  // never its setuid, setgid and sticky bits; a symbolic link or nothing
  // there gives the new file its own mode, and the link's target is left
  // alone. Then the descriptor is closed and the file renamed. A final file
  // another process holds open past the exit guard's wait is the I/O error
  // stop, its line saying so, the old file left as it was.
  void Commit();
  // The same, but a final file that another process holds open past the
  // exit guard's wait (a BBS showing it to a caller, on Windows) is no stop:
  // it stays as it was, this file is removed, and the answer is false.
  [[nodiscard]] bool CommitUnlessHeldOpen();
  // Closes and removes the file, if there is one.
  void Discard() noexcept;

 private:
  void TakeOverModeAndOwner();

  std::filesystem::path final_;
  std::filesystem::path temp_;
  int slot_ = -1;
  int fd_ = -1;
};

}  // namespace talovex
