/*
 * Checks how a race-card file becomes a race list and how that list locates each race's lines in
 * the horse-record file. The card supplies the runner counts, and their running total gives the
 * zero-based line where a race begins. That start and a line count are then what the horse-record
 * reader is asked for. Files are written to a scratch folder per test, and failures are compared
 * by path and failure text.
 */
#include "predictor/race/race_files.h"

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/race_summary.h"
#include "race_fixture.h"
#include "tests/support/file_error.h"

namespace pavu {
namespace {

using test::CardFields;
using test::race_card_line;
using test::ScratchFolder;

TEST(RaceFiles, AnnouncedRunnerLines) {
  const std::pair<float, int> cases[] = {{16, 16}, {1, 1}, {0, 0}, {-5, 0}, {0.5f, 0}, {4.5f, 4}};
  // Fractions are cut off, not rounded (4.5 gives 4 lines), and a negative count gives 0, so a bad
  // count can't move later races' start backwards.
  for (auto [count, lines] : cases) EXPECT_EQ(announced_runner_lines(count), lines) << count;
}

TEST(RaceFiles, RaceListHoldsOneRacePerLineInLineOrder) {
  ScratchFolder dir;
  std::vector<std::string> lines;
  for (int r = 1; r <= 12; ++r) {
    CardFields fields;
    fields.runners = std::to_string(r + 4);
    fields.race_name = "RACE" + std::to_string(r);
    lines.push_back(race_card_line(fields));
  }
  // A file ending in two line ends holds one more, empty, race.
  lines.push_back("");
  dir.write_lines("R9612155.JRA", lines);

  // The course name is passed in because the summary takes it from the caller, not from the card
  // line.
  RaceList races = read_race_list(dir.folder() + "R9612155.JRA", sjis("東京"));
  ASSERT_EQ(races.summaries.size(), 13u);
  ASSERT_EQ(races.runner_counts.size(), 13u);
  for (int r = 1; r <= 12; ++r) {
    EXPECT_EQ(races.runner_counts[r - 1], r + 4);
    std::string name = "RACE" + std::to_string(r);
    name.resize(60, ' ');
    EXPECT_EQ(cut_field(races.summaries[r - 1], summary_field::kRaceName), name);
  }
  EXPECT_EQ(races.runner_counts[12], 0);
  EXPECT_EQ(races.summaries[12].size(), kRaceSummaryLength);
  // Race r's lines follow the 5 + 6 + … + (r + 3) lines of the races before it.
  EXPECT_EQ(first_horse_record_line(races, 1), 0u);
  EXPECT_EQ(first_horse_record_line(races, 4), 5u + 6u + 7u);
  // The twelve races announce 5 to 16 runners, 126 lines in total. Race 13 announces none, so race
  // 14, one past the last, starts at the same line.
  EXPECT_EQ(first_horse_record_line(races, 13), 5u * 12u + 66u);
  EXPECT_EQ(first_horse_record_line(races, 14), 5u * 12u + 66u);
}

TEST(RaceFiles, MissingOrEmptyRaceCardFileFails) {
  ScratchFolder dir;
  const std::string path = dir.folder() + "R9612155.JRA";
  EXPECT_EQ(test::file_error_of([&] { read_race_list(path, sjis("東京")); }),
            (test::ThrownFileError{path, std::string(kFileNotFound)}));
  write_text_file(path, "");
  EXPECT_EQ(test::file_error_of([&] { read_race_list(path, sjis("東京")); }),
            (test::ThrownFileError{path, std::string(kInputPastEnd)}));
}

TEST(RaceFiles, RaceLinesFollowTheRunnersOfTheRacesBefore) {
  ScratchFolder dir;
  RaceList races;
  races.runner_counts = {16, 14, 10, 8};
  // One entry more than there are races: the last, 48, is where race 4's lines end.
  races.first_lines = {0, 16, 30, 40, 48};
  races.summaries.resize(4);
  std::vector<std::string> lines;
  for (int i = 1; i <= 45; ++i) lines.push_back("LINE" + std::to_string(i));
  dir.write_lines("H9612155.JRA", lines);

  EXPECT_EQ(first_horse_record_line(races, 1), 0u);
  EXPECT_EQ(first_horse_record_line(races, 3), 30u);
  HorseRecordFile file(dir.folder() + "H9612155.JRA");
  // Starting at index 30 skips LINE1 to LINE30, so ten lines run from LINE31 to LINE40.
  auto race3 = file.lines(first_horse_record_line(races, 3), 10);
  ASSERT_EQ(race3.size(), 10u);
  EXPECT_EQ(race3.front(), "LINE31");
  EXPECT_EQ(race3.back(), "LINE40");

  // Race 4 needs lines 41 to 48; the file stops at 45.
  EXPECT_EQ(test::file_error_of([&] { file.lines(first_horse_record_line(races, 4), 8); }),
            (test::ThrownFileError{dir.folder() + "H9612155.JRA", std::string(kInputPastEnd)}));
}

TEST(RaceFiles, MissingHorseRecordFileFailsEvenWhenNoLineIsWanted) {
  ScratchFolder dir;
  // Constructing the reader on a missing path must not throw, since this stands outside the
  // checked call; the error comes from asking for lines, even zero of them.
  HorseRecordFile file(dir.folder() + "H9612155.JRA");
  EXPECT_EQ(test::file_error_of([&] { file.lines(0, 0); }),
            (test::ThrownFileError{dir.folder() + "H9612155.JRA", std::string(kFileNotFound)}));
}

}  // namespace
}  // namespace pavu
