#include "predictor/race/prediction_frame.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/sjis.h"
#include "common/text_file.h"
#include "fake_race_scoring.h"
#include "race_fixture.h"
#include "tests/support/file_error.h"

namespace pavu {
namespace {

using test::CardFields;
using test::FakeRaceScoring;
using test::race_card_line;
using test::runner_line;
using test::RunnerFields;
using test::ScratchFolder;

struct FixtureRace {
  std::string card_line;
  std::vector<RunnerFields> runners;  // as many horse-record lines as the card announces
};

// A race of n runners named Rrr-ii that passes every rule.
FixtureRace good_race(int number, int n) {
  CardFields card;
  card.runners = std::to_string(n);
  FixtureRace race{race_card_line(card), std::vector<RunnerFields>(n)};
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%02d-%02d", number, i);
    race.runners[i - 1].name = name;
  }
  return race;
}

FixtureRace with_card(FixtureRace race, CardFields card) {
  card.runners = std::to_string(race.runners.size());
  race.card_line = race_card_line(card);
  return race;
}

CardFields card_with_breed(const char* breed) {
  CardFields card;
  card.breed_and_age = breed;
  return card;
}

CardFields card_with_track(const char* track) {
  CardFields card;
  card.track = track;
  return card;
}

// Twelve races of which 1, 7, 10 and 12 can be predicted; the others are each rejected by one rule.
std::vector<FixtureRace> fixture_day() {
  std::vector<FixtureRace> day;
  day.push_back(good_race(1, 10));
  day.push_back(good_race(2, 3));                                       // too few runners
  day.push_back({"", {}});                                              // empty race-card line
  day.push_back(with_card(good_race(4, 5), card_with_breed("21")));     // Arab-bred
  day.push_back(with_card(good_race(5, 6), card_with_track("51")));     // steeplechase
  day.push_back(good_race(6, 19));                                      // too many runners
  day.push_back(good_race(7, 18));
  day.push_back(good_race(8, 4));
  day.back().runners[2].exclusion = "2";                                // an excluded runner
  day.push_back(good_race(9, 10));
  for (int i = 0; i < 3; ++i) day.back().runners[i].counts = "001";     // 3 of 10 with one start
  day.push_back(good_race(10, 10));
  for (int i = 0; i < 2; ++i) day.back().runners[i].counts = "001";     // 2 of 10 with one start
  day.push_back(good_race(11, 4));
  day.back().runners[3].blocks[2].course_number = "11";                 // a past race at no racecourse
  day.push_back(good_race(12, 4));
  return day;
}

constexpr const char* kRaceCardName = "R9612155.JRA";
constexpr const char* kHorseRecordName = "H9612155.JRA";

class PredictionFrameTest : public ::testing::Test {
 protected:
  // Writes the day's files; keep_lines cuts the horse-record file short (negative: all lines, 0 with
  // write_horse_records false: no file at all).
  void write_day(const std::vector<FixtureRace>& day, long keep_lines = -1, bool write_horse_records = true) {
    std::vector<std::string> cards, records;
    for (const FixtureRace& race : day) {
      cards.push_back(race.card_line);
      for (const RunnerFields& runner : race.runners) records.push_back(runner_line(runner));
    }
    if (keep_lines >= 0) records.resize(static_cast<std::size_t>(keep_lines));
    data_.write_lines(kRaceCardName, cards);
    if (write_horse_records) data_.write_lines(kHorseRecordName, records);
  }

  MemoryRunEnvironment environment(const char* day = "東京96年12月15日") const {
    return MemoryRunEnvironment(data_.folder(), output_.folder(), sjis(day));
  }

  std::vector<std::string> report_file() const {
    std::string path = output_.folder() + "S9612155.SHO";
    return std::filesystem::exists(path) ? read_lines(path) : std::vector<std::string>{};
  }

