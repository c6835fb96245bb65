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
constexpr const char* kJournal = "filing";
constexpr const char* kNewJournal = "filing.new";
constexpr std::string_view kJournalHeader = "kalvo14 filing\n";
// Where the old race-card and horse-record files wait while the new pair takes their names.
constexpr const char* kAside[2] = {"aside-1", "aside-2"};

bool is_numbered(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool is_own_name(std::string_view name) {
  return is_numbered(name, kEntryPrefix) || name == kJournal || name == kNewJournal || name == kAside[0] ||
         name == kAside[1];
}

// The mark file's bytes, or what a converter killed while writing it left of them.
enum class Mark { whole, part, none };
Mark mark_in(int folder) {
  int fd = ::openat(folder, kMarkFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Mark::none;
  char buffer[64];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  if (!regular || n < 0 || static_cast<std::size_t>(n) > kMark.size()) return Mark::none;
  const std::string_view read(buffer, static_cast<std::size_t>(n));
  if (read == kMark) return Mark::whole;
  return kMark.substr(0, read.size()) == read ? Mark::part : Mark::none;
}

int renamed(int from_dir, const char* from, int to_dir, const char* to) {
  return ::renameat(from_dir, from, to_dir, to) == 0 ? 0 : errno;
}

// Moves `from` to a name nothing stands under; EEXIST when something does. A file system without an
// exclusive rename is asked for a new link, which fails on a taken name just the same; one without
// links either has the name looked at just before an ordinary rename.
int renamed_to_new_name(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::linkat(from_dir, from, to_dir, to, 0) == 0) {
    ::unlinkat(from_dir, from, 0);
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  struct stat status {};
  if (::fstatat(to_dir, to, &status, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renamed(from_dir, from, to_dir, to);
}

// The journal's lines after its header: entry and target, separated by a tab (no usable file name holds
// one). Empty when the journal is not whole.
std::vector<std::pair<std::string, std::string>> journal_of(int folder) {
  std::vector<std::pair<std::string, std::string>> moves;
  int fd = ::openat(folder, kJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return moves;
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (text.substr(0, kJournalHeader.size()) != kJournalHeader) return moves;
  for (std::size_t at = kJournalHeader.size(); at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    moves.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    at = end + 1;
  }
  return moves.size() >= 2 ? moves : decltype(moves){};
}

// Removes the converter's own files in the folder and the folder; false when something else is in it.
bool clear_folder(int work, int folder) {
  std::vector<std::string> own;
  bool only_own = false;
  int listing = ::dup(folder);
  if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
    only_own = true;
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == ".." || name == kMarkFile) continue;
      struct stat file {};
      if (is_own_name(name) && ::fstatat(folder, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 &&
          (S_ISREG(file.st_mode) || S_ISLNK(file.st_mode))) {
        own.emplace_back(name);
      } else {
        only_own = false;
      }
    }
    ::closedir(dir);
  } else if (listing >= 0) {
    ::close(listing);
  }
  if (!only_own) return false;
  for (const std::string& name : own) ::unlinkat(folder, name.c_str(), 0);
  ::unlinkat(folder, kMarkFile, 0);
  return ::unlinkat(work, kUnpackFolder, AT_REMOVEDIR) == 0;
}

}  // namespace

int write_out_folder(int fd) {
  if (::fsync(fd) == 0) return 0;
  return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : errno;
}

UnpackFolder::UnpackFolder(const WorkFolder& work) : work_(work) {
  if (::mkdirat(work.fd(), kUnpackFolder, 0700) != 0) throw pavu::FileError(kUnpackFolder, failure_text(errno));
  fd_ = ::openat(work.fd(), kUnpackFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int mark = fd_ < 0 ? -1 : ::openat(fd_, kMarkFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool marked = mark >= 0 && ::write(mark, kMark.data(), kMark.size()) == static_cast<ssize_t>(kMark.size());
  const int error = errno;
  if (mark >= 0) ::close(mark);
  if (!marked) {
    if (fd_ >= 0) {
      ::unlinkat(fd_, kMarkFile, 0);
      ::close(fd_);
    }
    ::unlinkat(work.fd(), kUnpackFolder, AT_REMOVEDIR);
    throw pavu::FileError(kUnpackFolder, failure_text(error));
  }
}

UnpackFolder::~UnpackFolder() {
  for (const std::string& name : entries_) ::unlinkat(fd_, name.c_str(), 0);
  clear_folder(work_.fd(), fd_);
  ::close(fd_);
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
  // Entries are removed seldom (a later entry of the same name) and mostly the last one made.
  auto it = std::find(entries_.rbegin(), entries_.rend(), name);
  if (it != entries_.rend()) entries_.erase(std::next(it).base());
}

int UnpackFolder::write_out_entries() const {
  if (::syncfs(fd_) != 0) return errno;
  return 0;
}

int UnpackFolder::write_journal(const std::string& text) {
  ::unlinkat(fd_, kNewJournal, 0);
  int fd = ::openat(fd_, kNewJournal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  if (!pavu::write_all(fd, text) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = renamed(fd_, kNewJournal, fd_, kJournal);
  if (error == 0) error = write_out_folder(fd_);
  if (error != 0) {
    ::unlinkat(fd_, kNewJournal, 0);
    ::unlinkat(fd_, kJournal, 0);
  }
  return error;
}

UnpackFolder::PairOutcome UnpackFolder::file_pair(const Move& race_cards, const Move& horse_records,
                                                  const std::vector<Move>& others) {
  PairOutcome outcome;
  std::string journal(kJournalHeader);
  for (const Move* move : {&race_cards, &horse_records}) journal += move->entry + "\t" + move->target + "\n";
  for (const Move& move : others) journal += move.entry + "\t" + move.target + "\n";
  if ((outcome.error = write_journal(journal)) != 0) return outcome;

  // The old pair aside, the new pair in. Should a step fail, what was done is undone in reverse, and the
  // journal goes last, so that a kill while undoing still completes the filing at the next start.
  const Move* pair[2] = {&race_cards, &horse_records};
  bool aside[2] = {false, false}, moved[2] = {false, false};
  for (int i = 0; i < 2 && outcome.error == 0; ++i) {
    const char* target = pair[i]->target.c_str();
    // A folder under a filed name is a user's and is never moved: the rename over it fails as it would.
    struct stat standing {};
    int error = 0;
    if (::fstatat(work_.fd(), target, &standing, AT_SYMLINK_NOFOLLOW) != 0) {
      error = errno;
    } else if (S_ISDIR(standing.st_mode)) {
      error = EISDIR;
    } else {
      error = renamed(work_.fd(), target, fd_, kAside[i]);
    }
    if (error == 0) {
      aside[i] = true;
    } else if (error != ENOENT) {
      outcome.error = error;
      outcome.failed = pair[i]->target;
      break;
    }
    if ((error = renamed(fd_, pair[i]->entry.c_str(), work_.fd(), target)) != 0) {
      outcome.error = error;
      outcome.failed = pair[i]->target;
      break;
    }
    moved[i] = true;
  }
  if (outcome.error != 0) {
    for (int i = 1; i >= 0; --i) {
      const char* target = pair[i]->target.c_str();
      if (moved[i] && renamed(work_.fd(), target, fd_, pair[i]->entry.c_str()) == 0) moved[i] = false;
      if (aside[i] && !moved[i] && renamed(fd_, kAside[i], work_.fd(), target) == 0) aside[i] = false;
    }
    outcome.race_cards_replaced = moved[0];
    ::unlinkat(fd_, kJournal, 0);
    return outcome;
  }
  outcome.race_cards_replaced = true;
  for (const Move& move : others) {
    const int error = renamed_to_new_name(fd_, move.entry.c_str(), work_.fd(), move.target.c_str());
    outcome.others.push_back(error);
  }
  outcome.error = write_out_folder(work_.fd());
  if (outcome.error != 0) outcome.failed = ".";
  for (const char* name : kAside) ::unlinkat(fd_, name, 0);
  ::unlinkat(fd_, kJournal, 0);
  return outcome;
}

UnpackFolder::Leftover UnpackFolder::recover(const WorkFolder& work) {
  Leftover leftover;
  struct stat status {};
  if (::fstatat(work.fd(), kUnpackFolder, &status, AT_SYMLINK_NOFOLLOW) != 0) return leftover;
  leftover.kind = Leftover::Kind::not_ours;
  if (!S_ISDIR(status.st_mode)) return leftover;
  int folder = ::openat(work.fd(), kUnpackFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return leftover;
  // A folder made by a converter killed before its mark was whole holds that part of the mark or
  // nothing at all: it is the converter's too.
  const Mark mark = mark_in(folder);
  bool empty = false;
  if (mark != Mark::whole) {
    empty = true;
    int listing = ::dup(folder);
    if (DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr) {
      while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != ".." && !(name == kMarkFile && mark == Mark::part)) empty = false;
      }
      ::closedir(dir);
    } else if (listing >= 0) {
      ::close(listing);
    }
  }
  if (mark != Mark::whole && !empty) {
    ::close(folder);
    return leftover;
  }
  // A journal that stands whole completes its filing: the new pair takes its names wherever it has not
  // yet, and the other entries theirs where no file has taken them.
  const std::vector<std::pair<std::string, std::string>> moves = journal_of(folder);
  if (!moves.empty()) {
    leftover.race_cards = moves[0].second;
    leftover.horse_records = moves[1].second;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const auto& [entry, target] = moves[i];
      struct stat file {};
      if (::fstatat(folder, entry.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode)) continue;
      const int error = i < 2 ? renamed(folder, entry.c_str(), work.fd(), target.c_str())
                              : renamed_to_new_name(folder, entry.c_str(), work.fd(), target.c_str());
      if (i < 2 && error != 0 && leftover.error == 0) leftover.error = error;
    }
    if (leftover.error == 0) leftover.error = write_out_folder(work.fd());
    // A pair that could not take its names stays in the folder with its journal for the next start.
    if (leftover.error != 0) {
      ::close(folder);
      leftover.kind = Leftover::Kind::completed;
      return leftover;
    }
  }
  const bool cleared = clear_folder(work.fd(), folder);
  ::close(folder);
  if (!cleared) return leftover;
  leftover.kind = moves.empty() ? Leftover::Kind::removed : Leftover::Kind::completed;
  return leftover;
}

}  // namespace kalvo
