#include "common/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "common/interrupt_cleanup.h"
#include "common/text_file.h"

namespace pavu {

namespace {

// Partial files are made, scanned and renamed under this lock, so that no thread of this process takes
// another thread's partial file, still being made or just closed, for a leftover; g_live lists them.
std::mutex g_partial_mutex;
std::set<std::string> g_live;  // system names of this process's partial files

// The folder (with its final "/", or empty) and the last part of a system name.
std::pair<std::string, std::string> split_name(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {std::string(), name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// The process number a partial file's name carries: "<name>.<digits>.pavu-part" or
// "<name>.<digits>-<digits>.pavu-part"; 0 when the name is not of that form.
pid_t process_of_partial_name(std::string_view entry) {
  if (!entry.ends_with(kPartialFileEnd)) return 0;
  entry.remove_suffix(kPartialFileEnd.size());
  const std::size_t dot = entry.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  std::string_view middle = entry.substr(dot + 1);
  const std::size_t dash = middle.find('-');
  std::string_view number = middle.substr(0, dash), attempt = dash == std::string_view::npos ? "0" : middle.substr(dash + 1);
  auto all_digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!all_digits(number) || !all_digits(attempt)) return 0;
  long long process = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), process);
  if (error != std::errc() || end != number.data() + number.size() || process <= 0 || process > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(process);
}

bool process_is_running(pid_t process) { return ::kill(process, 0) == 0 || errno == EPERM; }

// Removes one leftover when no run holds it; called with g_partial_mutex held.
void remove_if_left_over(const std::string& name, pid_t process) {
  if (process == ::getpid() ? g_live.count(name) > 0 : process_is_running(process)) return;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat opened {}, named {};
  // Only a regular file whose lock is free, and still the file that stands at the name.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    ::unlink(name.c_str());
  ::close(fd);
}

// The folders this process has cleared of leftovers: each is read once, however many files it writes
// there (a season of thousands of days would otherwise read its growing folder once a file).
std::set<std::string> g_cleared;

// Removes the partial files in the folder of system_name that no run holds, whatever name they were
// for; called with g_partial_mutex held.
void remove_leftovers_locked(const std::string& system_name, bool again) {
  const std::string folder = split_name(system_name).first;
  if (!again && !g_cleared.insert(folder).second) return;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir))
    if (const pid_t process = process_of_partial_name(entry->d_name); process != 0)
      remove_if_left_over(folder + entry->d_name, process);
  ::closedir(dir);
}

}  // namespace

void remove_leftover_partial_files(std::string_view sjis_path) {
  std::lock_guard lock(g_partial_mutex);
  remove_leftovers_locked(os_name(sjis_path), true);
}

WholeFile::WholeFile(std::string sjis_path) : path_(std::move(sjis_path)) {
  check_output_name(path_);
  std::lock_guard lock(g_partial_mutex);
  remove_leftovers_locked(os_name(path_), false);
  // rows.csv → rows.csv.<process>.pavu-part, or with -1, -2 … added when a file of that name stands there
  // (another thread's, or one this process cannot remove).
  const std::string stem = path_ + "." + std::to_string(::getpid());
  for (int attempt = 0;; ++attempt) {
    std::string candidate = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + std::string(kPartialFileEnd);
    const std::string name = os_name(candidate);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      throw FileError(path_, std::strerror(errno));
    }
    // A file system without locks (some network ones) still gets the partial file; its process number
    // keeps it from being taken for a leftover while this process lives.
    static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB));
    fd_ = fd;
    partial_ = std::move(candidate);
    g_live.insert(name);
    remove_on_interrupt(name);
    return;
  }
}

WholeFile::~WholeFile() {
  if (!committed_) abandon();
}

void WholeFile::abandon() {
  std::lock_guard lock(g_partial_mutex);
  const std::string name = os_name(partial_);
  ::unlink(name.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  g_live.erase(name);
  keep_on_interrupt(name);
}

void WholeFile::write(std::string_view text) {
  if (fd_ < 0 || committed_) throw FileError(path_, std::strerror(EBADF));
  if (!write_all(fd_, text)) throw FileError(path_, std::strerror(errno));
}

void WholeFile::commit() {
  if (fd_ < 0 || committed_) throw FileError(path_, std::strerror(EBADF));
  // What stands at the name now is checked again: the run may have taken long.
  check_output_name(path_);
  std::lock_guard lock(g_partial_mutex);
  const int fd = fd_;
  fd_ = -1;
  // The file replaced keeps its permissions: rows the user made readable to nobody else stay so.
  struct stat earlier {};
  if (::lstat(os_name(path_).c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode))
    static_cast<void>(::fchmod(fd, earlier.st_mode & 07777));
  if (::close(fd) != 0) throw FileError(path_, std::strerror(errno));
  const std::string from = os_name(partial_), to = os_name(path_);
  if (std::rename(from.c_str(), to.c_str()) != 0) throw FileError(path_, std::strerror(errno));
  committed_ = true;
  g_live.erase(from);
  keep_on_interrupt(from);
}

void write_whole_file(std::string_view sjis_path, std::string_view text) {
  WholeFile file{std::string(sjis_path)};
  file.write(text);
  file.commit();
}

}  // namespace pavu
