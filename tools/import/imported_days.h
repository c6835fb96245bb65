// The meeting days made from race tables, in the layouts of the race-card and horse-record files: the
// race-card line of every race, and for every entered runner a horse-record line whose past-race blocks
// and record counts come from the same horse's rows in races before that day.
#pragma once

#include <functional>
#include <string>

#include "tools/import/race_table.h"

namespace pavu::import {

struct ImportedDay {
  DayKey key;
  std::string code;           // meeting code
  std::string race_cards;     // content of R<code>.JRA
  std::string horse_records;  // content of H<code>.JRA
};

// Whether a day is one to write: a day with entries (the days to predict), or with `season` every day.
bool is_day_to_write(const TableDay& day, bool season);

// Makes every day to write that no bad row spoiled, in date order (racecourse order within a date), and
// hands each to `take`. The horse records of a day hold only races of earlier dates.
void make_days(const RaceTable& table, bool season, const std::function<void(ImportedDay&)>& take);

}  // namespace pavu::import
