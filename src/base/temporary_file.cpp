#include "base/temporary_file.hpp"

#include <cerrno>
#include <string>

#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "os/exit_guard.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

// What the temporary name adds to the final one: a leading dot, and a dot
// before the six random letters.
constexpr std::size_t kTemporaryAddition = 8;

// A leading dot and a random ending: no display file is ever named so, and a
// directory listing of display files passes it by.
// Made as a string: a std::filesystem::path whose replace_filename meets an
// allocation that fails is left broken (libstdc++ 12), and freeing it then
// crashes where the out-of-memory stop was to come.
// Native, so a Windows name keeps every letter it has.
std::filesystem::path::string_type TemporaryPrefix(const std::filesystem::path& final_path) {
  const std::filesystem::path::string_type& whole = final_path.native();
  const std::filesystem::path::value_type separators[] = {'/', std::filesystem::path::preferred_separator, '\0'};
  const std::size_t name_at = whole.find_last_of(separators) + 1;  // 0 for a name without a folder
  std::filesystem::path::string_type prefix = whole.substr(0, name_at);
  prefix.push_back('.');
  prefix.append(whole, name_at, TemporaryFile::kLongestName - kTemporaryAddition);
  prefix.push_back('.');
  return prefix;
}

bool IsLetterOrDigit(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

}  // namespace

std::string_view FinalNameOfTemporary(std::string_view name) {
  constexpr std::size_t kLetters = kTemporaryAddition - 2;
  if (name.size() <= kTemporaryAddition || name.front() != '.' || name[name.size() - kLetters - 1] != '.') return {};
  for (const char ch : name.substr(name.size() - kLetters))
    if (!IsLetterOrDigit(ch)) return {};
  return name.substr(1, name.size() - kTemporaryAddition);
}

void TemporaryFile::Create(const std::filesystem::path& final_path) {
  Discard();
  final_ = final_path;
  if (final_.filename().native().size() > kLongestName) IoErrorStop("create", ShownPath(final_), ENAMETOOLONG);
  // Only a directory itself is refused: a link there is replaced, whatever it
  // points to.
  if (os::KindOf(final_, os::Links::kNotFollowed) == os::FileKind::kFolder)
    IoErrorStop("create", ShownPath(final_), EISDIR);
  exit_guard::PathChar path[exit_guard::kMaxPendingPath];
  const exit_guard::PendingFile file = exit_guard::CreatePendingFile(TemporaryPrefix(final_).c_str(), path);
  if (file.fd < 0) IoErrorStop("create", ShownPath(final_), errno);
  slot_ = file.slot;
  fd_ = file.fd;
  temp_ = path;
}

void TemporaryFile::Commit() {
  if (!CommitUnlessHeldOpen())
    IoErrorStop("replace", ShownPath(final_), exit_guard::kTargetHeldOpen,
                "another program holds it open; the old file stays as it was: close it there and write it again");
}

bool TemporaryFile::CommitUnlessHeldOpen() {
  if (fd_ < 0) IoErrorStop("write", ShownPath(final_), EBADF);
  TakeOverModeAndOwner();
  const int fd = fd_;
  fd_ = -1;
  if (!os::Close(fd)) IoErrorStop("write", ShownPath(final_), errno);
  if (!exit_guard::RenamePendingFile(slot_, final_.c_str())) {
    const int error = errno;
    if (error != exit_guard::kTargetHeldOpen) IoErrorStop("replace", ShownPath(final_), error);
    Discard();
    return false;
  }
  slot_ = -1;
  temp_.clear();
  return true;
}

void TemporaryFile::Discard() noexcept {
  if (fd_ >= 0) os::Close(fd_);
  fd_ = -1;
  exit_guard::RemovePendingFile(slot_);
  slot_ = -1;
  temp_.clear();
}

void TemporaryFile::TakeOverModeAndOwner() {
  // A display file is never a program: setuid, setgid and sticky bits stay
  // behind with the old file.
  if (!os::TakeModeAndOwner(fd_, final_)) IoErrorStop("write", ShownPath(final_), errno);
}

}  // namespace talovex
