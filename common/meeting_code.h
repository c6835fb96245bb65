// Meeting codes (seven characters: two-digit year, month, day, racecourse digit; 9612155 = 東京,
// 1996-12-15) and the two texts made from them: the converter's list text and the predictor's
// meeting-day text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavu {

// Whether the first seven characters of an archive's file name form an accepted meeting code: seven
// digits, month 01-12, day 01-31 (no tie between day and month).
bool is_accepted_meeting_code(std::string_view file_name);

// Whether seven characters are the meeting code of a filed day: seven digits, whatever date they spell
// (00/00 included: the file name is what files the day, and the run reads nothing else of it). The list
// of filed days and the day a command line names take the same codes, so that what is listed can be
// predicted and what can be predicted is listed.
bool is_filed_day_code(std::string_view code);

// The year a two-digit year stands for: below 50 is 20xx, else 19xx.
int full_year(int two_digit_year);

// The order of every list of meeting days and archives: date order (the two-digit year read as
// full_year), then the racecourse table's order (札幌 first, 小倉 last) for days of one date. Names
// that do not start with an accepted meeting code come after all that do; ties go by the names
// themselves, so the order is the same in every run. Takes codes or file names starting with one.
bool in_meeting_order(std::string_view a, std::string_view b);

// The converter's list text of an accepted code: ２４年　５月１２日（東京） (Shift-JIS).
std::string list_text(std::string_view code);

// The predictor's meeting-day text of a code: 東京96年12月15日 (Shift-JIS), digits as they stand.
// Empty when the seventh character is not a racecourse digit.
std::string meeting_day_text(std::string_view code);

// The parts of a meeting-day text the run reads, by characters: course name (1-2), year (3-4),
// month (6-7), day (9-10).
struct MeetingDayParts {
  std::string course_name;
  std::string year, month, day;
};
MeetingDayParts split_meeting_day_text(std::string_view day_text);

// The meeting code of a meeting-day text: year + month + day + racecourse digit. When the first two
// characters name no racecourse the digit is left out, so the code names no filed day.
std::string meeting_code_of_day_text(std::string_view day_text);

}  // namespace pavu
