#include "os/files.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
//
#include <aclapi.h>
#include <sddl.h>

#include <climits>
#include <memory>
#include <vector>

#include "os/win32/handles.hpp"
#include "os/win32/system_error.hpp"

namespace talovex::os {
namespace {

using win32::ErrnoOf;
using win32::FailWithLastError;
using win32::HandleOf;
using win32::Utf8Of;

// Every open of ours shares reading, writing and deleting, so a BBS, a
// sysop's editor or our own rename is never refused because we look.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle closed when it goes.
struct CloseHandleOf {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, CloseHandleOf>;

// Opens what is at `path`, a folder too (backup semantics), for `access`;
// with kNotFollowed a link is opened itself. Null with errno set.
Handle OpenPath(const std::filesystem::path& path, DWORD access, Links links) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == Links::kNotFollowed) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  const HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return nullptr;
  }
  return Handle(handle);
}

// A descriptor for the handle, in binary mode: the C runtime's text mode
// would turn CR LF into LF and stop at a Ctrl-Z.
int DescriptorOf(Handle handle, int mode) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), mode | _O_BINARY);
  if (fd < 0) {
    errno = EMFILE;
    return -1;
  }
  handle.release();
  return fd;
}

// Symbolic links and junctions are the links; other reparse points (a
// cloud placeholder, a deduplicated file) are what they hold.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

FileKind KindOfHandle(HANDLE handle) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR: return FileKind::kCharacterDevice;
    case FILE_TYPE_PIPE: return FileKind::kFifo;
    case FILE_TYPE_DISK: break;
    default: return FileKind::kOther;
  }
  FILE_ATTRIBUTE_TAG_INFO tags{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tags, sizeof tags)) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return FileKind::kOther;
    tags.FileAttributes = info.dwFileAttributes;
  }
  if ((tags.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(tags.ReparseTag)) return FileKind::kLink;
  return (tags.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder : FileKind::kRegular;
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  const FileKind kind = KindOfHandle(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) {
    // A device or a pipe has no file number: the handle itself tells it apart.
    if (kind == FileKind::kOther || kind == FileKind::kRegular || kind == FileKind::kFolder) {
      FailWithLastError();
      return std::nullopt;
    }
    return FileIdentity{.kind = kind, .device = 0, .node = reinterpret_cast<std::uintptr_t>(handle)};
  }
  return FileIdentity{.kind = kind,
                      .device = info.dwVolumeSerialNumber,
                      .node = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<std::uint64_t> SizeOfHandle(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle, &size)) {
    FailWithLastError();
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

// The C runtime reads and writes an int's worth at a time.
unsigned int Clamped(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size); }

// The user the process runs as: its SID, in a buffer the token gave.
std::vector<unsigned char> ProcessUser() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const Handle held(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  return buffer;
}

PSID SidIn(std::vector<unsigned char>& token_user) {
  return token_user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid;
}

// A user's number on Windows: the relative id, the last part of its SID
// (1001 for the machine's second account, 544 for the Administrators).
unsigned long RelativeIdOf(PSID sid) {
  const UCHAR parts = *::GetSidSubAuthorityCount(sid);
  return parts == 0 ? 0 : *::GetSidSubAuthority(sid, parts - 1);
}

std::optional<std::string> AccountNameOf(PSID sid) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD name_size = sizeof name / sizeof name[0];
  DWORD domain_size = sizeof domain / sizeof domain[0];
  SID_NAME_USE use;
  if (!::LookupAccountSidW(nullptr, sid, name, &name_size, domain, &domain_size, &use)) return std::nullopt;
  return Utf8Of(name);
}

// The owner of what `handle` is, in a security descriptor freed when it goes.
struct FreeLocal {
  void operator()(void* memory) const noexcept { ::LocalFree(memory); }
};
using Descriptor = std::unique_ptr<void, FreeLocal>;
PSID OwnerOfHandle(HANDLE handle, Descriptor& holder) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return nullptr;
  holder.reset(descriptor);
  return owner;
}

// The owners Windows itself works as: a link of theirs is the system's.
bool IsSystemOwner(PSID sid) {
  return ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinLocalSystemSid);
}

// How often a waiting run tries the lock again.
constexpr DWORD kRetryMilliseconds = 50;

}  // namespace

