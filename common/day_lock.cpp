#include "common/day_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "common/text_file.h"

namespace pavu {

DayLock::DayLock(std::string_view sjis_betting_path) {
  const std::string path(sjis_betting_path);
  // Opened to be written as well, so that the betting file can be written through this very descriptor
  // (see release). flock belongs to this open file, unlike fcntl's locks, which any close of the file in
  // the process drops. Read and write: a pipe standing at the name does not hold the open up.
  // Created new when missing, so that a run that writes nothing into it can take it away again.
  // Anything standing at the name (a file, a link, a pipe) is left to open_for_writing to take or refuse.
  const std::filesystem::path name = os_path(path);
  fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  created_ = fd_ >= 0;
  if (!created_) fd_ = open_for_writing(path, name, O_RDWR | O_CREAT | O_NOCTTY);
  int result;
  do result = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int lock_errno = errno;
    ::close(fd_);
    fd_ = -1;
    throw FileError(path, lock_errno == EWOULDBLOCK ? std::string(kDayBeingPredicted) : std::strerror(lock_errno));
  }
}

int DayLock::release() { return std::exchange(fd_, -1); }

DayLock::~DayLock() {
  if (fd_ >= 0) ::close(fd_);
}

DayLock::DayLock(DayLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)), created_(other.created_) {}

DayLock& DayLock::operator=(DayLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    created_ = other.created_;
  }
  return *this;
}

}  // namespace pavu
