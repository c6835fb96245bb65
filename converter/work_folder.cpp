/*
 * Keeps one directory open and does its file work relative to that descriptor, so a renamed
 * directory or a changed current directory does not redirect it. Shift-JIS names pass through
 * system_name before a system call, while errors carry the Shift-JIS name with the text of
 * failure_text. Reading reports trouble in its result; the writing methods throw. No method takes
 * the lock by itself: the caller does so before writing, because write_whole uses one fixed
 * temporary name that two converters would share.
 */
#include "converter/work_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/sjis.h"
#include "common/text_file.h"

namespace kalvo {

namespace {

std::string reason(int error) { return failure_text(error); }

using pavu::write_all;

}  // namespace

std::string failure_text(int error) {
  if (error == ENOSPC || error == EDQUOT) return pavu::sjis("ディスクがいっぱいです");
  return std::strerror(error);
}

std::string system_name(std::string_view sjis_name) { return pavu::os_path(sjis_name).string(); }

WorkFolder::WorkFolder(const std::filesystem::path& dir) : path_(dir) {
  // O_CLOEXEC keeps the descriptor out of programs started later, which would otherwise go on
  // holding the lock after this object is gone.
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw pavu::FileError(pavu::utf8_to_sjis(dir.string()), reason(errno));
}

WorkFolder::~WorkFolder() {
  // Closing the descriptor is also what gives up the lock; there is no separate unlock.
  if (fd_ >= 0) ::close(fd_);
}

bool WorkFolder::lock() {
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // A file system without locks cannot keep a second converter out; that is no reason to refuse.
    return errno != EWOULDBLOCK;
  }
  return true;
}

WorkFolder::Kind WorkFolder::kind_of(const std::string& name) const { return kind_of_system_name(system_name(name)); }

