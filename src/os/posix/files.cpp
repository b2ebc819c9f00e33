#include "os/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>

#include "os/interrupted.hpp"

namespace talovex::os {
namespace {

int Refuse(int fd, int error) {
  ::close(fd);
  errno = error;
  return -1;
}

// A file system that cannot sync (EINVAL) has nothing more to flush.
bool Synced(int result) { return result == 0 || errno == EINVAL; }

// A user by name where the system knows one, else by number.
std::string UserName(uid_t uid) {
  if (const struct passwd* user = ::getpwuid(uid); user != nullptr && user->pw_name != nullptr) return user->pw_name;
  return std::to_string(uid);
}

// How often a waiting run tries the lock again.
constexpr long kRetryNanoseconds = 50'000'000;

FileKind KindFrom(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

}  // namespace

FileKind KindOf(const std::filesystem::path& path, Links links) {
  struct stat facts;
  const int result = links == Links::kFollowed ? ::stat(path.c_str(), &facts) : ::lstat(path.c_str(), &facts);
  if (result != 0) return FileKind::kNone;
  return KindFrom(facts.st_mode);
}

namespace {

FileIdentity IdentityFrom(const struct stat& facts) {
  return {.kind = KindFrom(facts.st_mode), .device = facts.st_dev, .node = facts.st_ino};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat facts;
  if (::lstat(path.c_str(), &facts) != 0) return std::nullopt;
  return IdentityFrom(facts);
}

std::optional<FileIdentity> IdentityOfOpen(int file) {
  struct stat facts;
  if (::fstat(file, &facts) != 0) return std::nullopt;
  return IdentityFrom(facts);
}

std::optional<std::uint64_t> SizeOf(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

int OpenRegularFileToRead(const std::filesystem::path& path, std::uint64_t largest) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer; O_NOCTTY keeps a
  // terminal named here from becoming the program's own.
  const int fd =
      RetryInterrupted([&path] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0) return Refuse(fd, errno);
  if (S_ISDIR(info.st_mode)) return Refuse(fd, EISDIR);
  if (!S_ISREG(info.st_mode)) return Refuse(fd, kNotRegularFile);
  if (static_cast<std::uint64_t>(info.st_size) > largest) return Refuse(fd, kTooLarge);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(fd, errno);
  return fd;
}

std::optional<std::uint64_t> SizeOfOpen(int file) {
  struct stat info;
  if (::fstat(file, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::ptrdiff_t ReadSome(int file, void* bytes, std::size_t size) { return ::read(file, bytes, size); }

std::ptrdiff_t ReadAt(int file, void* bytes, std::size_t size, std::uint64_t offset) {
  return ::pread(file, bytes, size, static_cast<off_t>(offset));
}

bool Rewind(int file) { return ::lseek(file, 0, SEEK_SET) >= 0; }

bool SyncFileData(int file) {
  return Synced(RetryInterrupted([file] { return ::fdatasync(file); }));
}

int SyncFolder(const std::filesystem::path& folder) {
  const int fd = RetryInterrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  const bool synced = Synced(RetryInterrupted([fd] { return ::fsync(fd); }));
  const int error = synced ? 0 : errno;
  ::close(fd);
  return error;
}

std::string NameAsStored(const std::filesystem::path& path) { return path.filename().string(); }

std::filesystem::path DriveRoot(char) { return "/"; }

bool RemoveFile(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

bool ForEachName(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& each) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    if (!each(entry->d_name)) break;
  }
  ::closedir(dir);
  return true;
}

std::optional<WriteRefusal> FolderRefusesWrites(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 || errno != EACCES) return std::nullopt;
  const uid_t uid = ::geteuid();
  WriteRefusal refusal;
  refusal.user = UserName(uid);
  refusal.user_id = uid;
  refusal.owner = UserName(info.st_uid);
  return refusal;
}

bool MayWriteInto(const std::filesystem::path& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

unsigned long EffectiveUserId() { return ::geteuid(); }

std::optional<std::string> UserNameOf(unsigned long user_id) {
  std::array<char, 4096> buffer;
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(static_cast<uid_t>(user_id), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string(found->pw_name);
  return std::nullopt;
}

std::optional<unsigned long> OwnerOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_uid;
}

int LockFolder(const std::filesystem::path& folder, std::chrono::milliseconds wait, int& held) {
  const int fd =
      RetryInterrupted([&folder] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return errno;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (RetryInterrupted([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) break;
    const int error = errno;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return error;
    }
    const timespec step{0, kRetryNanoseconds};
    ::nanosleep(&step, nullptr);
  }
  held = fd;
  return 0;
}

std::ptrdiff_t WriteSome(int file, const void* bytes, std::size_t size) { return ::write(file, bytes, size); }

bool Close(int file) { return ::close(file) == 0; }

int OpenToWriteInto(const std::filesystem::path& path) { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }

bool TakeModeAndOwner(int file, const std::filesystem::path& old) {
  // The name itself, not what a link there points to: a link is replaced by
  // the new file, and its target's mode and owner are none of its business.
  struct stat facts;
  if (::lstat(old.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return true;
  // Kept where the system allows it (as root, or for one's own group), so the
  // BBS still reads a file that the sysop's run replaced.
  [[maybe_unused]] const int kept = ::fchown(file, facts.st_uid, facts.st_gid);
  return ::fchmod(file, facts.st_mode & 0777) == 0;
}

bool LinkMayBeFollowed(const std::filesystem::path& link) {
  struct stat own;
  if (::lstat(link.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return true;
  const std::filesystem::path parent = link.parent_path().empty() ? "." : link.parent_path();
  struct stat folder;
  if (::stat(parent.c_str(), &folder) != 0) return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || own.st_uid == ::geteuid() || own.st_uid == folder.st_uid;
}

}  // namespace talovex::os
