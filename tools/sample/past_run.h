// A horse-record line as the sample writer fills it: the horse of today's race, its record counts and
// its most recent past races, each past race a plain record of what the block holds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/sample/sample_calendar.h"

namespace pavu::sample {

// One race a horse ran, as its past-race block writes it.
struct PastRun {
  int course_number = 0;   // 1 to 10; anything else only in a race meant to be passed over
  DateFields date;
  int race_number = 0;
  int distance = 0;        // hundreds of metres
  int track = 0;
  int going = 0;
  int runners = 0;
  std::string race_name;   // at most 20 bytes
  int horse_number = 0;
  bool finished = true;    // a race not finished has status 1, no position and no time
  int position = 0;
  int time_field = 0;      // minutes × 1000 + tenths of a second
  int weight = 0;          // tenths of a kilogram
  int popularity = 0;
  int win_odds = 0;        // tenths; 0 when not known (the field is then left blank)
};

// The record split into four groups (turf on good going, turf on soft, dirt on good, dirt on soft),
// each counting first, second and third places and the rest.
using RecordCounts = std::array<std::array<int, 4>, 4>;

// The group and place of a start in the record counts.
int record_group(bool turf, int going);
int record_place(bool finished, int position);

struct HorseLine {
  int race_number = 0;
  int horse_number = 0;
  std::string name;        // 18 bytes
  std::string sex;
  int age = 0;
  int weight = 0;          // today, tenths of a kilogram
  std::string jockey;
  int exclusion = 0;
  RecordCounts counts{};
  std::vector<PastRun> past;  // most recent first, at most five
};

// The horse-record line (without line end): the horse's fields and one 136-byte block per past run.
std::string horse_record_line(const HorseLine& horse);

}  // namespace pavu::sample
