#include "tools/import/data_folder_filing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "common/data_file_names.h"
#include "common/interrupt_cleanup.h"
#include "common/text_file.h"
#include "common/whole_file.h"  // the partial files' form and their leftovers

namespace pavu::import {

namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

DataFolderFiling::DataFolderFiling(std::string folder, bool replace_any)
    : folder_(std::move(folder)), replace_any_(replace_any) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  const std::string shown_folder = folder_.empty() ? "." : folder_;
  const std::filesystem::path path = os_path(folder_.empty() ? "." : folder_);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // A file in the folder's place makes the system say only that the name exists.
  if (error == std::errc::file_exists) throw FileError(shown_folder, "a file, not a folder");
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
  // Partial files of killed runs (an import's or another writer's) beside data files: one look at the
  // folder here, rather than one per file written.
  if (DIR* dir = ::fdopendir(::dup(fd_))) {
    std::set<std::string> stems;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view entry_name = entry->d_name;
      if (!entry_name.ends_with(kPartialFileEnd)) continue;
      const std::size_t dot = entry_name.substr(0, entry_name.size() - kPartialFileEnd.size()).rfind('.');
      if (dot == std::string_view::npos) continue;
      const std::string stem(entry_name.substr(0, dot));
      if (stem.size() == kDataFileNameLength && (stem[0] == kRaceCardLetter || stem[0] == kHorseRecordLetter))
        stems.insert(stem);
    }
    ::closedir(dir);
    for (const std::string& stem : stems) remove_leftover_partial_files(folder_ + stem);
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

// A partial file beside `name`, in the form every whole file of the programs takes
// ("<name>.<process>.pavu-part"), locked while it is written and until it is renamed, so that the
// leftovers of a killed import are told from the files of a live one.
DataFolderFiling::PartialFile DataFolderFiling::write_partial(const std::string& name, std::string_view text) {
  PartialFile partial;
  partial.name = name + "." + std::to_string(::getpid()) + std::string(kPartialFileEnd);
  const std::string system_name = os_name(partial.name);
  ::unlinkat(fd_, system_name.c_str(), 0);  // this process's own, from a write that failed
  partial.fd = ::openat(fd_, system_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (partial.fd < 0) throw FileError(folder_ + name, reason(errno));
  remove_on_interrupt(os_path(folder_ + partial.name));
  while (::flock(partial.fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (!write_all(partial.fd, text)) {
    const int error = errno;
    drop(partial);
    throw FileError(folder_ + name, reason(error ? error : EIO));
  }
  return partial;
}

void DataFolderFiling::drop(PartialFile& partial) {
  if (partial.fd < 0) return;
  ::unlinkat(fd_, os_name(partial.name).c_str(), 0);
  keep_on_interrupt(os_path(folder_ + partial.name));
  ::close(partial.fd);
  partial.fd = -1;
}

void DataFolderFiling::settle(PartialFile& partial) {
  keep_on_interrupt(os_path(folder_ + partial.name));
  ::close(partial.fd);
  partial.fd = -1;
}

DataFolderFiling::Outcome DataFolderFiling::file_day(const std::string& code, std::string_view race_cards,
                                                     std::string_view horse_records) {
  const std::string cards = race_card_file_name(code), horses = horse_record_file_name(code);
  bool listed = false;
  {
    std::lock_guard lock(list_mutex_);
    listed = imported_.contains(code);
  }
  if (!replace_any_ && !listed && (stands(cards) || stands(horses))) return Outcome::kept;

  // Both files whole beside their names before either is renamed.
  PartialFile new_cards = write_partial(cards, race_cards);
  PartialFile new_horses;
  try {
    new_horses = write_partial(horses, horse_records);
  } catch (...) {
    drop(new_cards);
    throw;
  }
  // The old race-card file is kept aside under a second name, so that it comes back should the horse
  // records not take their name: the pair is replaced whole or not at all.
  const std::string aside = cards + "." + std::to_string(::getpid()) + ".old";
  const bool kept_aside = stands(cards) && ::linkat(fd_, os_name(cards).c_str(), fd_, os_name(aside).c_str(), 0) == 0;
  if (kept_aside) remove_on_interrupt(os_path(folder_ + aside));
  auto drop_aside = [&] {
    if (!kept_aside) return;
    ::unlinkat(fd_, os_name(aside).c_str(), 0);
    keep_on_interrupt(os_path(folder_ + aside));
  };
  if (::renameat(fd_, os_name(new_cards.name).c_str(), fd_, os_name(cards).c_str()) != 0) {
    const int error = errno;
    drop(new_cards);
    drop(new_horses);
    drop_aside();
    throw FileError(folder_ + cards, reason(error));
  }
  settle(new_cards);
  if (::renameat(fd_, os_name(new_horses.name).c_str(), fd_, os_name(horses).c_str()) != 0) {
    const int error = errno;
    drop(new_horses);
    if (kept_aside) {
      ::renameat(fd_, os_name(aside).c_str(), fd_, os_name(cards).c_str());
      keep_on_interrupt(os_path(folder_ + aside));
    } else {
      ::unlinkat(fd_, os_name(cards).c_str(), 0);
    }
    throw FileError(folder_ + horses, reason(error));
  }
  settle(new_horses);
  drop_aside();
  // The day joins the list once its pair stands: a list line is one write, so the list never holds
  // half a line, and a day that is listed was written by the importer.
  std::lock_guard lock(list_mutex_);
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
  if (::syncfs(fd_) != 0) throw FileError(folder_.empty() ? "." : folder_, reason(errno));
}

}  // namespace pavu::import
