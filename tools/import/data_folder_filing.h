// Filing imported meeting days into a data folder, by the converter's rules: while it writes, it holds
// the lock the converter takes on its folder, so that neither files into the folder while the other
// does; each file is written whole under a temporary name and renamed, and a day's old race-card and
// horse-record files are replaced only by a whole new pair. The folder keeps a list of the days the
// importer wrote (kImportedDaysList); a pair it did not write, the converter's or the user's, is left
// as it is unless replacing is asked for.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace pavu::import {

inline constexpr std::string_view kImportedDaysList = "IMPORTED.LST";
inline constexpr std::string_view kFolderInUse = "the data folder is in use by the converter or another import";

class DataFolderFiling {
 public:
  // Opens (creating when missing) and locks the folder; reads the list. Throws FileError naming the
  // folder when it cannot be opened, kFolderInUse when another holds its lock.
  DataFolderFiling(std::string sjis_folder, bool replace_any);
  ~DataFolderFiling();
  DataFolderFiling(const DataFolderFiling&) = delete;
  DataFolderFiling& operator=(const DataFolderFiling&) = delete;

  enum class Outcome { filed, kept };
  // Files the day's pair; days may be filed from several threads at once, each day by one. `kept`: a file of the pair stands there that the importer did not write
  // (and replacing is not asked for); nothing is changed. Throws FileError when a file cannot be
  // written or renamed; the old pair is then as it was.
  Outcome file_day(const std::string& meeting_code, std::string_view race_cards, std::string_view horse_records);
  // Makes what was filed durable: one sync of the folder's file system at the end rather than one per
  // file, which would cost a season of thousands of days more than its writing. Throws FileError.
  void finish();

  // The name a message gives for a file of the folder.
  std::string shown(std::string_view name) const;

 private:
  struct PartialFile {
    std::string name;
    int fd = -1;
  };
  bool stands(const std::string& name) const;
  PartialFile write_partial(const std::string& name, std::string_view text);
  void drop(PartialFile& partial);
  void settle(PartialFile& partial);

  std::string folder_;  // Shift-JIS path prefix, ending in "/" unless empty
  int fd_ = -1;
  bool replace_any_;
  std::set<std::string> imported_;
  // Days are filed from several threads at once; the list and its file are one at a time.
  mutable std::mutex list_mutex_;
};

}  // namespace pavu::import