WorkFolder::Kind WorkFolder::kind_of_system_name(const std::string& utf8_name) const {
  struct stat status {};
  // Any failure of the look counts as absent, not just a missing name.
  if (::fstatat(fd_, utf8_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return Kind::absent;
  if (S_ISREG(status.st_mode)) return Kind::regular;
  if (S_ISLNK(status.st_mode)) return Kind::link;
  if (S_ISDIR(status.st_mode)) return Kind::folder;
  return Kind::other;
}

WorkFolder::Contents WorkFolder::read_small(const std::string& name, std::uint64_t largest) const {
  Contents contents;
  // O_NONBLOCK lets the open of a FIFO return at once. The kind is then checked on the open
  // descriptor, so the file tested is the file read, even if the name changes hands in between.
  int fd = ::openat(fd_, system_name(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return contents;
    // With O_NOFOLLOW a link as the last part of the name fails with ELOOP, hence not_regular.
    contents.status = errno == ELOOP ? Contents::Status::not_regular : Contents::Status::failed;
    contents.failure = reason(errno);
    return contents;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    contents.status = Contents::Status::failed;
    contents.failure = reason(errno);
  } else if (!S_ISREG(status.st_mode)) {
    contents.status = Contents::Status::not_regular;
  } else if (static_cast<std::uint64_t>(status.st_size) > largest) {
    contents.status = Contents::Status::too_large;
  } else {
    contents.status = Contents::Status::read;
    char block[8192];
    for (;;) {
      ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        contents.status = Contents::Status::failed;
        contents.failure = reason(errno);
        break;
      }
      if (n == 0) break;
      // With largest 10000, a file of 9000 bytes that grows to 20000 passes the size test above;
      // the second block brings the total to 16384 and ends the reading. The bytes gathered stay
      // in the result, so they count only when the status is read.
      contents.bytes.append(block, static_cast<std::size_t>(n));
      // The file grew while it was read: it is no file of this converter's.
      if (contents.bytes.size() > largest) {
        contents.status = Contents::Status::too_large;
        break;
      }
    }
  }
  ::close(fd);
  return contents;
}

void WorkFolder::create_new(const std::string& name, std::string_view text) const {
  const std::string sys = system_name(name);
  int fd = ::openat(fd_, sys.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw pavu::FileError(name, reason(errno));
  if (!write_all(fd, text)) {
    // Kept before the clean-up, since close and unlinkat may overwrite errno. O_EXCL made sure
    // that the file removed is one this call created.
    const int error = errno;
    ::close(fd);
    ::unlinkat(fd_, sys.c_str(), 0);
    throw pavu::FileError(name, reason(error));
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlinkat(fd_, sys.c_str(), 0);
    throw pavu::FileError(name, reason(error));
  }
}

int WorkFolder::open_regular_for_writing(const std::string& name) const {
  int fd = ::openat(fd_, system_name(name).c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw pavu::FileError(name, reason(errno));
  struct stat status {};
  // A FIFO without a reader already fails at the open with ENXIO; one with a reader gets this far
  // and is refused here.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw pavu::FileError(name, pavu::sjis("普通のファイルではありません"));
  }
  return fd;
}

void WorkFolder::append(const std::string& name, std::string_view text) const {
  int fd = open_regular_for_writing(name);
  struct stat status {};
  ::fstat(fd, &status);
  if (::lseek(fd, 0, SEEK_END) < 0 || !write_all(fd, text)) {
    const int error = errno;
    // Cuts off whatever part of the text was written, back to the length taken before the write.
    static_cast<void>(::ftruncate(fd, status.st_size));
    ::close(fd);
    throw pavu::FileError(name, reason(error));
  }
  if (::close(fd) != 0) throw pavu::FileError(name, reason(errno));
}

void WorkFolder::rewrite(const std::string& name, std::string_view text) const {
  int fd = open_regular_for_writing(name);
  // The old text is gone before the new is written; a caller that must keep one or the other uses
  // write_whole.
  if (::ftruncate(fd, 0) != 0 || !write_all(fd, text)) {
    const int error = errno;
    static_cast<void>(::ftruncate(fd, 0));
    ::close(fd);
    throw pavu::FileError(name, reason(error));
  }
  if (::close(fd) != 0) throw pavu::FileError(name, reason(errno));
}

namespace {
// The new file of write_whole while it is written; a name of the converter's own, which no archive entry
// takes and which a start clears away after a kill.
constexpr const char* kNewState = ".kalvo14-new-state";
}  // namespace

void WorkFolder::write_whole(const std::string& name, std::string_view text, bool replacing) const {
  const std::string sys = system_name(name);
  ::unlinkat(fd_, kNewState, 0);
  int fd = ::openat(fd_, kNewState, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw pavu::FileError(name, reason(errno));
  int error = 0;
  // The text must be on the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (!write_all(fd, text) || ::fsync(fd) != 0) error = errno;
  // The first error is the one reported; a failing close counts only when nothing failed before
  // it.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (replacing) {
      if (::renameat(fd_, kNewState, fd_, sys.c_str()) != 0) error = errno;
    } else if (::renameat2(fd_, kNewState, fd_, sys.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
      // A file system without an exclusive rename: a new link fails on a taken name just the same, and
      // where links are refused too the name is looked at just before the rename.
      if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        error = 0;
        // After a successful link the file has two names, and the unlinkat at the end drops the
        // temporary one. After a rename that call finds nothing, which is ignored.
        if (::linkat(fd_, kNewState, fd_, sys.c_str(), 0) != 0) {
          error = errno;
          if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
            struct stat status {};
            if (::fstatat(fd_, sys.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
              error = EEXIST;
            } else {
              error = ::renameat(fd_, kNewState, fd_, sys.c_str()) == 0 ? 0 : errno;
            }
          }
        }
      }
    }
  }
  ::unlinkat(fd_, kNewState, 0);
  if (error != 0) throw pavu::FileError(name, reason(error));
}

void WorkFolder::remove_unfinished_write() const { ::unlinkat(fd_, kNewState, 0); }

void WorkFolder::remove(const std::string& name) const {
  // A name already missing counts as removed.
  if (::unlinkat(fd_, system_name(name).c_str(), 0) != 0 && errno != ENOENT) throw pavu::FileError(name, reason(errno));
}

std::optional<std::uint64_t> WorkFolder::free_bytes() const {
  struct statvfs status {};
  if (::fstatvfs(fd_, &status) != 0) return std::nullopt;
  // Widened before multiplying: 2,000,000 blocks of 4096 bytes make 8,192,000,000, more than 32
  // bits hold.
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace kalvo
