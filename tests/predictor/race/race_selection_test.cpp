#include "predictor/race/race_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "common/sjis.h"
#include "predictor/race/race_summary.h"
#include "race_fixture.h"

namespace pavu {
namespace {

using test::BlockFields;
using test::FixedLine;
using test::runner_line;
using test::RunnerFields;

std::vector<std::string> runner_lines(const std::vector<RunnerFields>& runners) {
  std::vector<std::string> lines;
  for (const RunnerFields& fields : runners) lines.push_back(runner_line(fields));
  return lines;
}

// Ten runners with five recorded starts each, every past-race block usable.
std::vector<RunnerFields> ten_runners() { return std::vector<RunnerFields>(10); }

bool load(const std::vector<RunnerFields>& runners, LoadedRace& race) { return load_runners(test::line_views_of(runner_lines(runners)), race); }
bool load(const std::vector<RunnerFields>& runners) {
  LoadedRace race;
  return load(runners, race);
}

// The fields of a past race as read from its block, in block order; the time score's two are left out.
using ReadFields = std::tuple<float, std::string, std::string, float, float, float, float, float, float, float, float>;
ReadFields read_fields(const PastRace& p) {
  return {p.course_number, std::string(p.year), std::string(p.month_day), p.distance, p.track_code, p.going_code, p.runners,
          p.finishing_position, p.finishing_time, p.weight_carried, p.popularity_order};
}

TEST(RunnerLoading, ReadsTheRunnerFields) {
  std::vector<RunnerFields> runners = ten_runners();
  runners[0].name = "FIRST HORSE";
  runners[0].blocks[0] = BlockFields{"10", "26", "23", "4", " 9", "0", "2345", "570"};
  LoadedRace race;
  ASSERT_TRUE(load(runners, race));
  EXPECT_EQ(race.runner_count, 10);
  const Runner& runner = race.runners[0];
  EXPECT_EQ(runner.horse_name, "FIRST HORSE       ");
  EXPECT_EQ(runner.recorded_starts, 5.0f);
  EXPECT_EQ(runner.past_race_count, 5);
  EXPECT_EQ(read_fields(runner.past[0]), (ReadFields{10, "96", "1201", 26, 23, 4, 9, 3, 2345, 570, 2}));
}

TEST(RunnerLoading, EveryPastRaceFieldIsReadAtItsOwnBytes) {
  // A line of digits with the fields of blocks 1 and 5 put at their bytes (counted from 1 in the
  // line: block k starts at byte 638 + 136 × (k − 1)). Every neighbouring byte is an 8, so a field
  // read one byte off takes an 8 in and reads as another number.
  std::string line(638 - 1 + 5 * 136, '8');
  for (std::size_t start : {std::size_t{638}, std::size_t{638 + 4 * 136}}) {
    auto put = [&](std::size_t pos_in_block, const char* text) { line.replace(start + pos_in_block - 2, std::strlen(text), text); };
    put(1, "07");      // course number
    put(3, "95");      // year
    put(11, "1129");   // month and day
    put(18, "17");     // distance
    put(22, "23");     // track code
    put(32, "465");    // going code 46, runners 65
    put(76, "12");     // finishing position
    put(80, "0");      // status
    put(81, "1357");   // finishing time
    put(85, "553");    // weight carried
    put(121, "13");    // popularity order
  }
  for (int block : {1, 5}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(read_fields(read_past_race(line, block)),
              (ReadFields{7, "95", "1129", 17, 23, 46, 65, 12, 1357, 553, 13}));
    EXPECT_TRUE(is_usable_block(line, block));
  }
  // The blocks between hold only 8s.
  EXPECT_EQ(read_past_race(line, 2).finishing_position, 88.0f);
  EXPECT_FALSE(is_usable_block(line, 4));
}

TEST(RunnerLoading, GoingCodeAndRunnerCountShareAByte) {
  std::string line = runner_line({});
  line.replace(638 + 31 - 1, 3, "116");
  PastRace past = read_past_race(line, 1);
  EXPECT_EQ(past.going_code, 11.0f);
  EXPECT_EQ(past.runners, 16.0f);
}

TEST(RunnerLoading, RunnersThatRejectTheRace) {
  struct Case {
    const char* what;
    std::string exclusion;
    std::string counts;
    bool loaded;
  };
  const Case cases[] = {
      {"exclusion code 1", "1", "005", false},
      {"exclusion code 2", "2", "005", false},
      {"exclusion code 3", "3", "005", true},
      {"no recorded starts", "0", "000", false},
      {"blank counts", "0", "   ", false},
      {"negative starts", "0", "-01", false},
      {"half a start", "0", "0.5", false},
  };
  for (const Case& c : cases) {
    std::vector<RunnerFields> runners = ten_runners();
    runners[6].exclusion = c.exclusion;
    runners[6].counts = c.counts;
    EXPECT_EQ(load(runners), c.loaded) << c.what;
  }
}

TEST(RunnerLoading, RecordedStartsSumAllSixteenCounts) {
  struct Case {
    std::string counts;   // from byte 362 on
    float starts;
    int past_race_count;
  };
  const Case cases[] = {
      {"002", 2, 2},
      {"012", 12, 5},
      // one start in each of groups 1 to 4, at the last count of each
      {"000000000001000000000001000000000001000000000001", 4, 4},
      {std::string(16 * 3, '0').replace(45, 3, "003"), 3, 3},
      {"001001001001001001001001001001001001001001001001", 16, 5},
      {"1.5001", 2.5f, 2},     // fractions count the whole starts
      {"-01003", 2, 2},
      {"4.5", 4.5f, 4},
  };
  for (const Case& c : cases) {
    std::vector<RunnerFields> runners = ten_runners();
    runners[0].counts = c.counts;
    LoadedRace race;
    ASSERT_TRUE(load(runners, race)) << c.counts;
    EXPECT_EQ(race.runners[0].recorded_starts, c.starts) << c.counts;
    EXPECT_EQ(race.runners[0].past_race_count, c.past_race_count) << c.counts;
  }
}

TEST(RunnerLoading, PastRaceCountOfRecordedStarts) {
  const std::pair<float, int> cases[] = {{0, 0}, {-1, 0}, {0.99f, 0}, {1, 1}, {1.5f, 1}, {5, 5}, {5.5f, 5}, {999, 5}};
  for (auto [starts, count] : cases) EXPECT_EQ(past_race_count_of(starts), count) << starts;
}

TEST(RunnerLoading, SingleStartShareOfThreeTenthsRejects) {
  for (int singles : {2, 3}) {
    std::vector<RunnerFields> runners = ten_runners();
    for (int i = 0; i < singles; ++i) runners[i].counts = "001";
    EXPECT_EQ(load(runners), singles < 3) << singles << " single-start runners of 10";
  }
  // In a race of four, one single-start runner is a quarter of the field, two are half.
  std::vector<RunnerFields> four(4);
  four[3].counts = "001";
  EXPECT_TRUE(load(four));
  four[2].counts = "001";
  EXPECT_FALSE(load(four));
}

TEST(RunnerLoading, PassedOverBlocksAreReplacedFromFurtherBack) {
  std::vector<RunnerFields> runners = ten_runners();
  runners[0].counts = "003";
  for (int k = 0; k < 5; ++k) runners[0].blocks[k].distance = std::to_string(11 + k);
  runners[0].blocks[1].status = "1";
  LoadedRace race;
  ASSERT_TRUE(load(runners, race));
  const Runner& runner = race.runners[0];
  EXPECT_EQ(runner.past_race_count, 2);
  EXPECT_EQ(runner.past[0].distance, 11.0f);  // block 1
  EXPECT_EQ(runner.past[1].distance, 13.0f);  // block 3
  EXPECT_EQ(runner.past[2].distance, 14.0f);  // block 4 fills slot 3, beyond the count used
}

TEST(RunnerLoading, RunnerWithoutUsablePastRacesRejectsTheRace) {
  std::vector<RunnerFields> runners = ten_runners();
  runners[4].counts = "002";
  runners[4].blocks[1].status = "1";
  runners[4].blocks[2].status = "9";
  EXPECT_FALSE(load(runners));
  // Status blank or 0 is usable, any digit from 1 is not.
  for (const char* status : {" ", "0"}) {
    runners[4].blocks[1].status = status;
    EXPECT_TRUE(load(runners)) << "status '" << status << "'";
  }
}

TEST(RunnerLoading, BlocksBeyondTheLineReadAsEmptyAndUsable) {
  std::vector<RunnerFields> runners = ten_runners();
  runners[0].counts = "003";
  runners[0].blocks.resize(1);
  LoadedRace race;
  ASSERT_TRUE(load(runners, race));
  EXPECT_EQ(race.runners[0].past_race_count, 3);
  EXPECT_EQ(race.runners[0].past[1].course_number, 0.0f);
  EXPECT_EQ(race.runners[0].past[2].finishing_time, 0.0f);
}

TEST(RunnerLoading, LineEndingBeforeTheExclusionCodeHasNoStarts) {
  std::vector<std::string> lines = runner_lines(ten_runners());
  lines[9] = FixedLine().put(10, "SHORT").str();
  LoadedRace race;
  EXPECT_FALSE(load_runners(test::line_views_of(lines), race));
  EXPECT_EQ(race.runners[9].exclusion_code, 0.0f);
  EXPECT_EQ(race.runners[9].recorded_starts, 0.0f);
}

TEST(RaceSelection, ArabBredAndSteeplechaseSummaries) {
  auto summary = [](const char* track, const char* breed) {
    test::CardFields fields;
    fields.track = track;
    fields.breed_and_age = breed;
    return build_race_summary(test::race_card_line(fields), sjis("東京"));
  };
  EXPECT_FALSE(is_arab_or_steeplechase(summary("10", "13")));
  EXPECT_TRUE(is_arab_or_steeplechase(summary("10", "21")));   // アラ系３歳
  EXPECT_TRUE(is_arab_or_steeplechase(summary("24", "24")));
  EXPECT_TRUE(is_arab_or_steeplechase(summary("51", "13")));   // track text 障害
  EXPECT_TRUE(is_arab_or_steeplechase(summary("10", "18")));   // サラ系障害４才以上
  EXPECT_TRUE(is_arab_or_steeplechase(summary("10", "19")));
}

}  // namespace
}  // namespace pavu
