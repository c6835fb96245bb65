#include "tools/import/data_folder_filing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/data_file_names.h"
#include "common/interrupt_cleanup.h"
#include "common/text_file.h"

namespace pavu::import {

namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

DataFolderFiling::DataFolderFiling(std::string folder, bool replace_any, Sync sync)
    : folder_(std::move(folder)), replace_any_(replace_any), sync_(sync) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  const std::string shown_folder = folder_.empty() ? "." : folder_;
  const std::filesystem::path path = os_path(folder_.empty() ? "." : folder_);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw FileError(shown_folder, error.message());
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw FileError(shown_folder, reason(errno));
  // The converter's lock: one holder of the opened folder at a time, none waiting. A file system without
  // locks keeps nobody out, which is no reason to refuse.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      ::close(fd_);
      fd_ = -1;
      throw FileError(shown_folder, std::string(kFolderInUse));
    }
    break;
  }
  // The list of the days written before; a missing list is an empty one.
  const std::string list = std::string(kImportedDaysList);
  struct stat status {};
  if (::fstatat(fd_, list.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(status.st_mode)) throw FileError(shown(list), S_ISLNK(status.st_mode) ? std::string(kLinkNotFollowed) : "not a regular file");
    for (const std::string& line : read_lines(folder_ + list))
      if (line.size() == 7) imported_.insert(line);
  }
}

DataFolderFiling::~DataFolderFiling() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DataFolderFiling::shown(std::string_view name) const { return path_text(folder_ + std::string(name)); }

bool DataFolderFiling::stands(const std::string& name) const {
  struct stat status {};
  return ::fstatat(fd_, os_name(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes the text into a new file beside `name` and returns the temporary file's name; it is removed
// should the process be interrupted before it is renamed.
std::string DataFolderFiling::write_temporary(const std::string& name, std::string_view text) {
  const std::string stem = name + "." + std::to_string(::getpid());
  for (int attempt = 0;; ++attempt) {
    std::string temporary = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + ".tmp";
    const std::string system_name = os_name(temporary);
    int fd = ::openat(fd_, system_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      throw FileError(folder_ + name, reason(errno));
    }
    remove_on_interrupt(os_path(folder_ + temporary));
    bool written = write_all(fd, text) && (sync_ != Sync::every_day || ::fsync(fd) == 0);
    const int error = errno;
    if (::close(fd) != 0 && written) written = false;
    if (!written) {
      ::unlinkat(fd_, system_name.c_str(), 0);
      keep_on_interrupt(os_path(folder_ + temporary));
      throw FileError(folder_ + name, reason(error ? error : EIO));
    }
    return temporary;
  }
}

DataFolderFiling::Outcome DataFolderFiling::file_day(const std::string& code, std::string_view race_cards,
                                                     std::string_view horse_records) {
  const std::string cards = race_card_file_name(code), horses = horse_record_file_name(code);
  if (!replace_any_ && !imported_.contains(code) && (stands(cards) || stands(horses))) return Outcome::kept;

  const std::string cards_temporary = write_temporary(cards, race_cards);
  auto drop = [&](const std::string& temporary) {
    ::unlinkat(fd_, os_name(temporary).c_str(), 0);
    keep_on_interrupt(os_path(folder_ + temporary));
  };
  std::string horses_temporary;
  try {
    horses_temporary = write_temporary(horses, horse_records);
  } catch (...) {
    drop(cards_temporary);
    throw;
  }
  // The old race-card file is kept aside under a second name, so that it comes back should the horse
  // records not take their name: the pair is replaced whole or not at all.
  const std::string aside = cards + "." + std::to_string(::getpid()) + ".old";
  const bool kept_aside = stands(cards) && ::linkat(fd_, os_name(cards).c_str(), fd_, os_name(aside).c_str(), 0) == 0;
  if (kept_aside) remove_on_interrupt(os_path(folder_ + aside));
  if (::renameat(fd_, os_name(cards_temporary).c_str(), fd_, os_name(cards).c_str()) != 0) {
    const int error = errno;
    drop(cards_temporary);
    drop(horses_temporary);
    if (kept_aside) drop(aside);
    throw FileError(folder_ + cards, reason(error));
  }
  keep_on_interrupt(os_path(folder_ + cards_temporary));
  if (::renameat(fd_, os_name(horses_temporary).c_str(), fd_, os_name(horses).c_str()) != 0) {
    const int error = errno;
    drop(horses_temporary);
    if (kept_aside) {
      ::renameat(fd_, os_name(aside).c_str(), fd_, os_name(cards).c_str());
      keep_on_interrupt(os_path(folder_ + aside));
    } else {
      ::unlinkat(fd_, os_name(cards).c_str(), 0);
    }
    throw FileError(folder_ + horses, reason(error));
  }
  keep_on_interrupt(os_path(folder_ + horses_temporary));
  if (kept_aside) drop(aside);
  // The day joins the list once its pair stands: a list line is one write, so the list never holds
  // half a line, and a day that is listed was written by the importer.
  if (!imported_.contains(code)) {
    const std::string list = std::string(kImportedDaysList);
    int fd = ::openat(fd_, list.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw FileError(folder_ + list, errno == ELOOP ? std::string(kLinkNotFollowed) : reason(errno));
    const bool written = write_all(fd, code + "\r\n");
    const int error = errno;
    ::close(fd);
    if (!written) throw FileError(folder_ + list, reason(error));
    imported_.insert(code);
  }
  return Outcome::filed;
}

void DataFolderFiling::finish() {
  if (sync_ == Sync::at_end && ::syncfs(fd_) != 0) throw FileError(folder_.empty() ? "." : folder_, reason(errno));
  if (sync_ == Sync::every_day && ::fsync(fd_) != 0 && errno != EINVAL) throw FileError(folder_.empty() ? "." : folder_, reason(errno));
}

}  // namespace pavu::import
