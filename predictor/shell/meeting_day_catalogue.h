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
// directory) for the names of filed days: the seven characters a filed day's code (is_filed_day_code),
// other names are skipped. A name in other letter case (r9612155.jra, as FAT folders keep names) is a
// filed day when the name the run opens, R + code + .JRA, opens that very file, as it does on file
// systems that ignore case; elsewhere it is not listed, since the run could not open it. In date order,
// days of one date in the racecourse table's order (in_meeting_order), the same from run to run. A
// missing folder gives an empty list.
std::vector<FiledMeetingDay> list_meeting_days(std::string_view data_folder);

inline constexpr std::string_view kFolderNotFound = "folder not found";

// The command-line tools' check of their data folder before they list or predict: the folder the
// prefix searches must exist and be readable. Throws FileError naming that folder ("folder not found",
// or the system's reason: not a directory, permission denied). The windows do not ask: their list of a
// missing folder stays empty.
void require_data_folder(std::string_view data_folder);

}  // namespace pavu
