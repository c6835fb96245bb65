/*
 * Holds the one racecourse table, built on first use, and searches it by digit, course number or
 * name. The lookups return pointers into that static table, which callers must not free, or
 * nullptr when nothing matches.
 */
#include "common/racecourse.h"

#include <cstring>

#include "common/sjis.h"

namespace pavu {

const std::array<Racecourse, 10>& racecourses() {
  // in_meeting_order sorts by an entry's index here, so moving a row changes the order of meetings
  // on one date.
  static const std::array<Racecourse, 10> table = {{
      {'1', 1, sjis("札幌")},
      {'2', 2, sjis("函館")},
      {'3', 3, sjis("福島")},
      {'4', 4, sjis("新潟")},
      {'5', 5, sjis("東京")},
      {'6', 6, sjis("中山")},
      {'7', 7, sjis("中京")},
      {'8', 8, sjis("京都")},
      {'9', 9, sjis("阪神")},
      {'0', 10, sjis("小倉")},
  }};
  return table;
}

const Racecourse* racecourse_by_digit(char digit) {
  for (const Racecourse& course : racecourses())
    if (course.digit == digit) return &course;
  return nullptr;
}

const Racecourse* racecourse_by_course_number(int course_number) {
  for (const Racecourse& course : racecourses())
    if (course.course_number == course_number) return &course;
  return nullptr;
}

const Racecourse* racecourse_by_name(std::string_view sjis_name) {
  // Every name is four bytes: compared as one word each, as the run looks up its course for every race.
  constexpr std::size_t kNameBytes = 4;
  // Without this check memcmp could read past the end of a shorter name.
  if (sjis_name.size() != kNameBytes) return nullptr;
  for (const Racecourse& course : racecourses())
    if (std::memcmp(course.name.data(), sjis_name.data(), kNameBytes) == 0) return &course;
  return nullptr;
}

}  // namespace pavu
