// A small season written line by line, whose predictions and results are known by construction.
//
// 東京96年12月14日 and 中山96年12月15日 hold three predicted races of six runners each. In every race
// runner k (1 to 6) has three earlier races in which it ran the faster, was the more popular and finished
// the higher the smaller k is, so the predictor ranks the runners 1 to 6 in line order: runner 1 gets
// ◎, runner 2 ○, … runner 6 ×. The horse records of 東京96年12月21日 and 中山96年12月22日 (one race each
// each, a steeplechase, which the predictor passes over) carry the results:
//
//   東京 R1  runners finish 1 2 3 4 5 6          ◎ wins, ◎-○ is first and second
//   東京 R2  runner 2 wins, runner 1 second      ◎ second, ○ wins, ◎-○ hits
//   東京 R3  runner 6 never runs again           result not complete
//   中山 R1  runner 6 wins, 5 second, 1 fourth,  × wins, ◎ out of the first three, no combination hits
//            runner 3 did not finish
//   中山 R2  runner 2's name has two different results that day: ambiguous, not complete
//   中山 R3  runners 5 and 6 bear the same name: ambiguous, not complete
//
// 東京 R1's results appear a second time, unchanged, in 中山96年12月22日's records. Three more days are
// filed and must be skipped: 京都96年12月21日 without its horse-record file, 京都96年12月22日 whose
// horse-record file is short, and 阪神96年12月21日 whose race-card file is empty.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "predictor/race/standard_times.h"
#include "tools/sample/fixed_record.h"
#include "tools/sample/jra_layout.h"
#include "tools/sample/past_run.h"

