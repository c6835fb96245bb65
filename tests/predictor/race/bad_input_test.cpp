// Lines of any content and length go through the readers without harm: fields past the end read as
// empty or 0, bytes that are not Shift-JIS are kept as they are.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "common/sjis.h"
#include "common/lenient_number.h"
#include "predictor/race/race_selection.h"
#include "predictor/race/record_layout.h"
#include "predictor/race/race_summary.h"
#include "predictor/race/time_score.h"
#include "race_fixture.h"

namespace pavu {
namespace {

std::string random_line(std::mt19937& random, std::size_t length) {
  // Mostly digits, blanks, signs and points, so that numbers are often read, with any byte mixed in.
  static constexpr char kNumberish[] = "0123456789 -.+";
  std::uniform_int_distribution<int> pick(0, 99), byte(0, 255), numberish(0, sizeof kNumberish - 2);
  std::string line(length, ' ');
  for (char& c : line) c = pick(random) < 80 ? kNumberish[numberish(random)] : static_cast<char>(byte(random));
  return line;
}

TEST(BadInput, AnyLineGivesA113ByteSummary) {
  std::mt19937 random(1996);
  std::uniform_int_distribution<std::size_t> length(0, 200);
  for (int i = 0; i < 2000; ++i) {
    std::string line = random_line(random, length(random));
    EXPECT_EQ(build_race_summary(line, sjis("東京")).size(), kRaceSummaryLength) << i;
  }
  std::string with_nul = test::race_card_line({});
  with_nul[105] = '\0';
  with_nul[2] = '\xFF';
  EXPECT_EQ(build_race_summary(with_nul, sjis("東京")).size(), kRaceSummaryLength);
}

TEST(BadInput, AnyRunnerLinesLoadWithinTheTables) {
  std::mt19937 random(1215);
  std::uniform_int_distribution<std::size_t> length(0, 1500), runners(0, 18);
  int loaded = 0;
  for (int i = 0; i < 500; ++i) {
    std::vector<std::string> lines(runners(random));
    for (std::string& line : lines) line = random_line(random, length(random));
    LoadedRace race;
    if (!load_runners(test::line_views_of(lines), race)) continue;
    ++loaded;
    for (int r = 0; r < race.runner_count; ++r) {
      EXPECT_GE(race.runners[r].past_race_count, 1);
      EXPECT_LE(race.runners[r].past_race_count, kMaxPastRaces);
    }
    compute_time_scores(race);
  }
  EXPECT_GT(loaded, 0);  // the loaded tables were looked at, not only rejections
}

// A past-race block is read straight from its bytes when the line holds all of its fields, and field by
// field cut to what is there otherwise; either way every field reads as the field cut from the line
// itself. Lines end anywhere around the blocks, in the count groups and before them.
TEST(BadInput, PastRacesAndStartsReadAsTheirFieldsCutFromTheLine) {
  namespace f = past_race_field;
  namespace h = horse_record_field;
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> block_of(1, 6);
  std::uniform_int_distribution<std::size_t> around(0, 2 * h::kPastRaceBlockLength);
  std::uniform_int_distribution<std::size_t> short_length(0, 420);
  for (int i = 0; i < 4000; ++i) {
    const int block = block_of(random);
    const std::size_t block_start = h::kFirstPastRaceBlock + h::kPastRaceBlockLength * (block - 1);
    const std::size_t length = i % 4 == 0 ? short_length(random) : block_start - h::kPastRaceBlockLength / 2 + around(random);
    const std::string line = random_line(random, length);
    SCOPED_TRACE(testing::Message() << "block " << block << ", line of " << length << " bytes");

    const PastRace past = read_past_race(line, block);
    auto number = [&](ByteField field) { return read_number_f(cut_block_field(line, block, field)); };
    EXPECT_EQ(past.course_number, number(f::kCourseNumber));
    EXPECT_EQ(std::string_view(past.year), cut_block_field(line, block, f::kYear));
    EXPECT_EQ(std::string_view(past.month_day), cut_block_field(line, block, f::kMonthDay));
    EXPECT_EQ(past.distance, number(f::kDistance));
    EXPECT_EQ(past.track_code, number(f::kTrackCode));
    EXPECT_EQ(past.going_code, number(f::kGoingCode));
    EXPECT_EQ(past.runners, number(f::kRunners));
    EXPECT_EQ(past.finishing_position, number(f::kFinishingPosition));
    EXPECT_EQ(past.popularity_order, number(f::kPopularityOrder));
    EXPECT_EQ(past.finishing_time, number(f::kFinishingTime));
    EXPECT_EQ(past.weight_carried, number(f::kWeightCarried));
    EXPECT_EQ(is_usable_block(line, block), number(f::kStatus) < 1);

    // The recorded starts: four runners of this line, loaded whether or not they would reject the race.
    float starts = 0;
    for (ByteField group : h::kCountGroups)
      for (std::size_t c = 0; c < h::kCountsPerGroup; ++c)
        starts += read_number_f(cut_bytes(cut_field(line, group), c * h::kCountLength + 1, h::kCountLength));
    const std::vector<std::string_view> lines(4, line);
    LoadedRace race;
    load_runners(lines, race);
    const bool excluded = race.runners[0].exclusion_code == 1 || race.runners[0].exclusion_code == 2;
    if (!excluded) {
      EXPECT_EQ(race.runners[0].recorded_starts, starts);
    }
  }
}

TEST(BadInput, VeryLongAndNulFilledLinesLoad) {
  std::vector<std::string> lines(4, test::runner_line({}));
  lines[0].append(100000, '\0');
  lines[1] = std::string(5000, '\0');
  LoadedRace race;
  EXPECT_FALSE(load_runners(test::line_views_of(lines), race));  // the NUL line has no recorded starts
  lines[1] = test::runner_line({});
  lines[1][638 + 79 - 1] = '\x81';          // a lead byte as block status reads as 0
  ASSERT_TRUE(load_runners(test::line_views_of(lines), race));
  EXPECT_EQ(race.runners[1].past_race_count, 5);
  EXPECT_TRUE(compute_time_scores(race));
}

}  // namespace
}  // namespace pavu