FileKind KindOf(const std::filesystem::path& path, Links links) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A plain file or folder is told by its attributes alone; a link, or a
  // device name (NUL, COM1), is opened to be looked at.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder : FileKind::kRegular;
  const Handle handle = OpenPath(path, FILE_READ_ATTRIBUTES, links);
  if (!handle) return FileKind::kNone;
  return KindOfHandle(handle.get());
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  const Handle handle = OpenPath(path, FILE_READ_ATTRIBUTES, Links::kNotFollowed);
  if (!handle) return std::nullopt;
  return IdentityOfHandle(handle.get());
}

std::optional<FileIdentity> IdentityOfOpen(int file) {
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return std::nullopt;
  }
  return IdentityOfHandle(handle);
}

std::optional<std::uint64_t> SizeOf(const std::filesystem::path& path) {
  const Handle handle = OpenPath(path, FILE_READ_ATTRIBUTES, Links::kFollowed);
  if (!handle) return std::nullopt;
  return SizeOfHandle(handle.get());
}

int OpenRegularFileToRead(const std::filesystem::path& path, std::uint64_t largest) {
  // A named pipe with no server, or a busy one, fails at once: the open
  // never waits. Windows has no controlling terminal to take.
  Handle handle = OpenPath(path, GENERIC_READ, Links::kFollowed);
  if (!handle) return -1;
  const FileKind kind = KindOfHandle(handle.get());
  if (kind == FileKind::kFolder) {
    errno = EISDIR;
    return -1;
  }
  if (kind != FileKind::kRegular) {
    errno = kNotRegularFile;
    return -1;
  }
  const std::optional<std::uint64_t> size = SizeOfHandle(handle.get());
  if (!size) return -1;
  if (*size > largest) {
    errno = kTooLarge;
    return -1;
  }
  return DescriptorOf(std::move(handle), _O_RDONLY);
}

std::optional<std::uint64_t> SizeOfOpen(int file) {
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return std::nullopt;
  }
  return SizeOfHandle(handle);
}

std::ptrdiff_t ReadSome(int file, void* bytes, std::size_t size) { return ::_read(file, bytes, Clamped(size)); }

std::ptrdiff_t ReadAt(int file, void* bytes, std::size_t size, std::uint64_t offset) {
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    errno = ESPIPE;
    return -1;
  }
  // A read at an offset moves a synchronous handle's position too: it is
  // put back, as pread leaves it.
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    FailWithLastError();
    return -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const bool done = ::ReadFile(handle, bytes, Clamped(size), &read, &at) != 0;
  const DWORD error = ::GetLastError();
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  if (done) return static_cast<std::ptrdiff_t>(read);
  if (error == ERROR_HANDLE_EOF) return 0;
  errno = ErrnoOf(error);
  return -1;
}

bool Rewind(int file) { return ::_lseeki64(file, 0, SEEK_SET) >= 0; }

bool SyncFileData(int file) {
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  // A console or a pipe has nothing on a disk.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return true;
  if (::FlushFileBuffers(handle)) return true;
  // A file system that cannot flush has nothing to flush.
  if (::GetLastError() == ERROR_INVALID_FUNCTION) return true;
  return FailWithLastError();
}

// Windows has no sync of a folder: the rename into it is written through
// (MOVEFILE_WRITE_THROUGH), which is on the disk when the rename returns.
int SyncFolder(const std::filesystem::path&) { return 0; }

std::string NameAsStored(const std::filesystem::path& path) {
  // The folder's own entry, found among its names: a look-up of the name
  // itself may give it back as it was asked for.
  const std::wstring given = path.filename().native();
  std::string stored = path.filename().string();
  if (given.empty()) return stored;
  const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(L".") : path.parent_path();
  const std::filesystem::path pattern = folder / L"*";
  WIN32_FIND_DATAW entry;
  const HANDLE listing =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return stored;
  do {
    if (::CompareStringOrdinal(entry.cFileName, -1, given.c_str(), -1, TRUE) == CSTR_EQUAL) {
      stored = Utf8Of(entry.cFileName);
      break;
    }
  } while (::FindNextFileW(listing, &entry));
  ::FindClose(listing);
  return stored;
}

