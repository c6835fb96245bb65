// What a generated race is: its age and class condition, surface, distance and track, its runner count
// and whether it is meant to be one the predictor passes over; with the race-card line that announces it
// and the times a horse runs at its courses and distances.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "predictor/race/standard_times.h"
#include "tools/sample/sample_calendar.h"
#include "tools/sample/sample_generator.h"
#include "tools/sample/sample_random.h"

namespace pavu::sample {

enum class Age { three, four_and_up, five_and_up };

struct RaceClass {
  std::string_view code;     // class code of the race card
  std::string_view name;     // as the race name writes it
  double level;              // seconds the field typically runs faster than the standard time
  int rank;                  // 0 maiden and debut, 1 500万下 … 4 open: the class a winner moves up from
};

inline constexpr RaceClass kDebut{"701", "新馬", -0.8, 0};
inline constexpr RaceClass kMaiden{"703", "未勝利", -0.5, 0};
inline constexpr RaceClass k500{"005", "５００万下", -0.1, 1};
inline constexpr RaceClass k900{"009", "９００万下", 0.2, 2};
inline constexpr RaceClass k1500{"015", "１５００万下", 0.5, 3};
inline constexpr RaceClass kOpen{"999", "オープン", 0.8, 4};

struct Condition {
  Age age;
  RaceClass race_class;
  bool feature;  // a named race
};

struct RacePlan {
  int number = 0;
  Condition condition;
  bool arab_bred = false;
  bool steeplechase = false;
  Surface surface = Surface::turf;
  int distance = 0;       // metres
  int track = 0;
  int runners = 0;
  Rejection rejection = Rejection::none;
  std::string condition_text;  // age and class as a race name writes it (Shift-JIS)
};

// The race `number` of a day at a course: its condition by race number, then its rejection kind (drawn
// with the options' share), surface, distance, track and runner count.
RacePlan plan_race(int number, int course_number, const SampleOptions& options, Random& random);

// The racecourse digits the days go through in turn: the options' own, or all ten.
std::string course_digits(const SampleOptions& options);

// The race-card line of a planned race (107 bytes, without line end).
std::string race_card_line(const RacePlan& plan, int course_number, const DateFields& today, Random& random);

// A track code of the surface at the course: turf inner or outer course, left- or right-handed.
int track_code(Surface surface, int course_number, Random& random);

// A distance near `around` (hundreds of metres) that the standard times list for the course, or any
// they list.
int distance_near(Surface surface, int course_number, int around, Random& random);

// Going code 1 to 4, good going most often.
int going_code(Random& random);

// The finishing time in seconds of a horse that ran `performance` seconds better than the standard
// time, on the going and with the weight it carried (tenths of a kilogram); and as the file writes it,
// minutes × 1000 + tenths of a second.
double finishing_seconds_of(Surface surface, int course_number, int distance, int going, int weight,
                            double performance);
int finishing_time_field(double seconds);

int clamp_weight(int tenths);


// A new horse name from the words, not in `used` (and then added to it), padded with full-width blanks
// to 18 bytes. Throws std::runtime_error when the words give no unused name.
std::string horse_name(const std::vector<std::string>& words, Random& random, std::set<std::string>& used);

}  // namespace pavu::sample
