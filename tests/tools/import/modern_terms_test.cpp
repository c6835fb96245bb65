// Today's terms in the old codes of the race-card and horse-record files.
#include "tools/import/modern_terms.h"

#include <gtest/gtest.h>

#include "common/sjis.h"

namespace pavu::import {
namespace {

// An empty field gives no value at all, while 大井 or ロンシャン gives a value with course number 0, so
// testing the optional alone does not tell a JRA course from another track.
TEST(ModernTerms, Racecourses) {
  struct Case {
    const char* field;
    int course, meeting, day;
  };
  // Meeting and day are 0 when the field names the track alone. ５回東京８日, in full-width digits,
  // reads as course 5, meeting 5, day 8, and a bare two-digit number is taken as the course
  // number.
  const Case cases[] = {{"札幌", 1, 0, 0}, {"小倉", 10, 0, 0}, {"1回中山1日", 6, 1, 1}, {"５回東京８日", 5, 5, 8},
                        {"05", 5, 0, 0},   {"10", 10, 0, 0},   {"大井", 0, 0, 0},       {"ロンシャン", 0, 0, 0}};
  for (const Case& c : cases) {
    std::optional<CourseOfTable> course = course_of(sjis(c.field));
    ASSERT_TRUE(course) << c.field;
    EXPECT_EQ(course->course_number, c.course) << c.field;
    EXPECT_EQ(course->meeting_number, c.meeting) << c.field;
    EXPECT_EQ(course->day_number, c.day) << c.field;
  }
  EXPECT_FALSE(course_of(""));
}

TEST(ModernTerms, CoursesAsTrackCodes) {
  struct Case {
    const char* field;
    int course_number;
    int track, metres;
  };
  // A field without a direction leaves it to the course number: 芝1600 gives track code 10 at
  // course 5 but 17 at course 6, where 外 makes it 18.
  const Case cases[] = {
      {"芝1600", 5, 10, 1600},   {"芝1600", 6, 17, 1600},      {"芝右 外1600", 6, 18, 1600}, {"芝左1800m", 9, 10, 1800},
      {"ダ1200", 4, 23, 1200},   {"ダート1800", 8, 24, 1800},  {"障3000", 6, 51, 3000},      {"障害・芝3350", 6, 51, 3350},
      {"芝直線1000", 4, 10, 1000}, {"ダ右1700", 1, 24, 1700},
  };
  for (const Case& c : cases) {
    std::optional<CourseShape> shape = course_shape_of(sjis(c.field));
    ASSERT_TRUE(shape && shape->surface) << c.field;
    EXPECT_EQ(track_code(*shape->surface, shape->direction, shape->outer, c.course_number), c.track) << c.field;
    EXPECT_EQ(shape->metres, c.metres) << c.field;
  }
  // A distance alone has no surface; a surface column gives it.
  ASSERT_TRUE(course_shape_of("1400"));
  EXPECT_FALSE(course_shape_of("1400")->surface);
  EXPECT_EQ(surface_of(sjis("ダ")), Surface::dirt);
  // 芝16OO ends in two letters O: the distance must not be cut short to 16 where the digits stop. 芝
  // alone has no distance and 砂 is no surface.
  for (const char* bad : {"芝", "砂1600", "芝16OO", "芝1600x"}) EXPECT_FALSE(course_shape_of(sjis(bad))) << bad;
}

TEST(ModernTerms, GoingClassAndAge) {
  const std::pair<const char*, int> goings[] = {{"良", 1}, {"稍重", 2}, {"稍", 2}, {"重", 3}, {"不良", 4}, {"不", 4}};
  for (const auto& [text, code] : goings) EXPECT_EQ(going_code(sjis(text)), code) << text;
  EXPECT_FALSE(going_code(sjis("雨")));

  const std::pair<const char*, const char*> classes[] = {
      {"新馬", "701"},      {"未勝利", "703"},     {"1勝クラス", "005"}, {"2勝クラス", "010"},  {"3勝クラス", "016"},
      {"500万下", "005"},   {"900万下", "009"},    {"1600万下", "016"},  {"オープン", "999"},   {"リステッド", "999"},
      {"GⅠ", "999"},       {"Ｇ３", "999"},       {"L", "999"},
  };
  for (const auto& [text, code] : classes) EXPECT_EQ(class_code(sjis(text)), std::string(code)) << text;
  // With true as second argument the class may stand inside a longer text, here after the age
  // condition.
  EXPECT_EQ(class_code(sjis("3歳以上2勝クラス"), true), "010");
  EXPECT_EQ(class_code(sjis("4歳以上900万下"), true), "009");
  EXPECT_FALSE(class_code(sjis("特別")));

  // Since 2001 ages are one year lower than the old count the files use.
  struct Age {
    const char* text;
    int year;
    std::optional<int> code;
  };
  // One text changes its code with the year: 3歳 is 12 in 2024 but 11 in 1996, the code that 2歳 has
  // in 2024. A pair of text and year without a code gives no value instead of a near one.
  const Age ages[] = {
      {"2歳", 2024, 11},       {"3歳", 2024, 12},       {"3歳以上", 2024, 13},    {"4歳以上", 2024, 14},
      {"３歳", 1996, 11},      {"4歳以上", 1996, 13},   {"5歳以上", 2000, 14},    {"障害3歳以上", 2024, 18},
      {"障害4歳以上", 2024, 19}, {"障害4才以上", 1996, 18}, {"アラ系4歳", 1993, 22}, {"3歳以上牝", 2024, 13},
      {"2歳", 1996, std::nullopt}, {"5歳以上", 2024, std::nullopt},
  };
  for (const Age& a : ages) EXPECT_EQ(breed_and_age_code(sjis(a.text), a.year), a.code) << a.text << " " << a.year;
}

}  // namespace
}  // namespace pavu::import
