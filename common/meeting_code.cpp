/*
 * Checks, orders and words seven-digit meeting codes: two digits each of year, month and day, then
 * one for the racecourse. The ordering applies the stricter check before it takes digits apart.
 * Codes become Shift-JIS day texts through the racecourse table, and a day text is cut by
 * character position back into a code.
 */
#include "common/meeting_code.h"

#include "common/lenient_number.h"
#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu {

// Only the first seven characters count, so an extension may follow. The day is not matched to the
// month: 0231 passes.
bool is_accepted_meeting_code(std::string_view file_name) {
  std::string_view code = file_name.substr(0, 7);
  if (code.size() != 7) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  double month = read_number(code.substr(2, 2));
  double day = read_number(code.substr(4, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool is_filed_day_code(std::string_view code) {
  if (code.size() != 7) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  return true;
}

// 50 gives 1950, 49 gives 2049.
int full_year(int two_digit_year) { return two_digit_year >= 50 ? 1900 + two_digit_year : 2000 + two_digit_year; }

bool in_meeting_order(std::string_view a, std::string_view b) {
  bool accepted_a = is_accepted_meeting_code(a), accepted_b = is_accepted_meeting_code(b);
  // Accepted codes come first; two refused ones fall through to plain text order.
  if (accepted_a != accepted_b) return accepted_a;
  if (accepted_a) {
    auto place_of = [](std::string_view code) {
      const Racecourse* course = racecourse_by_digit(code[6]);
      // A digit without a course ranks level with the table's first course; the final text
      // comparison then separates them.
      return course ? static_cast<int>(course - racecourses().data()) : 0;
    };
    auto year_of = [](std::string_view code) { return full_year((code[0] - '0') * 10 + (code[1] - '0')); };
    if (int year_a = year_of(a), year_b = year_of(b); year_a != year_b) return year_a < year_b;
    if (int date = a.substr(2, 4).compare(b.substr(2, 4)); date != 0) return date < 0;
    if (int place_a = place_of(a), place_b = place_of(b); place_a != place_b) return place_a < place_b;
  }
  return a < b;
}

std::string list_text(std::string_view code) {
  static const std::string year_mark = sjis("年"), month_mark = sjis("月"), day_mark = sjis("日"),
                           open = sjis("（"), close = sjis("）");
  auto drop_leading_zero = [](std::string_view field) {
    std::string out(field);
    // A blank replaces the zero, so "05" becomes " 5" and keeps its width.
    if (!out.empty() && out[0] == '0') out[0] = ' ';
    return out;
  };
  const Racecourse* course = racecourse_by_digit(code.size() >= 7 ? code[6] : '\0');
  return to_full_width(code.substr(0, 2)) + year_mark + to_full_width(drop_leading_zero(code.substr(2, 2))) +
         month_mark + to_full_width(drop_leading_zero(code.substr(4, 2))) + day_mark + open +
         (course ? course->name : std::string()) + close;
}

std::string meeting_day_text(std::string_view code) {
  static const std::string year_mark = sjis("年"), month_mark = sjis("月"), day_mark = sjis("日");
  const Racecourse* course = racecourse_by_digit(code.size() >= 7 ? code[6] : '\0');
  if (!course) return {};
  return course->name + std::string(code.substr(0, 2)) + year_mark + std::string(code.substr(2, 2)) +
         month_mark + std::string(code.substr(4, 2)) + day_mark;
}

MeetingDayParts split_meeting_day_text(std::string_view day_text) {
  // Positions count from 1; 5 and 8 are skipped because the year and month marks stand there.
  return {std::string(cut_chars(day_text, 1, 2)), std::string(cut_chars(day_text, 3, 2)),
          std::string(cut_chars(day_text, 6, 2)), std::string(cut_chars(day_text, 9, 2))};
}

std::string meeting_code_of_day_text(std::string_view day_text) {
  MeetingDayParts parts = split_meeting_day_text(day_text);
  const Racecourse* course = racecourse_by_name(parts.course_name);
  std::string code = parts.year + parts.month + parts.day;
  // An unknown course name adds no digit, and the six-digit code left fails both checks above by
  // its length.
  if (course) code += course->digit;
  return code;
}

}  // namespace pavu
