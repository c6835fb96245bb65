// The report block of one predicted race: the race header, the rating table and the place-rate table.
// It goes to the report file "S" + meeting code + ".SHO" (appended, never emptied) and, with its rules
// and headers in the window's widths, line by line to the report text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "predictor/race/race_data.h"
#include "predictor/scoring/race_outcome.h"

namespace pavu {

// The table headers and rules, for the file and for the window.
const std::string& rating_table_header(bool window);
const std::string& place_rate_table_header(bool window);
const std::string& report_rule(bool window);


// A race's block in its two forms, every line ended by CR LF: as the report file holds it and as the
// report text gets it. Each is written into room that is kept, and never cleared, from race to race.
struct ReportBlock {
  std::string_view file_text() const { return {file_room.data(), file_size}; }
  std::string_view window_text() const { return {window_room.data(), window_size}; }

  std::string file_room, window_room;
  std::size_t file_size = 0, window_size = 0;
};

// Writes the race's block into `block`, replacing what it held; its texts keep their room from race to
// race. The block: a rule; the race header ("［東京  5Ｒ  1600Ｍ 芝左］ '96 年 5 回 8 日目  12月15日  ［12:35
// 発走］", the meeting's facts from race 1's summary, the distance, track and start time from this
// race's); a rule; the rating table's header and a rating line per runner in runner order (74 bytes in
// the file, 75 in the window while every value lies between 10.0 and 99.9); a rule; the place-rate
// table's header and a place-rate line per runner (67 bytes in both); a rule.
void write_report_block(ReportBlock& block, std::string_view race_one_summary, const LoadedRace& race,
                        const RaceOutcome& outcome);

}  // namespace pavu
