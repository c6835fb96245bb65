// The meeting days made from race tables, in the layouts of the race-card and horse-record files: the
// race-card line of every race, and for every entered runner a horse-record line whose past-race blocks
// and record counts come from the same horse's rows in races before that day.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/import/race_table.h"

namespace pavu::import {

struct ImportedDay {
  DayKey key;
  std::string code;           // meeting code
  std::string race_cards;     // content of R<code>.JRA
  std::string horse_records;  // content of H<code>.JRA
};

// Whether a day is one to write: a day with entries (the days to predict), or with `season` every day
// but one whose every race holds a single runner: rows of horses' own records (a horse's earlier races
// as a table of its own gives them), not of whole races, and nothing the predictor could predict.
bool is_day_to_write(const RaceTable& table, const TableDay& day, bool season);
bool holds_single_runners_only(const RaceTable& table, const TableDay& day);

// A runner's horse record as it stood before the date of its race: its record counts and its most recent
// races (runner rows, most recent first).
struct RunnerHistory {
  std::array<std::array<std::uint16_t, 4>, 4> counts{};
  std::array<std::uint32_t, 5> recent{};
  std::uint8_t recent_count = 0;
};

// The history of every runner row, made in one walk over the dates: a day's races join the records of
// its runners for the dates after it. Once made, every day can be made on its own, in any order.
std::vector<RunnerHistory> runner_histories(const RaceTable& table);

// The days to write that no bad row spoiled, in date order (racecourse order within a date).
std::vector<const std::pair<const DayKey, TableDay>*> days_to_write(const RaceTable& table, bool season);

// The race-card and horse-record files of one day.
void make_day(const RaceTable& table, const std::vector<RunnerHistory>& histories, const DayKey& key,
              const TableDay& day, ImportedDay& out);

}  // namespace pavu::import
