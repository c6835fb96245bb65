/*
 * Lays out one runner and its past races as a fixed-width line, and maps a start to its indexes in
 * the record counts. The line begins as blanks, so a field that is skipped stays blank.
 */
#include "tools/sample/past_run.h"

#include <algorithm>

#include "tools/sample/fixed_record.h"
#include "tools/sample/jra_layout.h"

namespace pavu::sample {

// Going 3 and above counts as soft: dirt at going 3 gives 2 + 1 = 3.
int record_group(bool turf, int going) { return (turf ? 0 : 2) + (going >= 3 ? 1 : 0); }

// A finisher's position must be at least 1, as 0 would give index -1. Seventh gives min(7, 4) - 1
// = 3, the place unfinished runs share.
int record_place(bool finished, int position) { return finished ? std::min(position, 4) - 1 : 3; }

std::string horse_record_line(const HorseLine& horse) {
  namespace h = horse_record;
  namespace p = past_race;
  // Blocks start at byte 638, so two past runs make 637 + 2 × 136 = 909 bytes.
  FixedRecord line(h::kFirstBlock - 1 + horse.past.size() * h::kBlockLength);
  line.put(h::kRaceNumber, horse.race_number);
  line.put(h::kHorseNumber, horse.horse_number);
  line.put(h::kHorseName, horse.name);
  line.put(h::kSex, horse.sex);
  line.put(h::kAge, horse.age);
  line.put(h::kWeightToday, horse.weight);
  line.put(h::kJockey, horse.jockey);
  line.put(h::kExclusionCode, horse.exclusion);
  // Group 2, place 1 lands at byte 362 + 24 + 3 = 389.
  for (std::size_t g = 0; g < 4; ++g)
    for (std::size_t k = 0; k < 4; ++k) line.put(FixedRecord::shifted(h::kCount, 12 * g + 3 * k), horse.counts[g][k]);

  for (std::size_t b = 0; b < horse.past.size(); ++b) {
    const PastRun& run = horse.past[b];
    auto put = [&](const Field& field, auto value) { line.put(FixedRecord::shifted(field, b * h::kBlockLength), value); };
    put(p::kCourseNumber, run.course_number);
    put(p::kYear, run.date.year2);
    put(p::kMeetingNumber, run.date.meeting_number);
    put(p::kDayNumber, run.date.day_number);
    put(p::kRaceNumber, run.race_number);
    put(p::kMonthDay, run.date.month * 100 + run.date.day);
    put(p::kDistance, run.distance);
    put(p::kTrackCode, run.track);
    put(p::kGoingCode, run.going);
    put(p::kRunners, run.runners);
    put(p::kRaceName, run.race_name);
    put(p::kHorseNumber, run.horse_number);
    put(p::kStatus, run.finished ? 0 : 1);
    put(p::kWeightCarried, run.weight);
    put(p::kPopularityOrder, run.popularity);
    // Unknown odds must be skipped, since the zero-filled field would turn 0 into 00000 instead of
    // blanks.
    if (run.win_odds > 0) put(p::kWinOdds, run.win_odds);
    if (run.finished) {
      put(p::kFinishingPosition, run.position);
      put(p::kFinishingTime, run.time_field);
    }
  }
  return line.bytes();
}

}  // namespace pavu::sample