std::filesystem::path DriveRoot(char letter) { return std::wstring{static_cast<wchar_t>(letter), L':', L'\\'}; }

bool RemoveFile(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailWithLastError();
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (folder && !link) {
    errno = EISDIR;
    return false;
  }
  // A link to a folder is removed as a folder is, the folder it leads to
  // left alone.
  if (folder) return ::RemoveDirectoryW(path.c_str()) != 0 || FailWithLastError();
  if (::DeleteFileW(path.c_str())) return true;
  // Windows refuses to remove a read-only file, which unlink removes.
  if (::GetLastError() != ERROR_ACCESS_DENIED || (attributes & FILE_ATTRIBUTE_READONLY) == 0)
    return FailWithLastError();
  ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (::DeleteFileW(path.c_str())) return true;
  const DWORD error = ::GetLastError();
  ::SetFileAttributesW(path.c_str(), attributes);
  errno = ErrnoOf(error);
  return false;
}

bool ForEachName(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& each) {
  const std::filesystem::path pattern = (folder.empty() ? std::filesystem::path(L".") : folder) / L"*";
  WIN32_FIND_DATAW entry;
  const HANDLE listing =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) {
    // An empty drive's root lists nothing, not even "." and "..".
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    return FailWithLastError();
  }
  do {
    if (!each(Utf8Of(entry.cFileName))) break;
  } while (::FindNextFileW(listing, &entry));
  ::FindClose(listing);
  return true;
}

bool MayWriteInto(const std::filesystem::path& folder) {
  // Opening the folder to add a file to it is the access check Windows makes
  // for a create there, against the folder's access list and the volume.
  const Handle handle = OpenPath(folder, FILE_ADD_FILE, Links::kFollowed);
  return handle != nullptr;
}

std::optional<WriteRefusal> FolderRefusesWrites(const std::filesystem::path& folder) {
  const Handle handle = OpenPath(folder, READ_CONTROL, Links::kFollowed);
  if (!handle || KindOfHandle(handle.get()) != FileKind::kFolder) return std::nullopt;
  if (MayWriteInto(folder) || errno != EACCES) return std::nullopt;
  std::vector<unsigned char> token_user = ProcessUser();
  const PSID user = SidIn(token_user);
  if (user == nullptr) return std::nullopt;
  WriteRefusal refusal;
  refusal.user_id = RelativeIdOf(user);
  refusal.user = AccountNameOf(user).value_or(std::to_string(refusal.user_id));
  Descriptor holder;
  if (const PSID owner = OwnerOfHandle(handle.get(), holder))
    refusal.owner = AccountNameOf(owner).value_or(std::to_string(RelativeIdOf(owner)));
  else
    refusal.owner = "its owner";
  return refusal;
}

unsigned long EffectiveUserId() {
  std::vector<unsigned char> token_user = ProcessUser();
  const PSID user = SidIn(token_user);
  return user == nullptr ? 0 : RelativeIdOf(user);
}

std::optional<std::string> UserNameOf(unsigned long user_id) {
  // A relative id is looked for among the accounts of the process's own
  // machine or domain, then the built-in groups (Administrators), then the
  // system's own accounts (SYSTEM).
  std::vector<unsigned char> token_user = ProcessUser();
  if (const PSID user = SidIn(token_user); user != nullptr && *::GetSidSubAuthorityCount(user) > 0) {
    if (RelativeIdOf(user) == user_id) return AccountNameOf(user);
    std::vector<unsigned char> same_domain(::GetLengthSid(user));
    if (::CopySid(static_cast<DWORD>(same_domain.size()), same_domain.data(), user)) {
      const PSID sid = same_domain.data();
      *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1) = static_cast<DWORD>(user_id);
      if (std::optional<std::string> name = AccountNameOf(sid)) return name;
    }
  }
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  if (::AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID, static_cast<DWORD>(user_id), 0, 0, 0, 0,
                                 0, 0, &sid)) {
    std::optional<std::string> name = AccountNameOf(sid);
    ::FreeSid(sid);
    if (name) return name;
  }
  if (::AllocateAndInitializeSid(&nt_authority, 1, static_cast<DWORD>(user_id), 0, 0, 0, 0, 0, 0, 0, &sid)) {
    std::optional<std::string> name = AccountNameOf(sid);
    ::FreeSid(sid);
    if (name) return name;
  }
  return std::nullopt;
}

