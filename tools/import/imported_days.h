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

// Every horse's rows in date order, so that any runner's record can be worked out on its own: once made,
// every day can be made on its own, in any order and at the same time as others.
struct HorseRuns {
  std::vector<std::uint32_t> first;  // per horse: where its rows start in `rows` (one more at the end)
  std::vector<std::uint32_t> rows;   // runner rows, horse by horse, each horse's in date order
  std::vector<std::uint32_t> place;  // per runner row: its place in `rows`
};
HorseRuns horse_runs(const RaceTable& table);

// The horse record of a runner row as it stood before the date of its race: the races its horse ran
// on earlier dates.
RunnerHistory history_of(const RaceTable& table, const HorseRuns& runs, std::uint32_t row);

// The days to write that no bad row spoiled, in date order (racecourse order within a date).
std::vector<const std::pair<const DayKey, TableDay>*> days_to_write(const RaceTable& table, bool season);

// The race-card and horse-record files of one day.
void make_day(const RaceTable& table, const HorseRuns& runs, const DayKey& key,
              const TableDay& day, ImportedDay& out);

}  // namespace pavu::import
