#include "common/meeting_code.h"

#include "common/lenient_number.h"
#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu {

bool is_accepted_meeting_code(std::string_view file_name) {
  std::string_view code = file_name.substr(0, 7);
  if (code.size() != 7) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  double month = read_number(code.substr(2, 2));
  double day = read_number(code.substr(4, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string list_text(std::string_view code) {
  static const std::string year_mark = sjis("年"), month_mark = sjis("月"), day_mark = sjis("日"),
                           open = sjis("（"), close = sjis("）");
  auto drop_leading_zero = [](std::string_view field) {
    std::string out(field);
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
  return {std::string(cut_chars(day_text, 1, 2)), std::string(cut_chars(day_text, 3, 2)),
          std::string(cut_chars(day_text, 6, 2)), std::string(cut_chars(day_text, 9, 2))};
}

std::string meeting_code_of_day_text(std::string_view day_text) {
  MeetingDayParts parts = split_meeting_day_text(day_text);
  const Racecourse* course = racecourse_by_name(parts.course_name);
  std::string code = parts.year + parts.month + parts.day;
  if (course) code += course->digit;
  return code;
}

}  // namespace pavu
