#include "predictor/race/race_selection.h"

#include <cmath>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "predictor/race/race_summary.h"

namespace pavu {

namespace {

// Horse-record fields.
constexpr ByteField kHorseName{10, 18};
constexpr ByteField kExclusionCode{166, 1};
constexpr ByteField kCountGroups[4] = {{362, 12}, {374, 12}, {386, 12}, {398, 12}};
constexpr std::size_t kCountsPerGroup = 4, kCountLength = 3;

// Past-race block fields: offset from the block's first byte (0) and width.
constexpr ByteField kCourseNumber{0, 2};
constexpr ByteField kYear{2, 2};
constexpr ByteField kMonthDay{10, 4};
constexpr ByteField kDistance{17, 2};
constexpr ByteField kTrackCode{21, 2};
// The going code and the runner count overlap in one byte; both are read as two-byte numbers.
constexpr ByteField kGoingCode{31, 2};
constexpr ByteField kRunnersInRace{32, 2};
constexpr ByteField kFinishingPosition{75, 2};
constexpr ByteField kStatus{79, 1};
constexpr ByteField kFinishingTime{80, 4};
constexpr ByteField kWeightCarried{84, 3};
constexpr ByteField kPopularityOrder{120, 2};

constexpr float kSingleStartShareLimit = 0.3f;

std::size_t block_start(int block) {
  return kFirstPastRaceBlock + kPastRaceBlockLength * static_cast<std::size_t>(block - 1);
}

std::string_view block_field(std::string_view line, int block, ByteField f) {
  return cut_bytes(line, block_start(block) + f.pos, f.len);
}

float block_number(std::string_view line, int block, ByteField f) { return read_number_f(block_field(line, block, f)); }

}  // namespace

bool is_arab_or_steeplechase(std::string_view summary) {
  static const std::string arab = sjis("アラ"), steeplechase = sjis("障害");
  return cut_bytes(summary, 22, 4) == arab || cut_bytes(summary, 18, 4) == steeplechase ||
         cut_bytes(summary, 28, 4) == steeplechase;
}

int past_race_count_of(float recorded_starts) {
  if (!(recorded_starts >= 1)) return 0;
  if (recorded_starts >= kMaxPastRaces) return kMaxPastRaces;
  return static_cast<int>(std::floor(recorded_starts));
}

PastRace read_past_race(std::string_view line, int block) {
  PastRace past;
  past.course_number = block_number(line, block, kCourseNumber);
  past.year = std::string(block_field(line, block, kYear));
  past.month_day = std::string(block_field(line, block, kMonthDay));
  past.distance = block_number(line, block, kDistance);
  past.track_code = block_number(line, block, kTrackCode);
  past.going_code = block_number(line, block, kGoingCode);
  past.runners = block_number(line, block, kRunnersInRace);
  past.finishing_position = block_number(line, block, kFinishingPosition);
  past.popularity_order = block_number(line, block, kPopularityOrder);
  past.finishing_time = block_number(line, block, kFinishingTime);
  past.weight_carried = block_number(line, block, kWeightCarried);
  return past;
}

bool is_usable_block(std::string_view line, int block) { return block_number(line, block, kStatus) < 1; }

bool load_runners(std::span<const std::string> runner_lines, LoadedRace& race) {
  const int n = static_cast<int>(runner_lines.size());
  if (n > kMaxRunners) return false;
  race.runner_count = n;

  int single_start_runners = 0;
  for (int i = 1; i <= n; ++i) {
    Runner& runner = race.runners[i - 1];
    runner.line = runner_lines[i - 1];
    runner.horse_name = cut_field(runner.line, kHorseName);
    runner.exclusion_code = read_number_f(cut_field(runner.line, kExclusionCode));
    for (std::size_t g = 0; g < 4; ++g) runner.count_groups[g] = cut_field(runner.line, kCountGroups[g]);
    if (runner.exclusion_code == 1 || runner.exclusion_code == 2) return false;
    float starts = 0;
    for (std::string_view group : runner.count_groups)
      for (std::size_t c = 0; c < kCountsPerGroup; ++c) starts += read_number_f(cut_bytes(group, c * kCountLength + 1, kCountLength));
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
