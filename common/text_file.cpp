#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/sjis.h"

namespace pavu {

FileError::FileError(std::string path, std::string failure)
    : std::runtime_error(sjis_to_utf8(path) + ": " + failure), path_(std::move(path)), failure_(std::move(failure)) {}

std::filesystem::path os_path(std::string_view sjis_path) {
  std::string utf8 = sjis_to_utf8(sjis_path);
  if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return std::filesystem::path(std::string(sjis_path));
  return std::filesystem::path(utf8);
}

std::string read_text_file(std::string_view sjis_path) {
  const std::filesystem::path name = os_path(sjis_path);
  // Plain reads of the descriptor: a stream buffer would throw its own exception (with the library's
  // words, not the system's) when the path names a folder or a read fails.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::string failure = errno == ENOENT ? std::string(kFileNotFound) : std::strerror(errno);
    throw FileError(std::string(sjis_path), failure);
  }
  // A day's horse-record file is a few hundred kilobytes, read for every run: room for all of a regular
  // file is made at once, so its content is not moved as it grows.
  std::string content;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    try {
      content.reserve(static_cast<std::size_t>(status.st_size));
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int read_errno = errno;
      ::close(fd);
      throw FileError(std::string(sjis_path), std::strerror(read_errno));
    }
    if (n == 0) break;
    try {
      content.append(block, static_cast<std::size_t>(n));
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
  return content;
}

std::vector<std::string> read_lines(std::string_view sjis_path) {
  const std::string content = read_text_file(sjis_path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::size_t stop = end;
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.emplace_back(content, start, stop - start);
    start = end + 1;
  }
  return lines;
}

namespace {

bool write_all(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Cuts a regular file back to `length` after a failed write, through its descriptor while it is open
// (fd >= 0) or else by name. Should that fail too, nothing more can be done: the failed write is what
// gets reported.
void cut_back(int fd, const std::filesystem::path& name, off_t length) {
  const int result = fd >= 0 ? ::ftruncate(fd, length) : ::truncate(name.c_str(), length);
  static_cast<void>(result);
}

}  // namespace

OutputTextFile::OutputTextFile(std::string_view sjis_path, Mode mode) : path_(sjis_path), name_(os_path(sjis_path)) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::append ? O_APPEND : O_TRUNC);
  fd_ = ::open(name_.c_str(), flags, 0666);
  if (fd_ < 0) throw FileError(path_, std::strerror(errno));
  struct stat status {};
  regular_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
  length_at_open_ = length_ = regular_ ? static_cast<long long>(status.st_size) : 0;
}

OutputTextFile::~OutputTextFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputTextFile::write(std::string_view text) {
  if (fd_ < 0) throw FileError(path_, std::strerror(EBADF));
  if (!write_all(fd_, text)) {
    const int write_errno = errno;
    if (regular_) cut_back(fd_, name_, static_cast<off_t>(length_));
    throw FileError(path_, std::strerror(write_errno));
  }
  length_ += static_cast<long long>(text.size());
}

void OutputTextFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int close_errno = errno;
    if (regular_) cut_back(-1, name_, static_cast<off_t>(length_at_open_));
    throw FileError(path_, std::strerror(close_errno));
  }
}

void write_text_file(std::string_view sjis_path, std::string_view text) {
  OutputTextFile file(sjis_path, OutputTextFile::Mode::create);
  file.write(text);
  file.close();
}

void append_text_file(std::string_view sjis_path, std::string_view text) {
  OutputTextFile file(sjis_path, OutputTextFile::Mode::append);
  file.write(text);
  file.close();
}

}  // namespace pavu
