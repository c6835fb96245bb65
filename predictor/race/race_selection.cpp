#include "predictor/race/race_selection.h"

#include <array>
#include <cmath>
#include <iterator>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "predictor/race/race_summary.h"
#include "predictor/race/record_layout.h"

namespace pavu {

namespace {

constexpr float kSingleStartShareLimit = 0.3f;

// Reads the fields of a past-race block through cut(field). A block that holds every field the run reads
// is read straight from its bytes; a shorter one (the line ends inside it) cuts each field to what is
// there. Both give each field's bytes exactly as cut_field gives them.
template <class Read>
decltype(auto) with_block_fields(std::string_view block, Read read) {
  if (block.size() >= kPastRaceFieldsEnd)
    return read([p = block.data()](ByteField f) { return std::string_view(p + f.pos - 1, f.len); });
  return read([block](ByteField f) { return cut_field(block, f); });
}

// Fills the fields of `past` in place (a past race built aside and copied in would be stored field by
// field and then loaded whole, which the processor cannot forward).
void read_block(std::string_view block, PastRace& past) {
  with_block_fields(block, [&past](auto cut) {
    namespace f = past_race_field;
    past.course_number = read_number_f(cut(f::kCourseNumber));
    past.year = cut(f::kYear);
    past.month_day = cut(f::kMonthDay);
    past.distance = read_number_f(cut(f::kDistance));
    past.track_code = read_number_f(cut(f::kTrackCode));
    past.going_code = read_number_f(cut(f::kGoingCode));
    past.runners = read_number_f(cut(f::kRunners));
    past.finishing_position = read_number_f(cut(f::kFinishingPosition));
    past.popularity_order = read_number_f(cut(f::kPopularityOrder));
    past.finishing_time = read_number_f(cut(f::kFinishingTime));
    past.weight_carried = read_number_f(cut(f::kWeightCarried));
    past.adjusted_time = 0;
    past.time_score = 0;
  });
}

bool is_usable(std::string_view block) { return read_number_f(cut_field(block, past_race_field::kStatus)) < 1; }

// The sum of the sixteen three-byte start counts of the four count groups, read straight from the line
// when it holds all four groups, else from each group as cut.
float recorded_starts_of(std::string_view line, const std::array<std::string_view, 4>& count_groups) {
  namespace f = horse_record_field;
  constexpr std::size_t kCounts = std::size(f::kCountGroups) * f::kCountsPerGroup;
  constexpr std::size_t kFirst = f::kCountGroups[0].pos;
  static_assert(f::kCountGroups[3].pos + f::kCountGroups[3].len == kFirst + kCounts * f::kCountLength,
                "the count groups follow one another");
  float starts = 0;
  if (line.size() >= kFirst - 1 + kCounts * f::kCountLength) {
    const char* counts = line.data() + kFirst - 1;
    // Counts of digits and blanks are whole numbers below 1000, and single precision adds sixteen of
    // them exactly, so their sum in whole numbers is the sum the counts give one by one.
    unsigned long long whole = 0, count = 0;
    std::size_t c = 0;
    while (c < kCounts && read_plain_digits(std::string_view(counts + c * f::kCountLength, f::kCountLength), count)) {
      whole += count;
      ++c;
    }
    if (c == kCounts) return static_cast<float>(whole);
    for (c = 0; c < kCounts; ++c)
      starts += read_number_f(std::string_view(counts + c * f::kCountLength, f::kCountLength));
    return starts;
  }
  for (std::string_view group : count_groups)
    for (std::size_t c = 0; c < f::kCountsPerGroup; ++c)
      starts += read_number_f(cut_bytes(group, c * f::kCountLength + 1, f::kCountLength));
  return starts;
}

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
  read_block(cut_past_race_block(line, block), past);
  return past;
}

bool is_usable_block(std::string_view line, int block) { return is_usable(cut_past_race_block(line, block)); }

bool load_runners(std::span<const std::string_view> runner_lines, LoadedRace& race) {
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
    const float starts = recorded_starts_of(runner.line, runner.count_groups);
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
      const std::string_view bytes = cut_past_race_block(runner.line, block);
      if (is_usable(bytes)) {
        read_block(bytes, runner.past[filled++]);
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
  std::span<const std::string_view> lines = horse_records.lines(first, static_cast<std::size_t>(n));
  return load_runners(lines, race);
}

}  // namespace pavu
