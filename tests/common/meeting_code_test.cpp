#include "common/meeting_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu {
namespace {

TEST(MeetingCode, AcceptsSevenDigitsWithMonthAndDayInRange) {
  struct Case { const char* name; bool accepted; };
  const Case cases[] = {
      {"2405125.LZH", true},  {"0001010.lzh", true},  {"9602310.LZH", true},  // 31 February passes
      {"2413015.LZH", false}, {"2400015.LZH", false}, {"2405325.LZH", false}, {"2405005.LZH", false},
      {"24051A5.LZH", false}, {"TEST.LZH", false},    {"240512.LZH", false},  {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_accepted_meeting_code(c.name), c.accepted) << c.name;
}

TEST(MeetingCode, ListTextIsFullWidthWithBlankForLeadingZero) {
  EXPECT_EQ(list_text("2405125"), sjis("２４年　５月１２日（東京）"));
  EXPECT_EQ(list_text("2412010"), sjis("２４年１２月　１日（小倉）"));
  EXPECT_EQ(list_text("0001011"), sjis("００年　１月　１日（札幌）"));
}

TEST(MeetingCode, MeetingDayTextAndBack) {
  EXPECT_EQ(meeting_day_text("9507011"), sjis("札幌95年07月01日"));
  EXPECT_EQ(meeting_day_text("9612150"), sjis("小倉96年12月15日"));
  EXPECT_EQ(meeting_day_text("961215X"), "");
  EXPECT_EQ(meeting_code_of_day_text(sjis("東京96年12月15日")), "9612155");
  EXPECT_EQ(meeting_code_of_day_text(sjis("小倉96年10月20日")), "9610200");
  // No racecourse name: the digit is left out.
  EXPECT_EQ(meeting_code_of_day_text(sjis("品川96年10月20日")), "961020");
  EXPECT_EQ(meeting_code_of_day_text("*.*"), "*");
}

TEST(MeetingCode, ListsGoInDateOrderThenRacecourseOrder) {
  // Shuffled on purpose; std::sort with the order must give them back as written here.
  const std::vector<std::string> ordered = {
      "5001011",      // 1950
      "9612151",      // 札幌 before ...
      "9612155",      // 東京 before ...
      "9612155.LZH",  // the same day: ties go by the whole name
      "9612155.lzh",
      "9612150",      // 小倉, the last of the table
      "9701051",
      "0001011",      // 2000 after 1997
      "4912310",      // 2049, the last year read as 20xx
      "9613155",      // month 13: no accepted code, after every one that is
      "TEST.LZH",
  };
  std::vector<std::string> shuffled = {ordered[7], ordered[3], ordered[10], ordered[0], ordered[5], ordered[9],
                                       ordered[2], ordered[8], ordered[1], ordered[6], ordered[4]};
  std::sort(shuffled.begin(), shuffled.end(), in_meeting_order);
  EXPECT_EQ(shuffled, ordered);
  EXPECT_EQ(full_year(49), 2049);
  EXPECT_EQ(full_year(50), 1950);
}

TEST(Racecourse, TableOrderDigitsAndCourseNumbers) {
  ASSERT_EQ(racecourses().size(), 10u);
  EXPECT_EQ(racecourses()[0].name, sjis("札幌"));
  EXPECT_EQ(racecourse_by_digit('0')->course_number, 10);
  EXPECT_EQ(racecourse_by_digit('0')->name, sjis("小倉"));
  EXPECT_EQ(racecourse_by_course_number(5)->name, sjis("東京"));
  EXPECT_EQ(racecourse_by_name(sjis("阪神"))->digit, '9');
  EXPECT_EQ(racecourse_by_name("xx"), nullptr);
  EXPECT_EQ(racecourse_by_course_number(0), nullptr);
}

}  // namespace
}  // namespace pavu
