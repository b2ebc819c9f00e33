#include "base/output_files.hpp"

#include <cerrno>
#include <system_error>

#include "base/foreign_links.hpp"
#include "base/shown_path.hpp"
#include "base/stop.hpp"
#include "base/temporary_file.hpp"
#include "os/exit_guard.hpp"
#include "os/files.hpp"

namespace talovex {
namespace {

// As the kernel counts links in a path.
constexpr int kMostLinks = 40;

// The I/O error stop naming the output at the first link on its way that
// may not be followed.
void RefuseForeignLinks(const std::filesystem::path& path) {
  if (ForeignLinkOn(path).empty()) return;
  IoErrorStop("write", ShownPath(path), EACCES,
              "its path holds " + std::string(kForeignLinkWords) +
                  ": it is not followed (as the kernel's fs.protected_symlinks refuses it); remove the link or write "
                  "somewhere else");
}

// What a symbolic link, and the links it leads to, finally name.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  RefuseForeignLinks(path);
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Open(const std::filesystem::path& path) {
  Discard();
  path_ = path;
  final_ = FollowLinks(path);
  const os::FileKind existing = os::KindOf(final_, os::Links::kFollowed);
  if (existing == os::FileKind::kFolder) IoErrorStop("create", ShownPath(path_), EISDIR);
  if (existing != os::FileKind::kNone && existing != os::FileKind::kRegular) {
    // A FIFO's reader, a terminal, a device: written into, never replaced.
    fd_ = os::OpenToWriteInto(final_);
    if (fd_ < 0) IoErrorStop("open", ShownPath(path_), errno);
    writer_.Start(fd_, ShownPath(path_));
    return;
  }
  // The old file's permissions stay (never its set-id bits); a new one gets
  // 0644 less the umask.
  temp_.Create(final_);
  fd_ = temp_.fd();
  writer_.Start(fd_, ShownPath(path_));
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) IoErrorStop("write", ShownPath(path_), EBADF);
  writer_.Write(bytes);
}

void OutputFile::Commit() {
  if (fd_ < 0) IoErrorStop("write", ShownPath(path_), EBADF);
  writer_.Flush();
  const int fd = fd_;
  fd_ = -1;
  // The temporary file closes itself as it goes in place.
  if (temp_.is_open()) {
    temp_.Commit();
    return;
  }
  if (!os::Close(fd)) IoErrorStop("write", ShownPath(path_), errno);
}

void OutputFile::Discard() noexcept {
  if (fd_ >= 0 && !temp_.is_open()) os::Close(fd_);
  fd_ = -1;
  temp_.Discard();
  writer_.Clear();
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  OutputFile file;
  file.Open(path);
  file.Write(bytes);
  file.Commit();
}

namespace {

// Each missing folder, from the top down, is made as one change to the exit
// guard's registry: once a handler is ending the process none is made, so
// none comes back inside a scratch folder it removes. A failure is named by
// the directory asked for.
void MakeFolders(const std::filesystem::path& dir, const std::filesystem::path& asked) {
  const os::FileKind existing = os::KindOf(dir, os::Links::kFollowed);
  if (existing != os::FileKind::kNone) {
    if (existing != os::FileKind::kFolder) IoErrorStop("create the directory", ShownPath(asked), ENOTDIR);
    return;
  }
  if (errno != ENOENT) IoErrorStop("create the directory", ShownPath(asked), errno);
  if (dir.has_parent_path()) MakeFolders(dir.parent_path(), asked);
  if (!exit_guard::MakeFolder(dir.c_str()) && errno != EEXIST)
    IoErrorStop("create the directory", ShownPath(asked), errno);
  // A name there already (a link to nowhere, say) must be a folder now.
  if (os::KindOf(dir, os::Links::kFollowed) != os::FileKind::kFolder)
    IoErrorStop("create the directory", ShownPath(asked), ENOTDIR);
}

}  // namespace

void MakeOutputDirectory(const std::filesystem::path& dir) {
  RefuseForeignLinks(dir);
  MakeFolders(dir, dir);
}

}  // namespace talovex
