// Race selection and runner loading: which races of the day can be predicted, and for those the runners
// with their usable past races, read from the horse-record file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "predictor/race/race_data.h"
#include "predictor/race/race_files.h"

namespace pavu {

// Arab-bred (breed text アラ…) or steeplechase (track text or breed text 障害) by the race summary.
bool is_arab_or_steeplechase(std::string_view summary);

// The past-race count of a runner's recorded starts: the whole starts, at most 5. A sum below 1,
// negative or fractional, gives 0, so such a runner rejects its race.
int past_race_count_of(float recorded_starts);

// The fields of past-race block k (1 = the horse's most recent race) of a horse-record line; a block
// past the end of the line reads as empty.
PastRace read_past_race(std::string_view line, int block);

// Whether past-race block k counts: its status reads below 1.
bool is_usable_block(std::string_view line, int block);

// Loads the runners of a race from its horse-record lines, in order, and applies the rules that need
// them: exclusion codes 1 and 2, runners without recorded starts, a share of single-start runners of 0.3
// or more, and past races passed over until a runner has none left. False when the race is not to be
// predicted; race.runner_count is the number of lines. Each runner's line is the view runner_lines holds,
// so the bytes it views must outlive the race.
bool load_runners(std::span<const std::string_view> runner_lines, LoadedRace& race);

// Selection and loading of race r (from 1) of the list into a cleared race. A race with fewer than 4 or
// more than 18 runners is rejected without opening the horse-record file; an Arab-bred or steeplechase
// race after the lines of the races before it have been passed over. Throws FileError when the
// horse-record file is missing or ends early.
bool load_race(const RaceList& races, int race_number, HorseRecordFile& horse_records, LoadedRace& race);

}  // namespace pavu
