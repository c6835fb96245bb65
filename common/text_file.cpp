#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/sjis.h"

namespace pavu {

FileError::FileError(std::string path, std::string failure)
    : std::runtime_error(path_text(path) + ": " + failure), path_(std::move(path)), failure_(std::move(failure)) {}

namespace {

// A system byte 80-FF that code page 932 cannot spell is carried as user-defined character F0 40..F0 C0
// (U+E000..U+E07F): the first 128 of row F0, whose trail bytes skip 7F.
constexpr unsigned char kCarrierLead = 0xF0;
constexpr char32_t kCarrierFirst = 0xE000;

std::string carried_bytes(std::string_view system_bytes) {
  std::string text;
  for (char c : system_bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const int index = byte - 0x80;
    text += static_cast<char>(kCarrierLead);
    text += static_cast<char>(index < 0x3F ? 0x40 + index : 0x80 + (index - 0x3F));
  }
  return text;
}

// The UTF-8 form of a path with every carried byte (U+E000..U+E07F, EE 80 80..EE 81 BF) put back.
std::string restore_carried_bytes(std::string utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 == 0xEE && i + 2 < utf8.size()) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]), b2 = static_cast<unsigned char>(utf8[i + 2]);
      const char32_t code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && code >= kCarrierFirst && code < kCarrierFirst + 0x80) {
        out += static_cast<char>(0x80 + (code - kCarrierFirst));
        i += 2;
        continue;
      }
    }
    out += utf8[i];
  }
  return out;
}

}  // namespace

std::string system_path_text(std::string_view system_bytes) {
  std::string sjis = utf8_to_sjis(system_bytes);
  // A name holding a carrier character itself is carried byte by byte, so that os_path keeps it.
  const bool holds_carrier = system_bytes.find("\xEE\x80") != std::string_view::npos ||
                             system_bytes.find("\xEE\x81") != std::string_view::npos;
  if (!holds_carrier && sjis_to_utf8(sjis) == system_bytes) return sjis;
  return carried_bytes(system_bytes);
}

