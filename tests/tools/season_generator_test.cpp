// pavu-sample's season: one population of horses whose later horse records carry what they did on
// earlier days, made again from the same seed, and run through the race frame.
#include "tools/sample/season_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/race/prediction_frame.h"
#include "predictor/race/run_environment.h"
#include "tests/support/temp_folder.h"

namespace pavu::sample {
namespace {

// The break must come before the step to the next line: npos + 2 wraps round to 1, and the search
// would start over near the beginning. An unfinished last line is dropped without a failure.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; start < text.size(); start = end + 2) {
    end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Positions count from 1, so the first past-race block of a horse record starts at 638.
int number_at(std::string_view line, std::size_t pos, std::size_t len) {
  return static_cast<int>(read_number(cut_bytes(line, pos, len)));
}

// 32 days at two courses are 16 dates, or eight weekends: long enough for horses to run again and
// for their earlier races to appear in later records.
SampleOptions season_options() {
  SampleOptions options;
  options.season = true;
  options.days = 32;
  options.seed = 3;
  options.course_digits = "56";  // 東京 and 中山 on every date
  options.first_date = {1996, 12, 14};
  options.reject_share = 0.1;
  return options;
}

// A Season carries its horses from one day to the next, so the days can only be made in order and
// from one object. Day 5 cannot be had without the five before it.
std::vector<MeetingDayFiles> make_season(const SampleOptions& options) {
  Season season(options);
  std::vector<MeetingDayFiles> days;
  for (int d = 0; d < options.days; ++d) days.push_back(season.next_day());
  return days;
}

TEST(Season, LaterHorseRecordsCarryTheFinishingPositionsOfEarlierDays) {
  const SampleOptions options = season_options();
  const std::vector<MeetingDayFiles> days = make_season(options);

  // What each horse did, by name and day: course number × 10^6 + year × 10^4 + MMDD → position, from
  // the season's own account of every race.
  std::map<std::pair<std::string, int>, int> truth;
  std::vector<int> day_keys;
  for (const MeetingDayFiles& day : days) {
    const std::string& code = day.meeting_code;
    // Code 9612145 gives 5 × 1000000 + 961214 = 5961214. The same number can be put together from
    // the fields of a past-race block, which is what makes the lookup further down possible.
    int key = racecourse_by_digit(code[6])->course_number * 1000000 + std::stoi(code.substr(0, 6)) % 1000000;
    day_keys.push_back(key);
    std::vector<std::string> lines = lines_of(day.horse_records);
    // Runs on across all races of the day, because the horse records follow the finishing
    // positions race by race and runner by runner. One line too many or too few would attach
    // results to the wrong horses.
    std::size_t line = 0;
    ASSERT_EQ(day.finishing_positions.size(), 12u);
    for (const std::vector<int>& race : day.finishing_positions)
      for (int position : race) {
        ASSERT_LT(line, lines.size());
        truth[{std::string(cut_bytes(lines[line++], 10, 18)), key}] = position;
      }
    EXPECT_EQ(line, lines.size()) << "one finishing position per horse-record line";
  }

  // Every past-race block of a later day that names a day of the season shows the position the horse
  // took there.
  std::set<std::pair<std::string, int>> carried;
  int blocks_checked = 0;
  for (const MeetingDayFiles& day : days)
    for (const std::string& line : lines_of(day.horse_records)) {
      std::string name(cut_bytes(line, 10, 18));
      // A block covers bytes b to b + 135, so this condition admits whole blocks only.
      for (std::size_t b = 638; b + 135 <= line.size(); b += 136) {
        int key = number_at(line, b, 2) * 1000000 + number_at(line, b + 2, 2) * 10000 + number_at(line, b + 10, 4);
        auto it = truth.find({name, key});
        // Past races from before the season, or elsewhere, have no entry in truth and cannot be
        // checked.
        if (it == truth.end()) continue;
        ++blocks_checked;
        carried.insert(it->first);
        // Index b + 78 is byte b + 79 counted from 1, the status byte. A race not finished has
        // position 0 in the season's own account, so 0 is expected whatever the block's position
        // field holds.
        bool finished = line[b + 78] == '0';
        EXPECT_EQ(finished ? number_at(line, b + 75, 2) : 0, it->second) << sjis_to_utf8(name) << " on " << key;
      }
    }
  EXPECT_GT(blocks_checked, 1500);

  // Most runners of the first two weeks run again in the six weeks after.
  int early = 0, seen_again = 0;
  for (const auto& [runner, position] : truth) {
    // Two courses on each date make the first eight keys four dates, the first two weekends. find
    // returning begin() + 8 means the day is not among them.
    if (std::find(day_keys.begin(), day_keys.begin() + 8, runner.second) == day_keys.begin() + 8) continue;
    // Horses that did not finish are left out, so the share is taken over finishers only.
    if (position == 0) continue;
    ++early;
    seen_again += carried.contains(runner) ? 1 : 0;
  }
  EXPECT_GT(static_cast<double>(seen_again) / early, 0.7) << seen_again << " of " << early;
}

// The sets are keyed by the six digits of the date without the course digit, so a horse entered at
// both 東京 and 中山 on one date is caught. insert reports false for a name already there.
TEST(Season, AHorseRunsAtMostOnceADateAndNamesAreNeverShared) {
  const std::vector<MeetingDayFiles> days = make_season(season_options());
  std::map<std::string, std::set<std::string>> names_by_date;
  for (const MeetingDayFiles& day : days)
    for (const std::string& line : lines_of(day.horse_records))
      EXPECT_TRUE(names_by_date[day.meeting_code.substr(0, 6)].insert(std::string(cut_bytes(line, 10, 18))).second)
          << sjis_to_utf8(cut_bytes(line, 10, 18)) << " twice on " << day.meeting_code;
}

TEST(Season, TheSameSeedMakesTheSameSeasonAndFormChangesIt) {
  SampleOptions options = season_options();
  options.days = 6;
  std::vector<MeetingDayFiles> first = make_season(options), again = make_season(options);
  for (std::size_t d = 0; d < first.size(); ++d) {
    EXPECT_EQ(first[d].race_cards, again[d].race_cards);
    EXPECT_EQ(first[d].horse_records, again[d].horse_records);
  }
  options.form = false;
  // Day 5 is the last of the six, with five days of results before it that can show in its
  // records.
  EXPECT_NE(make_season(options)[5].horse_records, first[5].horse_records);
  // Form is switched on again before the seed changes, so that the seed is the only difference
  // from the first season.
  options.form = true;
  options.seed = 4;
  EXPECT_NE(make_season(options)[5].horse_records, first[5].horse_records);
}

// Records which races of a day reach the scoring.
class RecordingScoring : public RaceScoring {
 public:
  void start_run(const RunContext&) override {}
  // Only races the frame does not pass over arrive here, so the list is exactly what it let
  // through, in running order.
  void predict_race(const RunContext&, LoadedRace& race) override { predicted.push_back(race.number); }
  std::vector<int> predicted;
};

TEST(Season, EveryRaceMeantToBeRejectedIsPassedOverAndOnlyThose) {
  SampleOptions options = season_options();
  options.days = 12;
  options.reject_share = 0.5;
  test::TempFolder folder;
  std::vector<std::string> codes = write_meeting_days(options, folder.path().string());
  // The files come from one season and the expected rejections from a second one made with the
  // same options. The check of the codes below makes sure both are at the same day before they are
  // compared.
  std::vector<MeetingDayFiles> days = make_season(options);
  std::set<Rejection> kinds;
  for (std::size_t d = 0; d < codes.size(); ++d) {
    ASSERT_EQ(codes[d], days[d].meeting_code);
    MemoryRunEnvironment env(folder.prefix(), folder.prefix(), meeting_day_text(codes[d]));
    RecordingScoring recorder;
    run_prediction_frame(env, recorder);
    std::vector<int> expected;
    // Race numbers are the index plus one; races with a rejection are left out of the expected
    // list and their kind is noted.
    for (std::size_t r = 0; r < days[d].rejections.size(); ++r) {
      if (days[d].rejections[r] == Rejection::none) expected.push_back(static_cast<int>(r) + 1);
      else kinds.insert(days[d].rejections[r]);
    }
    EXPECT_EQ(recorder.predicted, expected) << codes[d];
  }
  // Without this the test could pass while some kind of rejection never occurred in the twelve
  // days.
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kRejectionKinds));
}

}  // namespace
}  // namespace pavu::sample
