#include "predictor/race/race_selection.h"

#include <cmath>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "predictor/race/race_summary.h"
#include "predictor/race/record_layout.h"

namespace pavu {

namespace {

constexpr float kSingleStartShareLimit = 0.3f;

float block_number(std::string_view line, int block, ByteField f) { return read_number_f(cut_block_field(line, block, f)); }

}  // namespace

bool is_arab_or_steeplechase(std::string_view summary) {
  static const std::string arab = sjis("アラ"), steeplechase = sjis("障害");
  // The breed text starts with its breed (アラ系…, サラ系…) and holds 障害 after it for a steeplechase.
  const std::size_t breed = summary_field::kBreedAndAge.pos;
  return cut_bytes(summary, breed, 4) == arab || cut_field(summary, summary_field::kTrack) == steeplechase ||
         cut_bytes(summary, breed + 6, 4) == steeplechase;
}

int past_race_count_of(float recorded_starts) {
  if (!(recorded_starts >= 1)) return 0;
  if (recorded_starts >= kMaxPastRaces) return kMaxPastRaces;
  return static_cast<int>(std::floor(recorded_starts));
}

PastRace read_past_race(std::string_view line, int block) {
  PastRace past;
  namespace f = past_race_field;
  past.course_number = block_number(line, block, f::kCourseNumber);
  past.year = std::string(cut_block_field(line, block, f::kYear));
  past.month_day = std::string(cut_block_field(line, block, f::kMonthDay));
  past.distance = block_number(line, block, f::kDistance);
  past.track_code = block_number(line, block, f::kTrackCode);
  past.going_code = block_number(line, block, f::kGoingCode);
  past.runners = block_number(line, block, f::kRunners);
  past.finishing_position = block_number(line, block, f::kFinishingPosition);
  past.popularity_order = block_number(line, block, f::kPopularityOrder);
  past.finishing_time = block_number(line, block, f::kFinishingTime);
  past.weight_carried = block_number(line, block, f::kWeightCarried);
  return past;
}

bool is_usable_block(std::string_view line, int block) { return block_number(line, block, past_race_field::kStatus) < 1; }

bool load_runners(std::span<const std::string> runner_lines, LoadedRace& race) {
  const int n = static_cast<int>(runner_lines.size());
  if (n > kMaxRunners) return false;
  race.runner_count = n;

  int single_start_runners = 0;
  for (int i = 1; i <= n; ++i) {
    Runner& runner = race.runners[i - 1];
    runner.line = runner_lines[i - 1];
    namespace f = horse_record_field;
    runner.horse_name = cut_field(runner.line, f::kHorseName);
    runner.exclusion_code = read_number_f(cut_field(runner.line, f::kExclusionCode));
    for (std::size_t g = 0; g < 4; ++g) runner.count_groups[g] = cut_field(runner.line, f::kCountGroups[g]);
    if (runner.exclusion_code == 1 || runner.exclusion_code == 2) return false;
    float starts = 0;
    for (std::string_view group : runner.count_groups)
      for (std::size_t c = 0; c < f::kCountsPerGroup; ++c)
        starts += read_number_f(cut_bytes(group, c * f::kCountLength + 1, f::kCountLength));
    runner.recorded_starts = starts;
    runner.past_race_count = past_race_count_of(starts);
    if (runner.past_race_count == 0) return false;
    if (runner.past_race_count == 1) ++single_start_runners;
  }
  if (n == 0 || static_cast<float>(single_start_runners) / static_cast<float>(n) >= kSingleStartShareLimit) return false;

  for (int i = 1; i <= n; ++i) {
    Runner& runner = race.runners[i - 1];
    // Fill the runner's slots with its usable blocks, newest first. Every block passed over costs one
    // past race, so the slots are filled from further back than the count finally used.
    const int slots = runner.past_race_count;
    int filled = 0;
    for (int block = 1; filled < slots; ++block) {
      if (is_usable_block(runner.line, block)) {
        runner.past[filled++] = read_past_race(runner.line, block);
      } else if (--runner.past_race_count == 0) {
        return false;
      }
    }
  }
  return true;
}

bool load_race(const RaceList& races, int race_number, HorseRecordFile& horse_records, LoadedRace& race) {
  const std::string& summary = races.summaries[race_number - 1];
  race.number = race_number;
  race.summary = summary;
  float n = summary_runner_count(summary);
  if (n < kMinRunners || n > kMaxRunners) return false;

  // Open the file and pass over the lines of the races before this one, then decide on breed and track.
  std::size_t first = first_horse_record_line(races, race_number);
  horse_records.lines(0, first);
  if (is_arab_or_steeplechase(summary)) return false;
  // Two bytes hold no fraction of 4 or more, so n is whole here.
  std::span<const std::string> lines = horse_records.lines(first, static_cast<std::size_t>(n));
  return load_runners(lines, race);
}

}  // namespace pavu
