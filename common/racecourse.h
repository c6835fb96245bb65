// The ten JRA racecourses with their racecourse digit (the last character of a meeting code) and their
// course number (the number that past-race blocks use, 1 to 10).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pavu {

struct Racecourse {
  char digit;          // '1'..'9', '0' for 小倉
  int course_number;   // 1..10
  std::string name;    // two double-byte characters, Shift-JIS
};

// The table in its fixed order: 札幌 函館 福島 新潟 東京 中山 中京 京都 阪神 小倉.
const std::array<Racecourse, 10>& racecourses();

const Racecourse* racecourse_by_digit(char digit);
const Racecourse* racecourse_by_course_number(int course_number);
// Looks up a Shift-JIS course name (exactly four bytes).
const Racecourse* racecourse_by_name(std::string_view sjis_name);

}  // namespace pavu