namespace pavu::test {

struct HandMadeRace {
  int course_number;
  int track;     // track code of the race card and of the runners' earlier races
  int distance;  // metres
  std::string name_word;  // the runners are named name_word + "ゴウ" + k
};

inline const std::vector<HandMadeRace>& tokyo_races() {
  static const std::vector<HandMadeRace> races = {{5, 10, 1600, "アサ"}, {5, 23, 1400, "ビワ"}, {5, 10, 2000, "シオ"}};
  return races;
}
inline const std::vector<HandMadeRace>& nakayama_races() {
  static const std::vector<HandMadeRace> races = {{6, 24, 1800, "ドウ"}, {6, 17, 1600, "エダ"}, {6, 24, 1200, "フジ"}};
  return races;
}

// The 18-byte name field of runner k of a race: katakana, padded with full-width blanks.
inline std::string runner_name(const std::string& word, int k) {
  static const char* digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string name = sjis(word + "ゴウ" + digits[k]);
  while (name.size() < 18) name += sjis("　");
  return name;
}

inline std::string race_card_line(const HandMadeRace& race, int year2, int month_day, int runners, int race_number) {
  namespace r = sample::race_card;
  sample::FixedRecord line(r::kLength);
  line.put(r::kCourseCode, race.course_number);
  line.put(r::kYear, year2);
  line.put(r::kMeetingNumber, 5);
  line.put(r::kDayNumber, 1);
  line.put(r::kRaceNumber, race_number);
  line.put(r::kMonthDay, month_day);
  line.put(r::kStartHour, 10 + race_number);
  line.put(r::kStartMinute, 0);
  line.put(r::kRaceName, sjis("４歳以上５００万下"));
  line.put(r::kBreedAndAge, 13);
  line.put(r::kClassCodes, "   005      ");
  line.put(r::kDistance, race.distance);
  line.put(r::kTrackCode, race.track);
  line.put(r::kRunners, runners);
  return line.bytes();
}

inline sample::DateFields date_of(int year2, int month_day) { return {year2, month_day / 100, month_day % 100, 5, 1}; }

// A finishing-time field (minutes × 1000 + tenths) for a horse `faster` seconds quicker than the
// standard time of the course, surface and distance (hundreds of metres).
inline int time_field(int course_number, bool turf, int distance, double faster) {
  double standard = *standard_time(turf ? Surface::turf : Surface::dirt, course_number, static_cast<float>(distance));
  long tenths = std::lround((standard - faster) * 10.0);
  return static_cast<int>(tenths / 600 * 1000 + tenths % 600);
}

// Runner k of a predicted race: three earlier races at the same course on the same surface, at a
// distance with a standard time, the better the smaller k.
inline std::string predicted_runner_line(const HandMadeRace& race, int race_number, int k) {
  const bool turf = race.track <= 22;
  const int distance = race.course_number == 5 ? (turf ? 16 : 14) : (turf ? 16 : 18);
  sample::HorseLine line;
  line.race_number = race_number;
  line.horse_number = k;
  line.name = runner_name(race.name_word, k);
  line.sex = sjis("牡");
  line.age = 4;
  line.weight = 550;
  line.jockey = sjis("佐藤");
  line.counts[turf ? 0 : 2][3] = 3;
  const int dates[] = {1116, 1102, 1019};
  // Runner 1 stands far above the others, so its first-place rate is near 100 % and theirs 0.
  const double faster = k == 1 ? 4.0 : 1.3 - 0.2 * k;
  for (int month_day : dates) {
    sample::PastRun run;
    run.course_number = race.course_number;
    run.date = date_of(96, month_day);
    run.race_number = 5;
    run.distance = distance;
    run.track = race.track;
    run.going = 1;
    run.runners = 12;
    run.horse_number = k;
    run.position = k;
    run.time_field = time_field(race.course_number, turf, distance, faster);
    run.weight = 550;
    run.popularity = k;
    line.past.push_back(run);
  }
  return sample::horse_record_line(line);
}

// A horse record of a later day whose most recent race is the given result: finished in `position`
// (0: did not finish).
inline std::string result_line(const std::string& name, const HandMadeRace& race, int year2, int month_day,
                               int race_number, int horse_number, int position) {
  sample::HorseLine line;
  line.race_number = 1;
  line.horse_number = 1;
  line.name = name;
  line.sex = sjis("牡");
  line.age = 4;
  line.weight = 550;
  line.jockey = sjis("鈴木");
  line.counts[0][3] = 4;
  sample::PastRun run;
  run.course_number = race.course_number;
  run.date = date_of(year2, month_day);
  run.race_number = race_number;
  run.distance = race.distance / 100;
  run.track = race.track;
  run.going = 1;
  run.runners = 6;
  run.horse_number = horse_number;
  run.finished = position > 0;
  run.position = position;
  run.time_field = position > 0 ? 1350 + position : 0;
  run.weight = 550;
  run.popularity = horse_number;
  line.past.push_back(run);
  return sample::horse_record_line(line);
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes the whole season into `folder`.
inline void write_hand_made_season(const std::filesystem::path& folder) {
  const auto& tokyo = tokyo_races();
  const auto& nakayama = nakayama_races();

  // The two predicted days.
  auto write_day = [&](const std::string& code, const std::vector<HandMadeRace>& races, int month_day,
                       bool twin_names) {
    std::string cards, records;
    for (std::size_t r = 0; r < races.size(); ++r) {
      cards += race_card_line(races[r], 96, month_day, 6, static_cast<int>(r) + 1) + "\r\n";
      for (int k = 1; k <= 6; ++k) {
        std::string line = predicted_runner_line(races[r], static_cast<int>(r) + 1, k);
        // Runner 6 of the last race takes runner 5's name.
        if (twin_names && r + 1 == races.size() && k == 6) line.replace(9, 18, runner_name(races[r].name_word, 5));
        records += line + "\r\n";
      }
    }
    write_bytes(folder / ("R" + code + ".JRA"), cards);
    write_bytes(folder / ("H" + code + ".JRA"), records);
  };
  write_day("9612145", tokyo, 1214, false);
  write_day("9612156", nakayama, 1215, true);

  // Results: {race, runner, position} with position 0 for a race not finished.
  struct Result {
    const HandMadeRace* race;
    int race_number, runner, position, month_day;
  };
  std::vector<Result> first_results = {
      {&tokyo[0], 1, 1, 1, 1214}, {&tokyo[0], 1, 2, 2, 1214}, {&tokyo[0], 1, 3, 3, 1214},
      {&tokyo[0], 1, 4, 4, 1214}, {&tokyo[0], 1, 5, 5, 1214}, {&tokyo[0], 1, 6, 6, 1214},
      {&tokyo[1], 2, 1, 2, 1214}, {&tokyo[1], 2, 2, 1, 1214}, {&tokyo[1], 2, 3, 4, 1214},
      {&tokyo[1], 2, 4, 3, 1214}, {&tokyo[1], 2, 5, 6, 1214}, {&tokyo[1], 2, 6, 5, 1214},
      {&tokyo[2], 3, 1, 2, 1214}, {&tokyo[2], 3, 2, 1, 1214}, {&tokyo[2], 3, 3, 3, 1214},
      {&tokyo[2], 3, 4, 4, 1214}, {&tokyo[2], 3, 5, 5, 1214},  // runner 6 never runs again
      {&nakayama[0], 1, 1, 4, 1215}, {&nakayama[0], 1, 2, 3, 1215}, {&nakayama[0], 1, 3, 0, 1215},
      {&nakayama[0], 1, 4, 5, 1215}, {&nakayama[0], 1, 5, 2, 1215}, {&nakayama[0], 1, 6, 1, 1215},
      {&nakayama[1], 2, 1, 1, 1215}, {&nakayama[1], 2, 2, 2, 1215}, {&nakayama[1], 2, 3, 3, 1215},
      {&nakayama[1], 2, 4, 4, 1215}, {&nakayama[1], 2, 5, 5, 1215}, {&nakayama[1], 2, 6, 6, 1215},
      {&nakayama[2], 3, 1, 1, 1215}, {&nakayama[2], 3, 2, 2, 1215}, {&nakayama[2], 3, 3, 3, 1215},
      {&nakayama[2], 3, 4, 4, 1215}, {&nakayama[2], 3, 5, 5, 1215},  // the name runners 5 and 6 share
  };
  // The later records: 東京 R1 once more, unchanged; 中山 R2 runner 2 with a different result.
  std::vector<Result> second_results(first_results.begin(), first_results.begin() + 6);
  second_results.push_back({&nakayama[1], 2, 2, 5, 1215});

  // The carriers' own race is a steeplechase, which the predictor passes over.
  auto write_carriers = [&](const std::string& code, HandMadeRace race, int month_day,
                            const std::vector<Result>& results, const std::string& stranger) {
    race.track = 52;
    std::string records;
    for (const Result& result : results)
      records += result_line(runner_name(result.race->name_word, result.runner), *result.race, 96, result.month_day,
                             result.race_number, result.runner, result.position) +
                 "\r\n";
    // A horse that ran on none of the predicted days, with a block dated like one of them.
    records += result_line(stranger, tokyo[0], 96, 1214, 1, 7, 1) + "\r\n";
    int lines = static_cast<int>(results.size()) + 1;
    write_bytes(folder / ("R" + code + ".JRA"), race_card_line(race, 96, month_day, lines, 1) + "\r\n");
    write_bytes(folder / ("H" + code + ".JRA"), records);
  };
  write_carriers("9612215", tokyo[0], 1221, first_results, runner_name("ヨソ", 1));
  write_carriers("9612226", nakayama[0], 1222, second_results, runner_name("ヨソ", 2));

  // Days to skip.
  const HandMadeRace kyoto{8, 10, 1600, "キョウ"};
  write_bytes(folder / "R9612218.JRA", race_card_line(kyoto, 96, 1221, 6, 1) + "\r\n");
  write_bytes(folder / "R9612228.JRA", race_card_line(kyoto, 96, 1222, 6, 1) + "\r\n");
  std::string short_records;
  for (int k = 1; k <= 3; ++k) short_records += predicted_runner_line(kyoto, 1, k) + "\r\n";
  write_bytes(folder / "H9612228.JRA", short_records);
  write_bytes(folder / "R9612219.JRA", "");
  write_bytes(folder / "H9612219.JRA", "");
}

}  // namespace pavu::test
