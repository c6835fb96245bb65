// Writes realistic meeting days for trying out and measuring the predictor: the race-card file and the
// horse-record file of each day, with runners whose past races land near the standard times, and a
// chosen share of races of the kinds the predictor passes over. Days are made on their own, or as a
// season: one population of horses running week after week, so that later days' horse records carry
// the finishing positions of earlier days.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/sample/past_run.h"
#include "tools/sample/sample_calendar.h"

namespace pavu::sample {

// Why a generated race cannot be predicted; `none` for an ordinary race.
enum class Rejection {
  none,
  too_few_runners,         // 3 runners
  too_many_runners,        // 19 runners
  arab_bred,
  steeplechase,
  excluded_runner,         // one runner with exclusion code 1 or 2
  runner_without_starts,   // a race of debutants
  course_out_of_range,     // a past race at a course number outside 1 to 10
  single_start_runners,    // 30 % or more of the runners have one start
};
inline constexpr int kRejectionKinds = 8;  // the kinds after `none`

struct SampleOptions {
  int days = 3;
  std::uint32_t seed = 1;
  // Racecourse digits ('1'..'9', '0') the days go through in turn, each date taking every course once
  // before the next date; empty means all ten.
  std::string course_digits;
  // The first meeting day; later dates are the following Saturdays and Sundays.
  CalendarDate first_date;
  double reject_share = 0.15;  // chance of each race to be one of the rejected kinds
  int runners = 0;             // 0: 8 to 16 runners per race; else every ordinary race has this many
  // One population of horses over all days instead of days made on their own.
  bool season = false;
  // In a season: horses differ in ability, so that the better horses both ran faster before and
  // finish in front more often. Without it every horse is as good as any other and finishing orders
  // are pure chance.
  bool form = true;
  // Days made on their own whose past races step through every pair of finishing time and weight
  // carried (time_sweep.h), kSweepPairsPerDay pairs a day from day 0 on: every race has 18 runners of
  // five finished past races and none is of a kind the predictor passes over.
  bool sweep = false;
};

inline constexpr int kRacesPerDay = 12;
inline constexpr long kSweepPairsPerDay = kRacesPerDay * 18 * 5;

// A runner of a season's race as a race table tells it: what its horse-record line does not say of the
// race it runs today.
struct SampledRunner {
  std::string name;                  // Shift-JIS, as the horse-record line writes it
  int weight = 0;                    // to carry today, tenths of a kilogram
  bool excluded = false;             // the runner with an exclusion code, who does not run
  std::optional<PastRun> run;        // the race as it joins the horse's record; empty when it did not run
  std::vector<PastRun> before_season;  // on the day a horse is first entered: the runs it brought along
};

struct MeetingDayFiles {
  std::string meeting_code;          // e.g. 9612155
  std::string race_cards;            // content of R<code>.JRA: Shift-JIS lines ended by CR LF
  std::string horse_records;         // content of H<code>.JRA
  std::vector<Rejection> rejections; // per race, in race order
  // In a season, the finishing position of every runner, per race in race order and runner in line
  // order; 0 for a runner that did not finish or did not run. Empty for days made on their own.
  std::vector<std::vector<int>> finishing_positions;
  // In a season, every runner per race in race order and runner in line order, for the race tables.
  std::vector<std::vector<SampledRunner>> runners;
};

// Day `index` (from 0) of the options, made on its own (the options' season setting is not used).
// Depends on the options and the index only, so a day can be made again on its own and a seed always
// gives the same bytes.
MeetingDayFiles generate_meeting_day(const SampleOptions& options, int index);

// Writes every day of the options, on their own or as a season, into the folder (created when missing)
// and returns their meeting codes; `written`, when given, is handed each day once its files are in
// place (its meeting code, and for the race tables what it holds). Each file is written whole
// (WholeFile), the horse records first, so that a day whose race cards are in place, and so listed,
// always has its horse records: a full disk or an interrupt leaves every earlier file as it was. Throws
// FileError naming the file when one cannot be written.
std::vector<std::string> write_meeting_days(const SampleOptions& options, const std::string& folder,
                                            const std::function<void(const MeetingDayFiles& day)>& written = {});

}  // namespace pavu::sample
