// One prediction run per meeting day and output folder at a time. A run holds an advisory lock
// (flock) on the day's betting file from before it empties the file until the run is over (until the
// file is closed at its end, or the run fails); the system
// drops the lock when the process ends, however it ends. A second run of the same day into the same
// folder, from this program or another, does not wait: it fails at once saying that the day is being
// predicted, so two runs never interleave their lines in one betting file.
#pragma once

#include <string_view>

namespace pavu {

inline constexpr std::string_view kDayBeingPredicted = "the meeting day is being predicted by another run";

class DayLock {
 public:
  // Opens the betting file (creating it when missing, never emptying it) and locks it. Throws
  // FileError(path, kDayBeingPredicted) when another run holds the lock, FileError(path,
  // kLinkNotFollowed) when the name is a symbolic link, FileError(path, the system's reason) when the
  // file cannot be opened.
  explicit DayLock(std::string_view sjis_betting_path);
  // Hands the locked descriptor, open for reading and writing at the start of the file, to the writer of
  // the betting file (OutputTextFile), so that the file is opened once: the lock then lasts until that
  // writer closes the file.
  int release();
  // Whether the betting file was made by this lock (it was missing), rather than found.
  bool created() const { return created_; }
  ~DayLock();
  DayLock(DayLock&& other) noexcept;
  DayLock& operator=(DayLock&& other) noexcept;
  DayLock(const DayLock&) = delete;
  DayLock& operator=(const DayLock&) = delete;

 private:
  int fd_ = -1;
  bool created_ = false;
};

}  // namespace pavu
