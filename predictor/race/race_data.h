// The tables of one prediction run: the race list of the day, and the runners and usable past races of
// the race being predicted. Runner i of the files is runners[i - 1]; past race j (1 = most recent
// usable) is past[j - 1].
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pavu {

inline constexpr int kMinRunners = 4;
inline constexpr int kMaxRunners = 18;
inline constexpr int kMaxPastRaces = 5;

// A text field of a horse-record line held in place: its bytes as cut (at most N, fewer only when the line
// ends inside the field), so that loading the runners of a race allocates nothing. Reads as a string_view.
template <std::size_t N>
class FieldText {
 public:
  FieldText() = default;
  FieldText(std::string_view text) { *this = text; }
  FieldText& operator=(std::string_view text) {
    if (text.size() >= N) {
      std::memcpy(bytes_.data(), text.data(), N);  // the whole field, as a line that holds it gives it
      size_ = N;
    } else {
      size_ = static_cast<unsigned char>(text.size());
      if (size_ > 0) std::memcpy(bytes_.data(), text.data(), size_);
    }
    return *this;
  }
  operator std::string_view() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }
  friend bool operator==(const FieldText& a, std::string_view b) { return std::string_view(a) == b; }

 private:
  static_assert(N < 256);
  std::array<char, N> bytes_{};
  unsigned char size_ = 0;
};

// One usable past-race block of a horse-record line, its numbers read leniently in single precision.
struct PastRace {
  float course_number = 0;       // 1..10 in racecourse order
  FieldText<2> year;             // two bytes, as in the file
  FieldText<4> month_day;        // four bytes, MMDD
  float distance = 0;            // hundreds of metres
  float track_code = 0;          // 22 or less turf, above dirt
  float going_code = 0;
  float runners = 0;             // runners in that race
  float finishing_position = 0;
  float popularity_order = 0;
  float finishing_time = 0;      // minutes × 1000 + tenths of a second
  float weight_carried = 0;      // tenths of a kilogram

  // Filled by the time score.
  float adjusted_time = 0;       // seconds, corrected for weight and going
  float time_score = 0;          // standard time minus adjusted time; 0 without a standard time
};

struct Runner {
  // The horse-record line and its four groups of counts, not copied: views into the lines the runner was
  // loaded from, which the run keeps to its end. The name and past races hold their own bytes.
  std::string_view line;
  FieldText<18> horse_name;      // bytes 10-27, 18 bytes (shorter only when the line is)
  float exclusion_code = 0;
  std::array<std::string_view, 4> count_groups;
  float recorded_starts = 0;
  int past_race_count = 0;       // usable past races, 1..5, once the race is loaded
  std::array<PastRace, kMaxPastRaces> past;
};

// A race whose runners passed every selection rule, ready for scoring.
struct LoadedRace {
  int number = 0;                // race number: line number in the race-card file
  std::string summary;           // its 113-byte race summary
  int runner_count = 0;          // n, 4..18
  std::array<Runner, kMaxRunners> runners;
  // Set by the scoring when it passes the race over after all (its track is neither turf nor dirt), so
  // that the run goes on through the next-race step instead of ending as after a written race.
  bool passed_over = false;
};

// The race summaries of the day in race-card line order; race r is summaries[r - 1].
struct RaceList {
  std::vector<std::string> summaries;
  // Horse-record lines of each race as its race-card line announces them (bytes 106-107): the whole
  // number read there, 0 when it is below 1.
  std::vector<int> runner_counts;
  // Index of the first horse-record line of each race, the lines announced by the races before it, and
  // after the last race all lines announced: one more entry than races, so that finding a race's lines
  // costs the same for the last race of a long day as for the first.
  std::vector<std::size_t> first_lines;
};

}  // namespace pavu