  ScratchFolder data_, output_;
};

TEST_F(PredictionFrameTest, PredictsTheRacesThatPassEveryRule) {
  write_day(fixture_day());
  MemoryRunEnvironment env = environment();
  FakeRaceScoring prediction;
  run_prediction_frame(env, prediction);

  EXPECT_EQ(prediction.runs_started, 1);
  EXPECT_EQ(prediction.races_in_list, 12);
  ASSERT_EQ(prediction.predicted_numbers(), (std::vector<int>{1, 7, 10, 12}));

  // Race 7's runners are its own lines, behind those of every race before it, rejected or not.
  const test::PredictedRace& race7 = prediction.predicted[1];
  ASSERT_EQ(race7.runner_count, 18);
  EXPECT_EQ(race7.horse_names.front(), "R07-01            ");
  EXPECT_EQ(race7.horse_names.back(), "R07-18            ");
  EXPECT_EQ(race7.summary.substr(0, 4), sjis("東京"));
  EXPECT_EQ(race7.summary.size(), 113u);

  const test::PredictedRace& race10 = prediction.predicted[2];
  EXPECT_EQ(race10.past_race_counts[0], 1);
  EXPECT_EQ(race10.past_race_counts[2], 5);
  // 東京 turf 1600 m: 96.07 − 95.5 s.
  EXPECT_NEAR(prediction.predicted[0].first_time_score, 0.57f, 1e-4);

  EXPECT_EQ(report_file(), (std::vector<std::string>{"RACE 1", "RACE 7", "RACE 10", "RACE 12"}));
  EXPECT_EQ(env.report_text(), "RACE 1\r\nRACE 7\r\nRACE 10\r\nRACE 12\r\n");
  EXPECT_TRUE(env.result_visible());
  // The last race was written, so the run ends without another pause.
  EXPECT_EQ(env.operations(), (std::vector<std::string>{"pause", "clear report text", "hide result", "pause",
                                                        "set betting text", "reveal result"}));
}

TEST_F(PredictionFrameTest, RunEndsNormallyAfterARejectedLastRace) {
  std::vector<FixtureRace> day = fixture_day();
  day.back().runners[0].exclusion = "1";
  write_day(day);
  MemoryRunEnvironment env = environment();
  FakeRaceScoring prediction;
  run_prediction_frame(env, prediction);
  EXPECT_EQ(prediction.predicted_numbers(), (std::vector<int>{1, 7, 10}));
  EXPECT_TRUE(env.result_visible());
  ASSERT_GE(env.operations().size(), 2u);
  EXPECT_EQ(env.operations()[env.operations().size() - 2], "pause");
  EXPECT_EQ(env.operations().back(), "reveal result");
}

TEST_F(PredictionFrameTest, LastRacePassedOverByTheScoringEndsThroughTheNextRaceStep) {
  write_day(fixture_day());
  MemoryRunEnvironment env = environment();
  FakeRaceScoring prediction;
  prediction.pass_over = {12};
  run_prediction_frame(env, prediction);
  EXPECT_EQ(prediction.predicted_numbers(), (std::vector<int>{1, 7, 10}));
  EXPECT_EQ(env.pauses(), 3);
  EXPECT_EQ(env.operations().back(), "reveal result");
}

TEST_F(PredictionFrameTest, RacesRejectedByTheirRunnerCountNeedNoHorseRecordFile) {
  write_day({{"", {}}, good_race(2, 3), good_race(3, 19)}, 0, false);
  MemoryRunEnvironment env = environment();
  FakeRaceScoring prediction;
  run_prediction_frame(env, prediction);
  EXPECT_TRUE(prediction.predicted.empty());
  EXPECT_TRUE(env.result_visible());
}

TEST_F(PredictionFrameTest, MissingHorseRecordFileStopsTheRun) {
  write_day(fixture_day(), 0, false);
  MemoryRunEnvironment env = environment();
  FakeRaceScoring prediction;
  EXPECT_EQ(test::file_error_of([&] { run_prediction_frame(env, prediction); }),
            (test::ThrownFileError{data_.folder() + kHorseRecordName, std::string(kFileNotFound)}));
  EXPECT_EQ(prediction.runs_started, 1);
  EXPECT_TRUE(prediction.predicted.empty());
  EXPECT_FALSE(env.result_visible());
}

TEST_F(PredictionFrameTest, ArabBredAndSteeplechaseRacesStillReadTheLinesBeforeThem) {
  // Race 1 has too few runners (3 lines), race 2 is Arab-bred (5 lines), race 3 a steeplechase
  // (6 lines): none is predicted, but races 2 and 3 open the file and pass over the lines before them.
  const std::vector<FixtureRace> day = {good_race(1, 3), with_card(good_race(2, 5), card_with_breed("22")),
                                        with_card(good_race(3, 6), card_with_breed("19"))};
  struct Case {
    long kept_lines;            // -1: no file
    std::string_view failure;   // empty: the run ends normally
  };
  const Case cases[] = {{-1, kFileNotFound}, {2, kInputPastEnd}, {3, kInputPastEnd}, {8, {}}, {14, {}}};
  for (const Case& c : cases) {
    std::filesystem::remove(data_.folder() + kHorseRecordName);
    write_day(day, c.kept_lines < 0 ? 0 : c.kept_lines, c.kept_lines >= 0);
    MemoryRunEnvironment env = environment();
    FakeRaceScoring prediction;
    std::string failure;
    try {
      run_prediction_frame(env, prediction);
    } catch (const FileError& e) {
      failure = e.failure();
    }
    EXPECT_EQ(failure, c.failure) << c.kept_lines << " lines";
    EXPECT_EQ(env.result_visible(), c.failure.empty()) << c.kept_lines << " lines";
    EXPECT_TRUE(prediction.predicted.empty());
  }
}

TEST_F(PredictionFrameTest, ShortHorseRecordFileStopsAtTheRaceWhoseLinesRunOut) {
  // Horse-record lines end after race 1 at 10, race 2 at 13, race 4 at 18, race 5 at 24, race 6 at 43,
  // race 7 at 61, race 10 at 85, race 12 at 93.
  struct Case {
    long kept_lines;
    std::vector<int> predicted;
  };
  const Case cases[] = {
      {9, {}},          // inside race 1
      {15, {1}},        // inside race 4: the Arab-bred race passes, race 5 cannot reach its lines
      {18, {1}},        // race 5 is a steeplechase and needs none of its own; race 7 needs race 5's
      {43, {1}},        // inside race 7
      {80, {1, 7}},     // inside race 10
      {92, {1, 7, 10}}, // one line short of the day
  };
  for (const Case& c : cases) {
    std::filesystem::remove(output_.folder() + "S9612155.SHO");
    write_day(fixture_day(), c.kept_lines);
    MemoryRunEnvironment env = environment();
    FakeRaceScoring prediction;
    EXPECT_EQ(test::file_error_of([&] { run_prediction_frame(env, prediction); }),
              (test::ThrownFileError{data_.folder() + kHorseRecordName, std::string(kInputPastEnd)}));
    EXPECT_EQ(prediction.predicted_numbers(), c.predicted) << c.kept_lines << " lines";
    // What was written for the earlier races stays.
    std::vector<std::string> expected;
    for (int r : c.predicted) expected.push_back("RACE " + std::to_string(r));
    EXPECT_EQ(report_file(), expected) << c.kept_lines << " lines";
    EXPECT_FALSE(env.result_visible());
  }
}

TEST_F(PredictionFrameTest, RaceCardFileErrors) {
  FakeRaceScoring prediction;
  {
    MemoryRunEnvironment env = environment();
    EXPECT_EQ(test::file_error_of([&] { run_prediction_frame(env, prediction); }),
              (test::ThrownFileError{data_.folder() + kRaceCardName, std::string(kFileNotFound)}));
  }
  {
    // A day whose course is no racecourse names a file without the racecourse digit.
    write_day(fixture_day());
    MemoryRunEnvironment env = environment("大井96年12月15日");
    EXPECT_EQ(test::file_error_of([&] { run_prediction_frame(env, prediction); }),
              (test::ThrownFileError{data_.folder() + "R961215.JRA", std::string(kFileNotFound)}));
  }
  {
    write_text_file(data_.folder() + kRaceCardName, "");
    MemoryRunEnvironment env = environment();
    EXPECT_EQ(test::file_error_of([&] { run_prediction_frame(env, prediction); }),
              (test::ThrownFileError{data_.folder() + kRaceCardName, std::string(kInputPastEnd)}));
  }
  EXPECT_EQ(prediction.runs_started, 0);
}

// The report lines of a block handed over at once give the report text that the same lines give one
// by one: the environment's own way of taking them (the memory text appends them whole) and the general
// one (split at every CR LF) agree, also for a line holding a CR of its own and an empty line.
TEST(RunEnvironment, ReportLinesAtOnceAreTheLinesOneByOne) {
  const std::string lines = "-----\r\n\r\n 01.A\rB  52.3\r\r\n";
  MemoryRunEnvironment whole("", "", ""), split("", "", ""), one_by_one("", "", "");
  whole.append_report_lines(lines);
  split.RunEnvironment::append_report_lines(lines);
  for (const char* line : {"-----", "", " 01.A\rB  52.3\r"}) one_by_one.append_report_line(line);
  EXPECT_EQ(whole.report_text(), lines);
  EXPECT_EQ(split.report_text(), lines);
  EXPECT_EQ(one_by_one.report_text(), lines);
}

}  // namespace
}  // namespace pavu
