/*
 * Checks how a race-card line is turned into a summary whose fields sit at fixed byte positions.
 * Codes for track, breed and age, and class are replaced by Shift-JIS texts padded to a set width,
 * so a short line or an unknown code can't shift the fields behind it. The text functions are
 * tested alone with tables of codes, and the assembled summary is tested through the field cutter
 * that reads it back.
 */
#include "predictor/race/race_summary.h"

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "race_fixture.h"

namespace pavu {
namespace {

using test::CardFields;
using test::FixedLine;
using test::race_card_line;

TEST(RaceSummary, FullLineGivesTheFieldsInOrder) {
  CardFields fields;
  // Sixty characters fill the name field completely, so the expected text needs no padding there.
  fields.race_name = std::string(60, 'N');
  std::string line = race_card_line(fields);
  // Widths are in bytes, two per full-width character: 4+2+1+1+4+5+4+18+8+2+4+60 = 113. The runner
  // count comes before the distance here, although the card line has them the other way round.
  std::string expected = sjis("東京") + "96" + "5" + "8" + "1215" + "15:40" + sjis("芝左") +
                         sjis("サラ系４歳以上    ") + sjis("1600万下") + "10" + "1600" + std::string(60, 'N');
  std::string summary = build_race_summary(line, sjis("東京"));
  EXPECT_EQ(summary, expected);
  EXPECT_EQ(summary.size(), kRaceSummaryLength);
  EXPECT_EQ(summary_runner_count(summary), 10.0f);
  EXPECT_EQ(cut_field(summary, summary_field::kDistance), "1600");
}

TEST(RaceSummary, CourseNameComesFromTheMeetingDayNotTheLine) {
  std::string line = race_card_line({});
  ASSERT_EQ(line.substr(0, 2), "05");
  // Four bytes are the two full-width characters of the course name.
  EXPECT_EQ(build_race_summary(line, sjis("小倉")).substr(0, 4), sjis("小倉"));
}

TEST(RaceSummary, TrackTexts) {
  // Both ends of a range are listed where a text covers several codes, such as 17 and 22. Codes 29
  // and 50 have no text and come back as their own digits, padded to the four bytes of the other
  // texts.
  const std::pair<const char*, const char*> cases[] = {
      {"10", "芝左"}, {"16", "芝左"}, {"  ", "芝左"}, {"17", "芝右"}, {"22", "芝右"}, {"23", "ダ左"},
      {"24", "ダ右"}, {"51", "障害"}, {"59", "障害"}, {"29", "29  "}, {"50", "50  "}, {"", "芝左"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(track_text(code), sjis(text)) << "code '" << code << "'";
}

TEST(RaceSummary, UnknownTrackCodeKeepsLaterFieldsInPlace) {
  CardFields fields;
  fields.track = "29";
  std::string summary = build_race_summary(race_card_line(fields), sjis("東京"));
  EXPECT_EQ(cut_field(summary, summary_field::kTrack), "29  ");
  EXPECT_EQ(cut_field(summary, summary_field::kRunners), "10");
  EXPECT_EQ(summary.size(), kRaceSummaryLength);
}

TEST(RaceSummary, BreedAndAgeTextsKeepTheirOwnCharacters) {
  // Codes 14, 18 and 19 write 才 where the others write 歳; later steps compare these bytes.
  const std::pair<const char*, const char*> cases[] = {
      {"11", "サラ系３歳        "}, {"12", "サラ系４歳        "}, {"13", "サラ系４歳以上    "},
      {"14", "サラ系５才以上    "}, {"18", "サラ系障害４才以上"}, {"19", "サラ系障害５才以上"},
      {"21", "アラ系３歳        "}, {"22", "アラ系４歳        "}, {"23", "アラ系４歳以上    "},
      {"24", "アラ系５歳以上    "}, {"15", "15                "}, {"", "                  "},
  };
  for (const auto& [code, text] : cases) {
    std::string got = breed_and_age_text(code);
    EXPECT_EQ(got, sjis(text)) << "code '" << code << "'";
    // Eighteen bytes fit the longest text, nine full-width characters; unknown and empty codes are
    // padded to the same width.
    EXPECT_EQ(got.size(), 18u);
  }
}

TEST(RaceSummary, ClassTextFollowsTheBreedAndAgeCode) {
  struct Case {
    const char* breed;
    // Four codes of three digits each. With "005016999701", breed code 11 picks 005 and gives
    // 500万下, 13 picks 016 and gives 1600万下, and 14 picks 999 and gives オープン.
    const char* classes;
    const char* text;
  };
  const Case cases[] = {
      {"13", "005016999701", "1600万下"},  // second code for 4-year-olds and up
      {"12", "005016999701", "1600万下"},
      {"11", "009016999701", "900万下 "},  // first code for 3-year-olds
      {"21", "010016999701", "1000万下"},
      {"14", "005016999701", "オープン"},  // third code for 5-year-olds and up
      {"24", "005016701999", "新馬    "},
      {"23", "005702999701", "未出走  "},
      {"22", "005703999701", "未勝利  "},
      {"11", "005016999701", "500万下 "},
      {"18", "005016999701", "        "},  // steeplechase: no class
      {"19", "999999999999", "        "},
      {"  ", "005016999701", "        "},
  };
  for (const Case& c : cases) EXPECT_EQ(class_text(c.breed, c.classes), sjis(c.text)) << c.breed << " " << c.classes;
}

TEST(RaceSummary, ShortLinesKeepEveryFieldAtItsPosition) {
  std::string empty = build_race_summary("", sjis("東京"));
  EXPECT_EQ(empty.size(), kRaceSummaryLength);
  EXPECT_EQ(cut_field(empty, summary_field::kStartTime), "  :  ");
  EXPECT_EQ(cut_field(empty, summary_field::kTrack), sjis("芝左"));  // a blank track code reads as 0
  // A blank runner count reads as 0, so an empty card line counts as a race without runners.
  EXPECT_EQ(summary_runner_count(empty), 0.0f);

  // A line that stops inside the runner count: what is there is kept, blanks fill the rest.
  std::string line = race_card_line({}).substr(0, 106);
  std::string summary = build_race_summary(line, sjis("東京"));
  EXPECT_EQ(summary.size(), kRaceSummaryLength);
  EXPECT_EQ(cut_field(summary, summary_field::kRunners), "1 ");
  EXPECT_EQ(cut_field(summary, summary_field::kDistance), "1600");
  EXPECT_EQ(cut_field(summary, summary_field::kRaceName).substr(0, 11), "TEST STAKES");

  // A line that stops inside the class codes still chooses and pads its class text.
  std::string in_class = FixedLine().put(81, "11").put(87, "05").str();
  EXPECT_EQ(cut_field(build_race_summary(in_class, sjis("東京")), summary_field::kRaceClass), sjis("00万下  "));
}

}  // namespace
}  // namespace pavu
