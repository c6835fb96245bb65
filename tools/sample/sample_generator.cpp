/*
 * Makes up meeting days and writes each as a race-card file and a horse-record file. A day is
 * built race by race: the plan, its card line, the runners, their adjustment to the planned
 * rejection kind, then one record line per runner with past runs drawn around today's race. One
 * random stream runs through a whole day, so the order of the draws is part of the result: adding,
 * dropping or moving one changes what follows it. The writing loop takes its days from here or
 * from a season object that lives across the days.
 */
#include "tools/sample/sample_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include "common/data_file_names.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "common/whole_file.h"
#include "tools/sample/jra_layout.h"
#include "tools/sample/past_run.h"
#include "tools/sample/race_plan.h"
#include "tools/sample/sample_names.h"
#include "tools/sample/season_generator.h"
#include "tools/sample/time_sweep.h"

namespace pavu::sample {

namespace {

namespace chr = std::chrono;

// ---- Runners ----------------------------------------------------------------------------------------

struct Horse {
  double ability = 0;     // seconds better than its class
  std::string name, sex;
  int age = 0;
  int weight = 0;         // tenths of a kilogram, today
  int starts = 0;
  int exclusion = 0;
};

// Draws a runner that fits the age and class condition of the race; its name is added to
// `used_names`.
Horse make_horse(const RacePlan& plan, Random& random, std::set<std::string>& used_names) {
  static const std::string colt = sjis("牡"), filly = sjis("牝"), gelding = sjis("セ");
  Horse horse;
  horse.ability = random.normal(0.0, 0.7);
  horse.name = horse_name(horse_name_words(), random, used_names);
  const Condition& c = plan.condition;
  double sex = random.uniform();
  // From age four on this gives 58 % colts, 30 % fillies and 12 % geldings; three-year-olds have
  // no geldings, and the remaining 42 % are fillies.
  horse.sex = sex < 0.58 ? colt : (sex < 0.88 || c.age == Age::three) ? filly : gelding;
  horse.age = c.age == Age::three ? 3 : c.age == Age::four_and_up ? random.between(4, 7) : random.between(5, 8);
  // Tenths of a kilogram: an older filly starts from 570 - 20 = 550, and in a feature race the
  // draw moves her to between 520 and 570.
  int base = (c.age == Age::three ? 550 : 570) - (horse.sex == filly ? 20 : 0);
  if (c.feature) base += 5 * random.between(-6, 4);  // handicaps and weight-for-age allowances
  horse.weight = clamp_weight(base);
  // Debutants have no starts and other three-year-olds at most ten. For older horses the larger of
  // two draws favours long careers, and taking off up to three leaves 1 to 30.
  if (c.race_class.code == kDebut.code) horse.starts = 0;
  else if (c.age == Age::three) horse.starts = c.race_class.code == kMaiden.code ? random.between(1, 9) : random.between(2, 10);
  else horse.starts = std::max(random.between(4, 30), random.between(4, 30)) - random.between(0, 3);
  return horse;
}

// Keeps the share of runners with one start below 30 %, or, for the race meant to be rejected for them,
// raises it above.
void adjust_single_starts(std::vector<Horse>& horses, bool reject, Random& random) {
  // Needs at least one runner: with none, neither loop below would end. The count is taken anew
  // after each change.
  int n = static_cast<int>(horses.size());
  auto singles = [&] {
    return static_cast<int>(std::count_if(horses.begin(), horses.end(), [](const Horse& h) { return h.starts == 1; }));
  };
  // Whole-number arithmetic for a share above 30 %: of 10 runners, 4 end with one start. A draw
  // that hits a horse already counted changes nothing and the loop draws again.
  if (reject) {
    while (10 * singles() <= 3 * n) horses[static_cast<std::size_t>(random.between(0, n - 1))].starts = 1;
  } else {
    // Lifts one horse at a time, from the front, until the share is below 30 %: of 10 runners, at
    // most 2 keep a single start.
    while (10 * singles() >= 3 * n)
      for (Horse& horse : horses)
        if (horse.starts == 1) {
          horse.starts = 2;
          break;
        }
  }
}

// One horse-record line: the horse, its counts and its most recent past races (at most five), made up
// on the spot around today's race. With a sweep position, every past race is finished and takes the
// next pair of finishing time and weight carried from it.
std::string day_horse_record_line(const RacePlan& plan, const Horse& horse, int horse_number, int today_course,
                                  chr::sys_days today, bool out_of_range_course, Random& random,
                                  long* sweep_next) {
  HorseLine line;
  line.race_number = plan.number;
  line.horse_number = horse_number;
  line.name = horse.name;
  line.sex = horse.sex;
  line.age = horse.age;
  line.weight = horse.weight;
  line.jockey = random.pick(jockey_names());
  line.exclusion = horse.exclusion;

  // Starts beyond these five have no block of their own and enter only the counts at the end.
  int blocks = std::min(horse.starts, 5);
  bool maiden = plan.condition.race_class.code == kMaiden.code;
  double level = plan.condition.race_class.level + (plan.condition.age == Age::three ? -0.2 : 0.0);

  // Blocks passed over by the predictor (a race the horse did not finish) never leave it without a
  // usable one: the last block is always a finished race.
  std::vector<bool> unfinished(static_cast<std::size_t>(blocks), false);
  // The draw comes before the sweep test, so a sweep takes as many random numbers here as an
  // ordinary day.
  for (int b = 0; b + 1 < blocks; ++b) unfinished[static_cast<std::size_t>(b)] = random.chance(0.06) && !sweep_next;
  // Picks the most recent finished run to carry the impossible course number. A horse without past
  // runs has no such block and the index stays -1.
  int out_of_range_block = -1;
  if (out_of_range_course)
    for (int b = 0; b < blocks && out_of_range_block < 0; ++b)
      if (!unfinished[static_cast<std::size_t>(b)]) out_of_range_block = b;

  chr::sys_days date = today;
  for (int b = 0; b < blocks; ++b) {
    // Also drawn for the first block, where it is then replaced: 72 % of the horses come back
    // after 2 to 8 weeks, 20 % after 9 to 26 and 8 % after 27 to 52.
    int weeks = random.between(2, 9);
    if (b == 0) {
      double rest = random.uniform();
      weeks = rest < 0.72 ? random.between(2, 8) : rest < 0.92 ? random.between(9, 26) : random.between(27, 52);
    }
    // The date moves back from block to block, so the runs are listed newest first and lie at
    // least 14 days apart.
    date -= chr::days{7 * weeks + random.between(0, 1)};

    PastRun run;
    run.date = date_fields(date);
    int course = random.chance(0.45) ? today_course : random.between(1, 10);
    Surface surface = random.chance(0.75) ? plan.surface : (plan.surface == Surface::turf ? Surface::dirt : Surface::turf);
    int distance = distance_near(surface, course, plan.distance / 100, random);
    if (random.chance(0.03)) distance = random.between(10, 26);  // often one the tables do not list
    run.distance = distance;
    run.going = going_code(random);
    int runners = std::max(random.between(8, 18), random.between(8, 18));
    run.runners = runners;
    double then_level = level - 0.1 * b;  // horses move up the classes
    double performance = then_level + horse.ability + random.normal(0.0, 0.45);
    // The better the horse, the smaller the logistic value and so the number: ability 0.7 without
    // noise gives logistic(-1.26), about 0.22, and among 12 runners popularity 1 + 2 = 3.
    run.popularity = std::clamp(1 + static_cast<int>(logistic(-1.8 * horse.ability + random.normal(0.0, 0.9)) * runners), 1, runners);
    // The class level cancels out here, leaving ability and the day's form. The same performance
    // sets the time below, so fast times go with front positions.
    int position = std::clamp(1 + static_cast<int>(logistic(-2.2 * (performance - then_level) + random.normal(0.0, 0.5)) * runners), 1, runners);
    // A horse still running in a maiden race cannot have won before.
    if (maiden) position = std::max(position, 2);
    run.weight = clamp_weight(horse.weight + 5 * random.between(-2, 2));
    run.finished = !unfinished[static_cast<std::size_t>(b)];
    // Only the written number leaves the range; `course` stays valid for the track and the
    // standard time.
    run.course_number = b == out_of_range_block ? (random.chance(0.5) ? 0 : random.between(11, 30)) : course;
    run.race_number = random.between(1, 12);
    run.track = track_code(surface, course, random);
    // Cuts at whole characters, as half a double-byte character would spoil the field.
    run.race_name = std::string(cut_whole_chars(plan.condition_text, past_race::kRaceName.width));
    run.horse_number = random.between(1, runners);
    if (run.finished) {
      run.position = position;
      run.time_field = finishing_time_field(finishing_seconds_of(surface, course, distance, run.going, run.weight, performance));
    }
    // Replaces time and weight only after the ordinary values were drawn. The counter belongs to
    // the caller, so the pairs run on across horses and races.
    if (sweep_next) {
      SweepPair pair = sweep_pair((*sweep_next)++);
      run.time_field = pair.time_field;
      run.weight = pair.weight;
    }
    ++line.counts[static_cast<std::size_t>(record_group(surface == Surface::turf, run.going))]
                 [static_cast<std::size_t>(record_place(run.finished, position))];
    line.past.push_back(std::move(run));
  }
  // Starts older than the blocks kept.
  for (int s = blocks; s < horse.starts; ++s) {
    // In a turf race 70 % of the older starts go to groups 0 and 1, otherwise 70 % go to groups 2
    // and 3; a quarter take the odd group of the pair.
    int group = (random.chance(0.7) == (plan.surface == Surface::turf) ? 0 : 2) + (random.chance(0.25) ? 1 : 0);
    double q = logistic(-1.5 * horse.ability + random.normal(0.0, 1.0));
    int place = q < 0.1 ? 0 : q < 0.2 ? 1 : q < 0.3 ? 2 : 3;
    // The same rule as for the blocks: a maiden runner's counts show no win.
    if (maiden && place == 0) place = 1;
    ++line.counts[static_cast<std::size_t>(group)][static_cast<std::size_t>(place)];
  }
  return horse_record_line(line);
}

}  // namespace

MeetingDayFiles generate_meeting_day(const SampleOptions& given, int index) {
  SampleOptions options = given;
  // Each day starts at its own pair, so days need not be made in order: a day uses 12 × 18 × 5 =
  // 1080 pairs, and day 2 starts at 2160.
  long sweep_next = index * kSweepPairsPerDay;
  if (options.sweep) {
    options.runners = 18;
    options.reject_share = 0.0;
  }
  std::string digits = course_digits(options);
  int course_count = static_cast<int>(digits.size());
  // Courses change fastest: with three courses, index 4 is the second course (4 % 3 = 1) on the
  // second date (4 / 3 = 1).
  const Racecourse* course = racecourse_by_digit(digits[static_cast<std::size_t>(index % course_count)]);
  if (!course) throw std::invalid_argument("not a racecourse digit: " + digits);
  chr::sys_days today = weekend_day(options.first_date, index / course_count);
  DateFields when = date_fields(today);

  // Mixing the seed before adding the index keeps neighbouring seeds apart; with a plain sum, day
  // 1 of seed 1 would equal day 0 of seed 2.
  Random random(mix(mix(options.seed) + static_cast<std::uint64_t>(index)));
  MeetingDayFiles day;
  char code[8];
  // Six date digits and the course digit, such as 9612155, fill the buffer exactly with the
  // closing null.
  std::snprintf(code, sizeof code, "%02d%02d%02d%c", when.year2, when.month, when.day, course->digit);
  day.meeting_code = code;

  // Shared by the day's races, so no two horses of a day bear the same name.
  std::set<std::string> used_names;
  for (int number = 1; number <= kRacesPerDay; ++number) {
    RacePlan plan = plan_race(number, course->course_number, options, random);
    day.rejections.push_back(plan.rejection);
    day.race_cards += race_card_line(plan, course->course_number, when, random) + "\r\n";

    std::vector<Horse> horses;
    for (int i = 0; i < plan.runners; ++i) horses.push_back(make_horse(plan, random, used_names));
    adjust_single_starts(horses, plan.rejection == Rejection::single_start_runners, random);
    // Every horse needs five past runs to use up the day's pairs, also in a debut race, whose
    // horses are made without starts.
    if (options.sweep)
      for (Horse& horse : horses) horse.starts = std::max(horse.starts, 5);
    if (plan.rejection == Rejection::excluded_runner)
      horses[static_cast<std::size_t>(random.between(0, plan.runners - 1))].exclusion = random.between(1, 2);
    // -1 matches no runner, so other races get no impossible course.
    int out_of_range = plan.rejection == Rejection::course_out_of_range ? random.between(0, plan.runners - 1) : -1;
    for (int i = 0; i < plan.runners; ++i)
      day.horse_records += day_horse_record_line(plan, horses[static_cast<std::size_t>(i)], i + 1,
                                                 course->course_number, today, i == out_of_range, random,
                                                 options.sweep ? &sweep_next : nullptr) +
                           "\r\n";
  }
  return day;
}

std::vector<std::string> write_meeting_days(const SampleOptions& options, const std::string& folder,
                                            const std::function<void(const MeetingDayFiles& day)>& written) {
  // An empty folder gives an empty prefix, which means the current directory, and nothing is
  // created.
  std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (!prefix.empty()) {
    std::error_code error;
    std::filesystem::create_directories(os_path(prefix), error);
    if (error) throw FileError(prefix, error.message());
  }
  std::vector<std::string> codes;
  // Kept outside the loop because a season carries its horses from one day to the next.
  std::optional<Season> season;
  if (options.season) season.emplace(options);
  for (int index = 0; index < options.days; ++index) {
    MeetingDayFiles day = season ? season->next_day() : generate_meeting_day(options, index);
    // Both files complete beside their names before either is renamed into place.
    WholeFile horse_records(prefix + horse_record_file_name(day.meeting_code));
    WholeFile race_cards(prefix + race_card_file_name(day.meeting_code));
    horse_records.write(day.horse_records);
    race_cards.write(day.race_cards);
    horse_records.commit();
    race_cards.commit();
    codes.push_back(day.meeting_code);
    if (written) written(day);
  }
  return codes;
}

}  // namespace pavu::sample
