// Lines of any content and length go through the readers without harm: fields past the end read as
// empty or 0, bytes that are not Shift-JIS are kept as they are.
#include <gtest/gtest.h>

#include <random>

#include "common/sjis.h"
#include "predictor/race/race_selection.h"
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
    if (!load_runners(lines, race)) continue;
    ++loaded;
    for (int r = 0; r < race.runner_count; ++r) {
      EXPECT_GE(race.runners[r].past_race_count, 1);
      EXPECT_LE(race.runners[r].past_race_count, kMaxPastRaces);
    }
    compute_time_scores(race);
  }
  EXPECT_GT(loaded, 0);  // the loaded tables were looked at, not only rejections
}

TEST(BadInput, VeryLongAndNulFilledLinesLoad) {
  std::vector<std::string> lines(4, test::runner_line({}));
  lines[0].append(100000, '\0');
  lines[1] = std::string(5000, '\0');
  LoadedRace race;
  EXPECT_FALSE(load_runners(lines, race));  // the NUL line has no recorded starts
  lines[1] = test::runner_line({});
  lines[1][638 + 79 - 1] = '\x81';          // a lead byte as block status reads as 0
  ASSERT_TRUE(load_runners(lines, race));
  EXPECT_EQ(race.runners[1].past_race_count, 5);
  EXPECT_TRUE(compute_time_scores(race));
}

}  // namespace
}  // namespace pavu
