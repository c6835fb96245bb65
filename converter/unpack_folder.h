// The folder in which the converter unpacks an archive before anything of it reaches the working
// directory: ".kalvo14-unpacking" inside the working directory, made afresh for each archive and
// removed with everything in it afterwards. It holds a mark file of its own, so that a folder left by a
// converter that was killed can be told from a user's folder of that name.
//
// It is also where a filing keeps what recovery needs. The pair is filed in steps:
//   1. every entry is unpacked into the folder and written out to the disk;
//   2. the journal "filing" is written (the pair's names, then each other entry and its name) and
//      the folder written out: from here on the filing is completed whatever happens;
//   3. the old pair is moved aside into the folder (so that it can be put back should a rename fail),
//      the new pair takes its names, the other entries theirs, and the working directory is written out;
//   4. the journal, the old pair and the folder are removed.
// A converter killed at any step leaves either the whole old pair (before the journal stands, nothing
// of the working directory has changed) or what the journal completes to the whole new pair at the next
// start. Only renames within one directory tree are used, and no hard links, so that file systems
// without links (exFAT, FAT) keep the same guarantees.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace kalvo {

class WorkFolder;

inline constexpr const char* kUnpackFolder = ".kalvo14-unpacking";

class UnpackFolder {
 public:
  // Creates the folder; throws pavu::FileError when it cannot (or when something stands under its name).
  explicit UnpackFolder(const WorkFolder& work);
  ~UnpackFolder();
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;

  // A new file for one entry; its name inside the folder is set. -1 with errno on failure.
  int create_entry(std::string& name);
  void remove_entry(const std::string& name);

  // Writes out to the disk every entry unpacked so far (one call for all of them). 0 or the error.
  int write_out_entries() const;

  struct Move {
    std::string entry;   // in the folder
    std::string target;  // in the working directory
  };
  // Steps 2 and 3 for the pair and the other entries. 0 when the pair took its names; otherwise the
  // error, and `failed` names the target that could not be taken (empty when the journal could not be
  // written: nothing changed). `put_back` tells whether the old race-card file stands again after the
  // horse records failed. The other entries' own outcomes go into `others` (0, EEXIST or an error).
  struct PairOutcome {
    int error = 0;
    std::string failed;
    bool race_cards_replaced = false;  // the race-card file is the new one (even though the pair failed)
    std::vector<int> others;
  };
  PairOutcome file_pair(const Move& race_cards, const Move& horse_records, const std::vector<Move>& others);

  // What a converter that was killed left behind, looked for at the start (under the lock): nothing, a
  // folder of its own removed, a filing completed from its journal (the pair's names), or something
  // that is not the converter's.
  struct Leftover {
    enum class Kind { none, removed, completed, not_ours } kind = Kind::none;
    std::string race_cards, horse_records;  // for completed (system names)
    int error = 0;                          // for completed: a rename that failed (the pair may be mixed)
  };
  static Leftover recover(const WorkFolder& work);

 private:
  int write_journal(const std::string& text);

  const WorkFolder& work_;
  int fd_ = -1;
  unsigned count_ = 0;
  std::vector<std::string> entries_;
};

// Writes out a folder's own entries (new, renamed or removed names). A file system that cannot do this
// for a folder (EINVAL, ENOTSUP) writes them out by itself: that is no failure. 0 or the error.
int write_out_folder(int fd);

}  // namespace kalvo
