// The meeting days filed in the data folder, found by the names of their race-card files
// ("R" + meeting code + ".JRA"); file contents are not read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pavu {

struct FiledMeetingDay {
  std::string file_name;  // e.g. R9612155.JRA
  std::string day_text;   // e.g. 東京96年12月15日 (Shift-JIS)
};

// Searches data_folder + "R???????.JRA" (the folder text is a plain prefix; empty means the working
// directory). Names whose eighth character is not a racecourse digit are skipped. In date order, days of
// one date in the racecourse table's order (in_meeting_order), the same from run to run. A missing
// folder gives an empty list.
std::vector<FiledMeetingDay> list_meeting_days(std::string_view data_folder);

}  // namespace pavu
