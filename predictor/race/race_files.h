// The two data files of a meeting day in the data folder: the race-card file (one line per race) and
// the horse-record file (one line per runner, the races one after the other in race-card order).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "predictor/race/race_data.h"

namespace pavu {

// The horse-record lines a race-card runner count announces: the whole number, 0 below 1.
int announced_runner_lines(float runner_count);

// Reads the race-card file into the race list, one summary per line in line order, the course name of
// the day standing in for each line's own course code. Throws FileError "file not found" when the file
// cannot be opened and "input past end of file" when it holds no line at all.
RaceList read_race_list(const std::string& race_card_path, std::string_view course_name);

// Index in the horse-record file of the first line of race r: the lines announced by races 1..r-1.
std::size_t first_horse_record_line(const RaceList& races, int race_number);

// The horse-record file of one run. The file is read once, on first use, and kept whole with a view of
// each of its lines, so that every race sees the file as a fresh sequential read from its start would: a
// missing file fails at the first race that opens it, a short one at the first race whose lines run out.
// The views stay valid as long as the file object lives; it is neither copied nor moved.
class HorseRecordFile {
 public:
  explicit HorseRecordFile(std::string path) : path_(std::move(path)) {}
  HorseRecordFile(const HorseRecordFile&) = delete;
  HorseRecordFile& operator=(const HorseRecordFile&) = delete;

  const std::string& path() const { return path_; }

  // Lines first..first+count-1 (counted from 0), as reading that far into the file gives them. Throws
  // FileError "file not found" when the file cannot be opened (even for count 0: the file is opened all
  // the same) and "input past end of file" when it ends before the last of them.
  std::span<const std::string_view> lines(std::size_t first, std::size_t count);

 private:
  std::string path_;
  bool read_ = false;
  FileContent content_;
  std::vector<std::string_view> lines_;
};

}  // namespace pavu
