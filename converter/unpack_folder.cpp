/*
 * Gives unpacked entries a marked folder of their own inside the working directory, from which
 * finished files are moved out by rename or link. The list entries_ records what still lies in the
 * folder: creating a file adds its name, moving or removing it takes the name off, and the
 * destructor deletes the rest. A folder left by an interrupted run has to be cleared with
 * remove_leftover before a new object is made, since the constructor refuses an existing one. That
 * clearing demands both the mark and the absence of foreign files.
 */
#include "converter/unpack_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/text_file.h"
#include "converter/work_folder.h"

namespace kalvo {

namespace {

constexpr const char* kMarkFile = "kalvo14-unpacking";
constexpr std::string_view kMark = "kalvo14\n";
constexpr std::string_view kEntryPrefix = "entry-";

// Needs at least one digit after the prefix and nothing else: "entry-12" passes, "entry-" and
// "entry-1a" do not.
bool is_entry_file(std::string_view name) {
  if (name.substr(0, kEntryPrefix.size()) != kEntryPrefix || name.size() == kEntryPrefix.size()) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kEntryPrefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool holds_mark(int folder) {
  // O_NOFOLLOW makes a link under this name fail to open, and O_NONBLOCK keeps a FIFO from holding
  // up the start.
  int fd = ::openat(folder, kMarkFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Larger than the 8 bytes of the mark, so that a longer file gives a larger count and is
  // refused, not matched by its beginning.
  char buffer[64];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  return regular && n == static_cast<ssize_t>(kMark.size()) && std::string_view(buffer, kMark.size()) == kMark;
}

}  // namespace

UnpackFolder::UnpackFolder(const WorkFolder& work) : work_(work) {
  // mkdirat fails when the name is taken, so an existing folder or file is not adopted.
  if (::mkdirat(work.fd(), kUnpackFolder, 0700) != 0) throw pavu::FileError(kUnpackFolder, std::strerror(errno));
  fd_ = ::openat(work.fd(), kUnpackFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int mark = fd_ < 0 ? -1 : ::openat(fd_, kMarkFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool marked = mark >= 0 && ::write(mark, kMark.data(), kMark.size()) == static_cast<ssize_t>(kMark.size());
  // Saved at once, because the close and unlink calls below may overwrite errno.
  const int error = errno;
  if (mark >= 0) ::close(mark);
  if (!marked) {
    // The destructor does not run for an object whose constructor throws, so what was made so far
    // is undone here.
    if (fd_ >= 0) {
      ::unlinkat(fd_, kMarkFile, 0);
      ::close(fd_);
    }
    ::unlinkat(work.fd(), kUnpackFolder, AT_REMOVEDIR);
    throw pavu::FileError(kUnpackFolder, std::strerror(error));
  }
}

// The files go before the folder, as AT_REMOVEDIR takes only an empty one. If something not listed
// in entries_ lies in it, the folder stays.
UnpackFolder::~UnpackFolder() {
  for (const std::string& name : entries_) ::unlinkat(fd_, name.c_str(), 0);
  ::unlinkat(fd_, kMarkFile, 0);
  ::close(fd_);
  ::unlinkat(work_.fd(), kUnpackFolder, AT_REMOVEDIR);
}

int UnpackFolder::create_entry(std::string& name) {
  // The counter rises even when the open fails, so a failed number is not tried again.
  name = std::string(kEntryPrefix) + std::to_string(++count_);
  // Mode 0666, less the umask, gives the file ordinary permissions, which it keeps when moved out
  // of the 0700 folder. The caller gets the descriptor, or -1 with errno set.
  int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) entries_.push_back(name);
  return fd;
}

void UnpackFolder::remove_entry(const std::string& name) {
  ::unlinkat(fd_, name.c_str(), 0);
  entries_.erase(std::remove(entries_.begin(), entries_.end(), name), entries_.end());
}

int UnpackFolder::move_replacing(const std::string& name, const std::string& target) {
  // The rename replaces an existing target in one step. On failure the name stays in entries_, so
  // the destructor still deletes the file.
  if (::renameat(fd_, name.c_str(), work_.fd(), target.c_str()) != 0) return errno;
  entries_.erase(std::remove(entries_.begin(), entries_.end(), name), entries_.end());
  return 0;
}

int UnpackFolder::move_to_new_name(const std::string& name, const std::string& target) {
  if (::renameat2(fd_, name.c_str(), work_.fd(), target.c_str(), RENAME_NOREPLACE) != 0) {
    // These two codes can mean that the call or its flag is not supported. Others, such as EEXIST
    // for a taken name, go back to the caller without a second attempt.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without an exclusive rename: a new link fails on a taken name just the same.
    if (::linkat(fd_, name.c_str(), work_.fd(), target.c_str(), 0) != 0) return errno;
    ::unlinkat(fd_, name.c_str(), 0);
  }
  entries_.erase(std::remove(entries_.begin(), entries_.end(), name), entries_.end());
  return 0;
}

namespace {
// Has the form is_entry_file accepts, so remove_leftover counts it among the converter's own
// files.
constexpr const char* kKeptAside = "entry-0";
}  // namespace

bool UnpackFolder::keep_aside(const std::string& target) {
  // A second link to the file, not a copy: when move_replacing later puts another file under the
  // target name, the old contents live on under this one. It fails when the target does not exist
  // or the file system has no hard links.
  if (::linkat(work_.fd(), target.c_str(), fd_, kKeptAside, 0) != 0) return false;
  entries_.push_back(kKeptAside);
  return true;
}

bool UnpackFolder::put_back(const std::string& target, bool kept) {
  // With an old version kept, it is renamed over the new file; without one, the target itself is
  // deleted.
  if (kept) return move_replacing(kKeptAside, target) == 0;
  return ::unlinkat(work_.fd(), target.c_str(), 0) == 0;
}

UnpackFolder::Leftover UnpackFolder::remove_leftover(const WorkFolder& work) {
  struct stat status {};
  if (::fstatat(work.fd(), kUnpackFolder, &status, AT_SYMLINK_NOFOLLOW) != 0) return Leftover::none;
  if (!S_ISDIR(status.st_mode)) return Leftover::not_ours;
  int folder = ::openat(work.fd(), kUnpackFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0 || !holds_mark(folder)) {
    if (folder >= 0) ::close(folder);
    return Leftover::not_ours;
  }
  // Only a folder that holds nothing but the converter's own files is removed; anything else in it
  // makes it a folder that is not the converter's to clear.
  std::vector<std::string> own;
  // Stays false when the folder cannot be listed, so nothing is deleted unseen.
  bool only_own = false;
  // closedir closes the descriptor it was given, and folder is still needed for the deletions.
  int listing = ::dup(folder);
  if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
    only_own = true;
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == ".." || name == kMarkFile) continue;
      struct stat file {};
      // The type is checked without following links, so a link or folder named like an entry
      // counts as foreign.
      if (is_entry_file(name) && ::fstatat(folder, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(file.st_mode)) {
        own.emplace_back(name);
      } else {
        only_own = false;
      }
    }
    ::closedir(dir);
  } else if (listing >= 0) {
    ::close(listing);
  }
  // Deleting waits until the whole listing is done: a foreign file found last still leaves the
  // others untouched.
  if (only_own) {
    // The entries go before the mark, so that a run interrupted here leaves a folder the next
    // start still recognises.
    for (const std::string& name : own) ::unlinkat(folder, name.c_str(), 0);
    ::unlinkat(folder, kMarkFile, 0);
  }
  ::close(folder);
  if (only_own && ::unlinkat(work.fd(), kUnpackFolder, AT_REMOVEDIR) == 0) return Leftover::removed;
  return Leftover::not_ours;
}

}  // namespace kalvo
