/*
 * Builds the race-card and horse-record text of a racing day from a race table that has already
 * been read. horse_runs has to come first: it groups the runner rows by horse, and history_of
 * walks that index backwards to collect what a horse had done before a given race. days_to_write
 * chooses the days, and make_day then turns one of them into fixed-width lines, asking history_of
 * about each runner that was not scratched. Table and index are only read while days are made, and
 * make_day writes to nothing but the output it is given.
 */
#include "tools/import/imported_days.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/racecourse.h"
#include "common/sjis.h"
#include "tools/sample/fixed_record.h"
#include "tools/sample/jra_layout.h"
#include "tools/sample/past_run.h"

namespace pavu::import {

namespace {

using sample::FixedRecord;
namespace card = sample::race_card;

// The most recent races a horse record holds in its past-race blocks.
constexpr std::size_t kBlocks = 5;

// A meeting or day number above 9 does not fit its one character: written as 9 (no part of the
// prediction reads it).
int one_digit(int number) { return std::min(number, 9); }

// A race number above 99 (a table's numbering of races beyond a day's own) in its two characters: 99.
int two_digits(int number) { return std::min(number, 99); }

// Splits a date held as the number yyyymmdd: 19990612 gives year 99, month 6 and day 12.
sample::DateFields date_fields_of(const TableRace& race) {
  return {race.date / 10000 % 100, race.date / 100 % 100, race.date % 100, one_digit(race.meeting_number),
          one_digit(race.day_number)};
}

// Codes 23 to 50 are the ones that fail here, which takes in the dirt codes 23 and 24 of
// track_code; its turf codes end at 18 and its steeplechase code is 51.
bool is_turf_or_steeplechase(int track) { return track <= 22 || track >= 51; }

// The four class codes: the race's own in the place its breed and age code reads (3-year-olds first,
// 4-year-olds and 4-year-olds and up second, 5-year-olds and up third), the others blank.
std::string class_codes(const TableRace& race) {
  // Four codes of three characters each; a race without a class leaves them all blank.
  std::string codes(12, ' ');
  if (race.class_code[0] == ' ') return codes;
  const int age = race.breed_and_age % 10;
  // The last digit decides, so Arab-bred 21 goes where 11 goes, to slot 0; 14 gives slot 2, and
  // other endings take slot 1, characters 3 to 5.
  const std::size_t slot = age == 1 ? 0 : age == 4 ? 2 : 1;
  codes.replace(slot * 3, 3, race.class_code.data(), race.class_code.size());
  return codes;
}

std::string race_card_line(const RaceTable& table, const TableRace& race, int entered) {
  FixedRecord line(card::kLength);
  line.put(card::kCourseCode, race.course_number);
  line.put(card::kYear, race.date / 10000 % 100);
  line.put(card::kMeetingNumber, one_digit(race.meeting_number));
  line.put(card::kDayNumber, one_digit(race.day_number));
  line.put(card::kRaceNumber, two_digits(race.race_number));
  line.put(card::kMonthDay, race.date % 10000);
  line.put(card::kStartHour, race.start_hour);
  line.put(card::kStartMinute, race.start_minute);
  line.put(card::kRaceName, std::string(cut_whole_chars(table.text_of(race), card::kRaceName.width)));
  line.put(card::kBreedAndAge, race.breed_and_age);
  line.put(card::kClassCodes, class_codes(race));
  line.put(card::kDistance, race.metres);
  line.put(card::kTrackCode, race.track);
  line.put(card::kRunners, entered);
  return line.bytes();
}

// day_race is the next race the table does hold; only its day fields are borrowed, while name,
// class, distance and track are not put at all.
std::string missing_race_line(const TableRace& day_race, int race_number) {
  FixedRecord line(card::kLength);
  line.put(card::kCourseCode, day_race.course_number);
  line.put(card::kYear, day_race.date / 10000 % 100);
  line.put(card::kMeetingNumber, one_digit(day_race.meeting_number));
  line.put(card::kDayNumber, one_digit(day_race.day_number));
  line.put(card::kRaceNumber, two_digits(race_number));
  line.put(card::kMonthDay, day_race.date % 10000);
  line.put(card::kRunners, 0);
  return line.bytes();
}

sample::PastRun past_run(const RaceTable& table, const TableRunner& runner) {
  const TableRace& race = table.races()[runner.race];
  sample::PastRun run;
  run.course_number = race.course_number;
  run.date = date_fields_of(race);
  run.race_number = two_digits(race.race_number);
  // Past races carry hundreds of metres with the remainder dropped: 1600 becomes 16 and 1150
  // becomes 11.
  run.distance = race.metres / 100;
  run.track = race.track;
  run.going = race.going;
  // Without a positive field size the race's starters stand in; either is held to two digits.
  run.runners = std::min(race.field_size > 0 ? race.field_size : race.starters, 99);
  run.race_name = std::string(cut_whole_chars(table.text_of(race), sample::past_race::kRaceName.width));
  run.horse_number = runner.number;
  run.finished = runner.kind == RunnerKind::finished;
  run.position = runner.position;
  run.time_field = runner.time;
  run.weight = runner.weight;
  run.popularity = runner.popularity;
  run.win_odds = static_cast<int>(runner.odds);
  return run;
}


}  // namespace

void make_day(const RaceTable& table, const HorseRuns& runs, const DayKey& key,
              const TableDay& day, ImportedDay& out) {
  out.key = key;
  out.code = day_code(key);
  out.race_cards.clear();
  out.horse_records.clear();
  int next_number = 1;
  // Relies on day.races rising by race number. With only races 3 and 5 held, lines are written for
  // 1, 2, 3, 4 and 5; nothing is added after the last race held.
  for (std::uint32_t r : day.races) {
    const TableRace& race = table.races()[r];
    // A race the table does not hold is a line of the day's fields without runners, so that every race
    // keeps its number and the day's heading its date.
    for (; next_number < race.race_number; ++next_number) {
      out.race_cards += missing_race_line(race, next_number);
      out.race_cards += "\r\n";
    }
    next_number = race.race_number + 1;
    auto [first, last] = table.runners_of(r);
    int entered = 0;
    for (std::size_t i = first; i < last; ++i) {
      const TableRunner& runner = table.runners()[i];
      // Skipped before the count, so the runners given on the card equal the horse records written
      // for the race.
      if (runner.kind == RunnerKind::scratched) continue;
      ++entered;
      const RunnerHistory horse = history_of(table, runs, static_cast<std::uint32_t>(i));
      sample::HorseLine line;
      line.race_number = two_digits(race.race_number);
      line.horse_number = runner.number;
      line.name.assign(runner.name.data(), runner.name.size());
      line.weight = runner.weight;
      for (std::size_t g = 0; g < 4; ++g)
        for (std::size_t k = 0; k < 4; ++k) line.counts[g][k] = horse.counts[g][k];
      for (std::size_t b = 0; b < horse.recent_count; ++b) line.past.push_back(past_run(table, table.runners()[horse.recent[b]]));
      out.horse_records += sample::horse_record_line(line);
      out.horse_records += "\r\n";
    }
    // Has to follow the runner loop, which works out entered.
    out.race_cards += race_card_line(table, race, entered);
    out.race_cards += "\r\n";
  }
}

// One race with two or more rows settles it. Scratched rows count as rows here, and a day without
// races gives true.
bool holds_single_runners_only(const RaceTable& table, const TableDay& day) {
  for (std::uint32_t r : day.races) {
    auto [first, last] = table.runners_of(r);
    if (last - first > 1) return false;
  }
  return true;
}

bool is_day_to_write(const RaceTable& table, const TableDay& day, bool season) {
  return day.has_entries || (season && !holds_single_runners_only(table, day));
}

HorseRuns horse_runs(const RaceTable& table) {
  HorseRuns runs;
  const std::vector<TableRunner>& runners = table.runners();
  // A counting sort by horse. Each horse's rows are counted one slot beyond its own, so that the
  // running sum turns counts into starts: two horses with 2 and 3 rows give first = 0, 2, 5.
  runs.first.assign(table.horse_count() + 1, 0);
  for (const TableRunner& runner : runners) ++runs.first[runner.horse + 1];
  for (std::size_t h = 1; h < runs.first.size(); ++h) runs.first[h] += runs.first[h - 1];
  runs.rows.resize(runners.size());
  runs.place.resize(runners.size());
  // A moving copy of the starts, as first itself must stay unchanged. Each runner row has to be
  // reached through the days exactly once for rows and place to mirror each other.
  std::vector<std::uint32_t> next(runs.first.begin(), runs.first.end() - 1);
  // The days in date order give every horse its rows in date order.
  for (const auto& [key, day] : table.days())
    for (std::uint32_t r : day.races) {
      auto [first, last] = table.runners_of(r);
      for (std::size_t i = first; i < last; ++i) {
        const std::uint32_t at = next[runners[i].horse]++;
        runs.rows[at] = static_cast<std::uint32_t>(i);
        runs.place[i] = at;
      }
    }
  return runs;
}

RunnerHistory history_of(const RaceTable& table, const HorseRuns& runs, std::uint32_t row) {
  RunnerHistory history;
  const std::vector<TableRunner>& runners = table.runners();
  const int date = table.races()[runners[row].race].date;
  const std::uint32_t start = runs.first[runners[row].horse];
  // Back from the row: the most recent races first.
  for (std::uint32_t at = runs.place[row]; at-- > start;) {
    // The loop condition has already lowered at, so the row itself is left out; at the horse's
    // first row the loop ends before a lowered value could be used as an index.
    const std::uint32_t earlier = runs.rows[at];
    const TableRunner& runner = runners[earlier];
    const TableRace& race = table.races()[runner.race];
    // Another row of the horse on the same date may stand before this one, yet it is not part of
    // the record before that day.
    if (race.date >= date) continue;
    // Scratched rows, and rows of any other kind than these two, leave neither a count nor a past
    // race.
    if (runner.kind != RunnerKind::finished && runner.kind != RunnerKind::not_finished) continue;
    const bool finished = runner.kind == RunnerKind::finished;
    auto& count = history.counts[static_cast<std::size_t>(sample::record_group(is_turf_or_steeplechase(race.track), race.going))]
                                [static_cast<std::size_t>(sample::record_place(finished, runner.position))];
    if (count < 999) ++count;
    // The loop goes on once five races are kept, so the counts take in all earlier races while
    // recent holds the newest five.
    if (history.recent_count < kBlocks) history.recent[history.recent_count++] = earlier;
  }
  return history;
}

std::vector<const std::pair<const DayKey, TableDay>*> days_to_write(const RaceTable& table, bool season) {
  // The result points at entries of table.days() instead of copying them, so the table must stay
  // in place and unchanged while it is used.
  std::vector<const std::pair<const DayKey, TableDay>*> out;
  for (const auto& entry : table.days())
    if (!entry.second.spoiled && is_day_to_write(table, entry.second, season)) out.push_back(&entry);
  return out;
}

}  // namespace pavu::import