std::string folder_prefix(std::string_view system_folder) {
  std::string folder = system_path_text(system_folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string os_name(std::string_view sjis_path) {
  std::string utf8 = sjis_to_utf8(sjis_path);
  if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return std::string(sjis_path);
  return restore_carried_bytes(std::move(utf8));
}

std::filesystem::path os_path(std::string_view sjis_path) { return std::filesystem::path(os_name(sjis_path)); }

std::string path_text(std::string_view sjis_path) { return os_name(sjis_path); }

void FileContent::resize(std::size_t size) {
  if (size > room_) {
    std::unique_ptr<char[]> bytes(new char[size]);  // not value-initialised: the read fills it
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    room_ = size;
  }
  size_ = size;
}

namespace {

// Reads the whole file into content (a std::string or a FileContent: resize, data, size).
template <class Content>
void read_whole_file(std::string_view sjis_path, Content& content) {
  // The name as bytes: a filesystem::path would take the name apart into its components first.
  const std::string name = os_name(sjis_path);
  // Plain reads of the descriptor: a stream buffer would throw its own exception (with the library's
  // words, not the system's) when the path names a folder or a read fails.
  // Opened without waiting, so that a pipe standing at the name is refused at once instead of holding
  // the run up until something writes to it.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    std::string failure = errno == ENOENT ? std::string(kFileNotFound) : std::strerror(errno);
    throw FileError(std::string(sjis_path), failure);
  }
  // A day's horse-record file is a few hundred kilobytes, read for every run: a regular file is read
  // straight into room for all of it and one byte more, so that it takes one read and the read that
  // finds its end, with no copy; room doubles should the file have grown since (or tell no size, as
  // the system's own files do).
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool folder = S_ISDIR(status.st_mode);
    ::close(fd);
    throw FileError(std::string(sjis_path), folder ? std::string(std::strerror(EISDIR)) : std::string(kNotARegularFile));
  }
  std::size_t have = 0;
  try {
    // At least room for a block, for a file that tells no size.
    content.resize(std::max(static_cast<std::size_t>(status.st_size) + 1, std::size_t{1} << 12));
  } catch (...) {
    ::close(fd);
    throw;
  }
  for (;;) {
    if (have == content.size()) {
      try {
        content.resize(content.size() * 2);
      } catch (...) {
        ::close(fd);
        throw;
      }
    }
    const ssize_t n = ::read(fd, content.data() + have, content.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int read_errno = errno;
      ::close(fd);
      throw FileError(std::string(sjis_path), std::strerror(read_errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  content.resize(have);
  ::close(fd);
}

}  // namespace

std::string read_text_file(std::string_view sjis_path) {
  std::string content;
  read_whole_file(sjis_path, content);
  return content;
}

FileContent read_file_content(std::string_view sjis_path) {
  FileContent content;
  read_whole_file(sjis_path, content);
  return content;
}

std::vector<std::string_view> line_views(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::size_t stop = end;
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.push_back(content.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> read_lines(std::string_view sjis_path) {
  const std::string content = read_text_file(sjis_path);
  const std::vector<std::string_view> views = line_views(content);
  return std::vector<std::string>(views.begin(), views.end());
}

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

void check_output_name(std::string_view sjis_path) {
  const std::string name = os_name(sjis_path);
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    throw FileError(std::string(sjis_path), std::strerror(errno));
  }
  if (S_ISREG(status.st_mode)) return;
  if (S_ISLNK(status.st_mode)) throw FileError(std::string(sjis_path), std::string(kLinkNotFollowed));
  if (S_ISDIR(status.st_mode)) throw FileError(std::string(sjis_path), std::strerror(EISDIR));
  throw FileError(std::string(sjis_path), std::string(kNotARegularFile));
}

int open_for_writing(std::string_view sjis_path, const std::filesystem::path& name, int flags) {
  // Opened without waiting: a pipe without a reader would otherwise hold the open up for ever. What is
  // not a regular file is then refused.
  int fd;
  do fd = ::open(name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::fcntl(fd, F_SETFL, flags & O_APPEND) == 0) return fd;
    const int kind_errno = errno;
    const bool regular = S_ISREG(status.st_mode);
    ::close(fd);
    throw FileError(std::string(sjis_path), regular ? std::strerror(kind_errno) : std::string(kNotARegularFile));
  }
  const int open_errno = errno;
  // ELOOP is also what a loop of links among the folders gives: only a link at the name itself is named
  // as such. A pipe without a reader gives ENXIO, a folder EISDIR.
  struct stat status {};
  if (::lstat(name.c_str(), &status) == 0) {
    if (open_errno == ELOOP && S_ISLNK(status.st_mode))
      throw FileError(std::string(sjis_path), std::string(kLinkNotFollowed));
    if (S_ISDIR(status.st_mode)) throw FileError(std::string(sjis_path), std::strerror(EISDIR));
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
      throw FileError(std::string(sjis_path), std::string(kNotARegularFile));
  }
  throw FileError(std::string(sjis_path), std::strerror(open_errno));
}

namespace {

// Cuts a regular file back to `length` after a failed write, through its descriptor while it is open
// (fd >= 0) or else by name, never through a link that may have taken the name since. Should that fail
// too, nothing more can be done: the failed write is what gets reported.
void cut_back(int fd, const std::filesystem::path& name, off_t length) {
  if (fd >= 0) {
    static_cast<void>(::ftruncate(fd, length));
    return;
  }
  const int reopened = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (reopened < 0) return;
  static_cast<void>(::ftruncate(reopened, length));
  ::close(reopened);
}

}  // namespace

OutputTextFile::OutputTextFile(std::string_view sjis_path, Mode mode) : path_(sjis_path), name_(os_path(sjis_path)) {
  if (mode == Mode::create) {
    fd_ = open_for_writing(path_, name_, O_WRONLY | O_CREAT);
    start_empty();
    return;
  }
  // Made new when missing (known, so that abandon() can take it away again); else opened as it is.
  fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  created_ = fd_ >= 0;
  if (!created_) fd_ = open_for_writing(path_, name_, O_WRONLY | O_CREAT | O_APPEND);
  // An appended file's length is taken now, the one mark that a failure at close can cut back to.
  struct stat status {};
  kind_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) ? Kind::regular : Kind::other;
  length_at_open_ = length_ = kind_ == Kind::regular ? static_cast<long long>(status.st_size) : 0;
}

OutputTextFile::OutputTextFile(std::string_view sjis_path, int fd) : path_(sjis_path), name_(os_path(sjis_path)), fd_(fd) {
  start_empty();
}

void OutputTextFile::start_empty() {
  // A device or a pipe has no length and is written as it is. A regular file is emptied only when it
  // holds something: emptying a file, even an empty one, makes some file systems (ext4) write it out at
  // once when it is closed, which a file just created (the day's betting file, mostly, or the temporary
  // file of an output replaced whole) does not need.
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    kind_ = Kind::other;
    return;
  }
  kind_ = Kind::regular;
  if (status.st_size == 0 || ::ftruncate(fd_, 0) == 0) return;
  const int truncate_errno = errno;
  ::close(fd_);
  fd_ = -1;
  throw FileError(path_, std::strerror(truncate_errno));
}

OutputTextFile::~OutputTextFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputTextFile::write(std::string_view text) {
  if (fd_ < 0) throw FileError(path_, std::strerror(EBADF));
  if (!write_all(fd_, text)) {
    const int write_errno = errno;
    if (kind_ == Kind::unknown) {
      struct stat status {};
      kind_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) ? Kind::regular : Kind::other;
    }
    if (kind_ == Kind::regular) cut_back(fd_, name_, static_cast<off_t>(length_));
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
    // A file of unknown kind was emptied at open: cutting back by name does nothing to a device or a pipe.
    if (kind_ != Kind::other) cut_back(-1, name_, static_cast<off_t>(length_at_open_));
    throw FileError(path_, std::strerror(close_errno));
  }
}

void OutputTextFile::abandon() {
  if (fd_ < 0) return;
  struct stat opened {}, named {};
  // A file this writer made is taken away again, when it is still the file at the name.
  if (created_ && ::fstat(fd_, &opened) == 0 && ::lstat(name_.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino)
    ::unlink(name_.c_str());
  else if (kind_ == Kind::regular)
    static_cast<void>(::ftruncate(fd_, static_cast<off_t>(length_at_open_)));
  ::close(fd_);
  fd_ = -1;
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