std::optional<unsigned long> OwnerOf(const std::filesystem::path& path) {
  const Handle handle = OpenPath(path, READ_CONTROL, Links::kFollowed);
  if (!handle) return std::nullopt;
  Descriptor holder;
  const PSID owner = OwnerOfHandle(handle.get(), holder);
  if (owner == nullptr) return std::nullopt;
  return RelativeIdOf(owner);
}

int LockFolder(const std::filesystem::path& folder, std::chrono::milliseconds wait, int& held) {
  // The lock is a named pipe of the folder's own (its volume and file
  // number, so every path to it finds the same one): Windows lets only the
  // first instance of a name be made, the name is the machine's, for every
  // user and session, and it goes with the last handle, when the run closes
  // it or ends. Nothing is added to the folder.
  const Handle handle = OpenPath(folder, FILE_READ_ATTRIBUTES, Links::kFollowed);
  if (!handle) return errno;
  if (KindOfHandle(handle.get()) != FileKind::kFolder) return ENOTDIR;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle.get());
  if (!identity) return errno;
  const std::wstring name = L"\\\\.\\pipe\\talovex-display-lock-" + std::to_wstring(identity->device) + L"-" +
                            std::to_wstring(identity->node);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                           PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      held = DescriptorOf(Handle(pipe), _O_RDONLY);
      return held < 0 ? errno : 0;
    }
    const DWORD error = ::GetLastError();
    // The name is there: another run holds it.
    const bool taken = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY;
    if (!taken) return ErrnoOf(error);
    if (std::chrono::steady_clock::now() >= deadline) return kLockHeldElsewhere;
    ::Sleep(kRetryMilliseconds);
  }
}

std::ptrdiff_t WriteSome(int file, const void* bytes, std::size_t size) {
  const int written = ::_write(file, bytes, Clamped(size));
  // The C runtime calls a write into a pipe whose reader is gone EINVAL; it
  // is the closed pipe POSIX calls EPIPE, and the run names it as Linux does.
  // Windows says ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED.
  if (written == -1) {
    const unsigned long error = _doserrno;
    if (error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_BROKEN_PIPE) errno = EPIPE;
  }
  return written;
}

bool Close(int file) { return ::_close(file) == 0; }

int OpenToWriteInto(const std::filesystem::path& path) {
  Handle handle = OpenPath(path, GENERIC_WRITE, Links::kFollowed);
  if (!handle) return -1;
  return DescriptorOf(std::move(handle), _O_WRONLY);
}

// A file's permissions on Windows are its access list, which a new file
// takes from its folder as the old one did: the replacement is made in the
// old one's folder and so inherits what it inherited. What is left to give
// is nothing that a rename could refuse (a read-only attribute would make
// the next run's replace fail), so nothing is given.
bool TakeModeAndOwner(int, const std::filesystem::path&) { return true; }

bool LinkMayBeFollowed(const std::filesystem::path& link) {
  const Handle handle = OpenPath(link, READ_CONTROL | FILE_READ_ATTRIBUTES, Links::kNotFollowed);
  if (!handle || KindOfHandle(handle.get()) != FileKind::kLink) return true;
  // Windows has no folder shared as /tmp is, with a sticky bit: a link is
  // trusted when it is the user's own, the folder's owner's, or the
  // system's (a symbolic link takes an administrator to make).
  Descriptor link_holder;
  const PSID owner = OwnerOfHandle(handle.get(), link_holder);
  if (owner == nullptr || IsSystemOwner(owner)) return true;
  std::vector<unsigned char> token_user = ProcessUser();
  if (const PSID user = SidIn(token_user); user != nullptr && ::EqualSid(owner, user)) return true;
  const std::filesystem::path parent = link.parent_path().empty() ? std::filesystem::path(L".") : link.parent_path();
  const Handle folder = OpenPath(parent, READ_CONTROL, Links::kFollowed);
  if (!folder) return true;
  Descriptor folder_holder;
  const PSID folder_owner = OwnerOfHandle(folder.get(), folder_holder);
  return folder_owner == nullptr || ::EqualSid(owner, folder_owner);
}

}  // namespace talovex::os
