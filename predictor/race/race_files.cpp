#include "predictor/race/race_files.h"

#include <algorithm>
#include <cmath>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/race_summary.h"
#include "predictor/race/record_layout.h"

namespace pavu {

int announced_runner_lines(float runner_count) {
  // Lines are read one per runner counted from 1 up to the announced number, so a fraction adds no line
  // and a count below 1 none at all. Two bytes cannot hold more than 99.
  if (!(runner_count >= 1)) return 0;
  return static_cast<int>(std::floor(runner_count));
}

RaceList read_race_list(const std::string& race_card_path, std::string_view course_name) {
  const FileContent content = read_file_content(race_card_path);
  const std::vector<std::string_view> lines = line_views(content.text());
  // The first line is read before the end of the file is tested.
  if (lines.empty()) throw FileError(race_card_path, std::string(kInputPastEnd));
  RaceList races;
  races.summaries.reserve(lines.size());
  races.runner_counts.reserve(lines.size());
  races.first_lines.reserve(lines.size() + 1);
  races.first_lines.push_back(0);
  for (std::string_view line : lines) {
    races.summaries.push_back(build_race_summary(line, course_name));
    races.runner_counts.push_back(
        announced_runner_lines(read_number_f(cut_field(line, race_card_field::kRunners))));
    races.first_lines.push_back(races.first_lines.back() + static_cast<std::size_t>(races.runner_counts.back()));
  }
  return races;
}

std::size_t first_horse_record_line(const RaceList& races, int race_number) {
  if (race_number < 1 || races.first_lines.empty()) return 0;
  return races.first_lines[std::min(static_cast<std::size_t>(race_number - 1), races.first_lines.size() - 1)];
}

std::span<const std::string_view> HorseRecordFile::lines(std::size_t first, std::size_t count) {
  if (!read_) {
    content_ = read_file_content(path_);
    lines_ = line_views(content_.text());
    read_ = true;
  }
  if (first > lines_.size() || count > lines_.size() - first) throw FileError(path_, std::string(kInputPastEnd));
  return std::span<const std::string_view>(lines_).subspan(first, count);
}

}  // namespace pavu
