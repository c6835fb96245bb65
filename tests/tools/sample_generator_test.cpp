// pavu-sample's meeting days: read back at the byte positions of the race-card and horse-record files,
// made again from the same seed, and run through the race frame, which must pass over exactly the races
// meant to be rejected.
#include "tools/sample/sample_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/race/prediction_frame.h"
#include "predictor/race/race_summary.h"
#include "predictor/race/standard_times.h"
#include "predictor/race/time_score.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/time_sweep.h"

namespace pavu::sample {
namespace {

// Checks generated meeting days in two ways. The layout tests cut the lines in memory at byte
// positions counted from 1, so plain string indexing subtracts 1. The day tests write the files to
// a temporary folder, run the prediction frame over them with a scoring that only records what
// reaches it, and compare that with the rejections the generator reports. This second way relies
// on generation being repeatable, since the rejections come from generating the same days again.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    // The break is needed after the failed check: npos + 2 wraps round to 1, and the loop would
    // start again near the front of the text without end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// pos counts from 1, so the field at byte 106 begins at index 105 of the string.
int number_at(const std::string& line, std::size_t pos, std::size_t len) {
  return static_cast<int>(read_number(cut_bytes(line, pos, len)));
}

// Empty text is refused explicitly, as all_of holds for an empty range. Comparing the characters
// directly also avoids std::isdigit, which is undefined for negative char values such as Shift-JIS
// lead bytes.
bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The common starting point; tests change their own copy. With a single course, index 0 is 14
// December and index 1 the 15th.
SampleOptions ordinary_days() {
  SampleOptions options;
  options.days = 2;
  options.seed = 7;
  options.course_digits = "5";  // 東京, a left-handed course
  options.first_date = {1996, 12, 14};
  options.reject_share = 0;
  return options;
}

TEST(SampleLayout, RaceCardLinesHoldTheirFieldsAtTheirBytes) {
  MeetingDayFiles day = generate_meeting_day(ordinary_days(), 0);
  EXPECT_EQ(day.meeting_code, "9612145");
  std::vector<std::string> cards = lines_of(day.race_cards);
  ASSERT_EQ(cards.size(), 12u);
  for (const std::string& line : cards) {
    SCOPED_TRACE(sjis_to_utf8(line));
    EXPECT_EQ(line.size(), 107u);
    EXPECT_EQ(cut_bytes(line, 1, 2), "05");
    EXPECT_EQ(cut_bytes(line, 3, 2), "96");
    EXPECT_TRUE(is_digits(cut_bytes(line, 5, 1)) && is_digits(cut_bytes(line, 6, 1)));
    EXPECT_EQ(cut_bytes(line, 9, 4), "1214");
    int hour = number_at(line, 14, 2), minute = number_at(line, 16, 2);
    EXPECT_TRUE(hour >= 10 && hour <= 16 && minute < 60);
    // The bytes searched for are U+FFFD, the replacement character, which would show that part of
    // the field did not convert.
    EXPECT_EQ(sjis_to_utf8(cut_bytes(line, 18, 60)).find("\xEF\xBF\xBD"), std::string::npos) << "valid Shift-JIS";
    int breed = number_at(line, 81, 2);
    // Must stop the test on any other code, because the choice of class position below treats
    // whatever is neither 11 nor 13 as 14.
    ASSERT_TRUE(breed == 11 || breed == 13 || breed == 14);
    // The class code stands where the breed and age code looks for it.
    std::size_t class_pos = breed == 11 ? 87 : breed == 13 ? 90 : 93;
    EXPECT_TRUE(is_digits(cut_bytes(line, class_pos, 3)));
    int distance = number_at(line, 99, 4);
    int track = number_at(line, 103, 2);
    ASSERT_TRUE(track == 10 || track == 11 || track == 23) << "東京 runs left-handed";
    Surface surface = track <= 22 ? Surface::turf : Surface::dirt;
    // The integer division comes before the cast, so the standard time is looked up by whole
    // hundreds of metres: 1650 would be asked for as 16.
    EXPECT_TRUE(standard_time(surface, 5, static_cast<float>(distance / 100)).has_value()) << distance;
    int runners = number_at(line, 106, 2);
    EXPECT_TRUE(runners >= 8 && runners <= 16);
  }
}

TEST(SampleLayout, EveryCourseRunsInItsOwnDirection) {
  // Left-handed at 新潟, 東京 and 中京, right-handed everywhere else; as the race summary reads the
  // track code of every generated race card.
  struct Case {
    char digit;
    const char* hand;
  };
  const Case cases[] = {{'1', "右"}, {'2', "右"}, {'3', "右"}, {'4', "左"}, {'5', "左"},
                        {'6', "右"}, {'7', "左"}, {'8', "右"}, {'9', "右"}, {'0', "右"}};
  for (const Case& c : cases) {
    const std::string course = racecourse_by_digit(c.digit)->name;
    SampleOptions options = ordinary_days();
    options.course_digits = std::string(1, c.digit);
    // Without these two flags a course that only ever ran on one surface would pass, its other
    // track code never having been tried.
    bool turf_seen = false, dirt_seen = false;
    for (int index = 0; index < 4; ++index) {
      for (const std::string& line : lines_of(generate_meeting_day(options, index).race_cards)) {
        // Four bytes of Shift-JIS are two full-width characters, the surface and the hand, such as
        // 芝左.
        const std::string track = sjis_to_utf8(cut_bytes(build_race_summary(line, course), 18, 4));
        const bool turf = track == std::string("芝") + c.hand, dirt = track == std::string("ダ") + c.hand;
        EXPECT_TRUE(turf || dirt) << sjis_to_utf8(course) << ": " << track;
        turf_seen = turf_seen || turf;
        dirt_seen = dirt_seen || dirt;
      }
    }
    EXPECT_TRUE(turf_seen && dirt_seen) << sjis_to_utf8(course) << " had races on both surfaces";
  }
}

TEST(SampleLayout, HorseRecordLinesHoldRunnersAndPastRacesAtTheirBytes) {
  MeetingDayFiles day = generate_meeting_day(ordinary_days(), 1);
  std::vector<std::string> cards = lines_of(day.race_cards);
  std::vector<std::string> horses = lines_of(day.horse_records);
  std::size_t announced = 0;
  // The runner counts of the race cards together must equal the number of horse-record lines, so
  // that each announced runner has one line and none is left over.
  for (const std::string& card : cards) announced += static_cast<std::size_t>(number_at(card, 106, 2));
  ASSERT_EQ(horses.size(), announced);

  std::set<std::string> names;
  int blocks_seen = 0, passed_over = 0;
  for (const std::string& line : horses) {
    SCOPED_TRACE(sjis_to_utf8(cut_bytes(line, 10, 18)));
    // Has to come before the remainder below: the sizes are unsigned, and a shorter line would
    // wrap to a huge number. A line with two past races has 637 + 272 = 909 bytes.
    ASSERT_GE(line.size(), 637u);
    ASSERT_EQ((line.size() - 637) % 136, 0u) << "whole past-race blocks from byte 638";
    int blocks = static_cast<int>((line.size() - 637) / 136);
    EXPECT_LE(blocks, 5);

    // Horse name: full-width katakana, padded with full-width blanks to 18 bytes.
    std::string name(cut_bytes(line, 10, 18));
    // Steps by two-byte characters. Lead byte 0x83 covers the katakana; 0x81 is allowed only with
    // 0x5B, the long-vowel mark, or 0x40, the full-width blank.
    for (std::size_t i = 0; i < name.size(); i += 2) {
      unsigned char lead = static_cast<unsigned char>(name[i]), trail = static_cast<unsigned char>(name[i + 1]);
      EXPECT_TRUE(lead == 0x83 || (lead == 0x81 && (trail == 0x5B || trail == 0x40))) << "byte " << 10 + i;
    }
    EXPECT_TRUE(names.insert(name).second) << "names are unique within a day";
    EXPECT_EQ(cut_bytes(line, 166, 1), "0");

    int starts = 0;
    // Sixteen counts of three digits fill bytes 362 to 409. Their sum is the horse's number of
    // starts, so 3 starts must come with 3 blocks and 12 starts with 5.
    for (std::size_t pos = 362; pos < 410; pos += 3) {
      ASSERT_TRUE(is_digits(cut_bytes(line, pos, 3)));
      starts += number_at(line, pos, 3);
    }
    EXPECT_EQ(blocks, std::min(starts, 5)) << "the five most recent starts are kept";

    for (int k = 1; k <= blocks; ++k) {
      // First byte of block k, counted from 1: 638 for the first, 774 for the second. Field
      // positions below are offsets from it.
      std::size_t b = 638 + 136 * static_cast<std::size_t>(k - 1);
      ++blocks_seen;
      int course = number_at(line, b, 2);
      EXPECT_TRUE(course >= 1 && course <= 10);
      EXPECT_TRUE(is_digits(cut_bytes(line, b + 2, 2)) && is_digits(cut_bytes(line, b + 10, 4)));
      int runners = number_at(line, b + 32, 2);
      EXPECT_TRUE(runners >= 8 && runners <= 18);
      int popularity = number_at(line, b + 120, 2);
      EXPECT_TRUE(popularity >= 1 && popularity <= runners);
      int weight = number_at(line, b + 84, 3);
      EXPECT_TRUE(weight >= 480 && weight <= 600) << weight;
      char status = line[b + 79 - 1];
      ASSERT_TRUE(status == '0' || status == '1');
      // An unfinished race skips the checks of position, going and time. The last block is the
      // oldest, so a runner with a single block must have finished that race.
      if (status == '1') {
        ++passed_over;
        EXPECT_LT(k, blocks) << "a runner's oldest kept block is always a finished race";
        continue;
      }
      int position = number_at(line, b + 75, 2);
      EXPECT_TRUE(position >= 1 && position <= runners);
      int going = line[b + 31 - 1] - '0';  // its own byte, offset 31
      EXPECT_TRUE(going >= 1 && going <= 4);
      // 1:34.5 is written 1345, one minute as 1000 and 34.5 seconds as 345; a remainder of 600 or
      // more would be a minute not carried over.
      int time = number_at(line, b + 80, 4);
      EXPECT_LT(time % 1000, 600) << "minutes × 1000 + tenths of a second";
      EXPECT_TRUE(time >= 550 && time <= 4500) << time;
    }
  }
  EXPECT_GT(blocks_seen, 500);
  EXPECT_GT(passed_over, 0) << "some blocks are races the horse did not finish";
}

// A share of rejected races is asked for so that the choice of rejections must repeat as well.
// Another seed changes the records but not the meeting code, which follows from date and course
// alone.
TEST(SampleLayout, TheSameSeedWritesTheSameBytes) {
  SampleOptions options = ordinary_days();
  options.reject_share = 0.3;
  MeetingDayFiles first = generate_meeting_day(options, 1), again = generate_meeting_day(options, 1);
  EXPECT_EQ(first.race_cards, again.race_cards);
  EXPECT_EQ(first.horse_records, again.horse_records);
  options.seed = 8;
  MeetingDayFiles other = generate_meeting_day(options, 1);
  EXPECT_EQ(other.meeting_code, first.meeting_code);
  EXPECT_NE(other.horse_records, first.horse_records);
}

// With three courses, index / 3 picks the day and index % 3 the course: index 4 is the 15th at
// course 8, and index 6 moves on to Saturday the 21st at course 5.
TEST(SampleLayout, DaysGoThroughTheCoursesThenTheFollowingWeekendDays) {
  SampleOptions options;
  options.course_digits = "580";
  options.first_date = {1996, 12, 14};  // a Saturday
  std::vector<std::string> codes;
  for (int index = 0; index < 7; ++index) codes.push_back(generate_meeting_day(options, index).meeting_code);
  EXPECT_EQ(codes, (std::vector<std::string>{"9612145", "9612148", "9612140", "9612155", "9612158", "9612150",
                                             "9612215"}));
}

// Runs the race frame over generated days and records which races reach the scoring, with their time
// scores.
class RecordingScoring : public RaceScoring {
 public:
  void start_run(const RunContext&) override {}
  // Called only for races the frame lets through, so the recorded numbers are the races that were
  // not rejected, in the order they were run.
  void predict_race(const RunContext&, LoadedRace& race) override {
    predicted.push_back(race.number);
    for (int i = 0; i < race.runner_count; ++i)
      for (int j = 0; j < race.runners[static_cast<std::size_t>(i)].past_race_count; ++j)
        time_scores.push_back(race.runners[static_cast<std::size_t>(i)].past[static_cast<std::size_t>(j)].time_score);
  }
  std::vector<int> predicted;
  std::vector<float> time_scores;
};

// predicted and rejections share the day as their index, and entry r of a day's rejections belongs
// to race r + 1. The time scores of all days are pooled.
struct FrameResult {
  std::vector<std::vector<int>> predicted;  // per day
  std::vector<std::vector<Rejection>> rejections;
  std::vector<float> time_scores;
};

// The folder serves as both data and output folder and must outlive the loop. Each day gets a
// fresh recorder, which keeps the race numbers of different days apart.
FrameResult run_frame(const SampleOptions& options) {
  test::TempFolder folder;
  FrameResult result;
  for (const std::string& code : write_meeting_days(options, folder.path().string())) {
    MemoryRunEnvironment env(folder.prefix(), folder.prefix(), meeting_day_text(code));
    RecordingScoring recorder;
    run_prediction_frame(env, recorder);
    result.predicted.push_back(recorder.predicted);
    result.time_scores.insert(result.time_scores.end(), recorder.time_scores.begin(), recorder.time_scores.end());
  }
  for (int index = 0; index < options.days; ++index)
    result.rejections.push_back(generate_meeting_day(options, index).rejections);
  return result;
}

TEST(SampleDays, OrdinaryRacesAreAllPredictedWithTimeScoresNearTheStandard) {
  SampleOptions options = ordinary_days();
  options.course_digits = "1234567890";
  options.days = 10;
  FrameResult result = run_frame(options);
  for (const std::vector<int>& day : result.predicted)
    EXPECT_EQ(day, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

  // Stops the test on too few scores, which also keeps the divisions below from dividing by zero.
  ASSERT_GT(result.time_scores.size(), 5000u);
  std::size_t within_band = 0, zero = 0;
  for (float score : result.time_scores) {
    EXPECT_LT(std::fabs(score), 8.0f);
    if (std::fabs(score) <= 2.0f) ++within_band;
    // A score of exactly zero is what a past race without a standard time gets; it counts within
    // the band too, so the share of zeros is limited separately.
    if (score == 0.0f) ++zero;
  }
  double share = static_cast<double>(within_band) / static_cast<double>(result.time_scores.size());
  EXPECT_GT(share, 0.8) << "most time scores lie within two seconds of the standard";
  EXPECT_LT(static_cast<double>(zero) / static_cast<double>(result.time_scores.size()), 0.1)
      << "few past races at distances without a standard time";
}

TEST(SampleDays, EveryRaceMeantToBeRejectedIsPassedOverAndOnlyThose) {
  SampleOptions options = ordinary_days();
  options.course_digits = "56";
  options.days = 6;
  options.reject_share = 0.5;
  FrameResult result = run_frame(options);
  std::set<Rejection> kinds;
  for (std::size_t d = 0; d < result.predicted.size(); ++d) {
    std::vector<int> expected;
    for (std::size_t r = 0; r < result.rejections[d].size(); ++r) {
      // Race numbers start at 1 and the index at 0. Expected numbers are collected in ascending
      // order, as the vectors are compared element by element.
      if (result.rejections[d][r] == Rejection::none) expected.push_back(static_cast<int>(r) + 1);
      else kinds.insert(result.rejections[d][r]);
    }
    EXPECT_EQ(result.predicted[d], expected) << "day " << d;
  }
  // Rejection::none never enters the set, so kRejectionKinds has to be the number of real kinds
  // without it.
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kRejectionKinds)) << "every kind of rejection occurs";
}

// The sweep: 242 days hold every pair of finishing time and weight carried of the grid, each race with
// 18 runners of five finished past races, and the frame predicts every race of them.
TEST(SampleDays, SweepDaysStepThroughEveryFinishingTimeAndWeight) {
  SampleOptions options = ordinary_days();
  options.sweep = true;
  options.reject_share = 0.4;  // the sweep passes over no race whatever is asked
  // Rounds up, so that a last day only partly needed still counts. Each day offers 12 × 18 × 5 =
  // 1080 blocks, and 242 days offer 261360.
  const int days = static_cast<int>((kSweepPairs + kSweepPairsPerDay - 1) / kSweepPairsPerDay);
  ASSERT_EQ(days, 242);
  // Ordered by time and then weight, so the first and last elements are the corners of the grid;
  // pairs that occur twice fall together.
  std::set<std::pair<int, int>> pairs;
  for (int index = 0; index < days; ++index) {
    MeetingDayFiles day = generate_meeting_day(options, index);
    std::vector<std::string> horses = lines_of(day.horse_records);
    ASSERT_EQ(horses.size(), 12u * 18u) << "day " << index;
    for (const std::string& line : horses) {
      ASSERT_EQ(line.size(), 637u + 5u * 136u);
      // b counts from 1 and the line has 1317 bytes: the blocks start at 638, 774, 910, 1046 and
      // 1182, and the next value, 1318, ends the loop.
      for (std::size_t b = 638; b < line.size(); b += 136) {
        ASSERT_EQ(line[b + 79 - 1], '0') << "finished";
        pairs.insert({number_at(line, b + 80, 4), number_at(line, b + 84, 3)});
      }
    }
  }
  EXPECT_EQ(static_cast<long>(pairs.size()), kSweepPairs);
  EXPECT_EQ(*pairs.begin(), (std::pair<int, int>{550, 480})) << "0:55.0 carrying 48.0 kg";
  EXPECT_EQ(*pairs.rbegin(), (std::pair<int, int>{3599, 620})) << "3:59.9 carrying 62.0 kg";
  EXPECT_EQ(pairs.count({1000, 550}), 1u) << "1:00.0";
  // 59.9 seconds is 599 and the next tenth is 1000, so the values between them must not occur.
  EXPECT_EQ(pairs.count({600, 550}), 0u) << "no time of 60 seconds and more before the minute";

  // The sweep and the share of rejections stay switched on here, so all twelve races of each day
  // must reach the scoring in spite of the share asked for.
  options.days = 3;
  options.course_digits = "1234567890";
  for (const std::vector<int>& day : run_frame(options).predicted)
    EXPECT_EQ(day, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
}  // namespace pavu::sample
