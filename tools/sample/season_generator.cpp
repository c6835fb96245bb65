#include "tools/sample/season_generator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/race/surface.h"
#include "tools/sample/jra_layout.h"
#include "tools/sample/past_run.h"
#include "tools/sample/race_plan.h"
#include "tools/sample/sample_names.h"

namespace pavu::sample {

namespace chr = std::chrono;

namespace {

// Typical ability (seconds better than the standard time) of a horse entering at each class rank, when
// horses differ at all. Winners move up a class, so the classes sort the horses by ability over time.
constexpr std::array<double, 5> kClassAbility = {-0.3, 0.0, 0.3, 0.6, 0.9};
constexpr double kAbilitySpread = 0.6;
// How much one run differs from the horse's ability, and how far the betting public sees it.
constexpr double kRunSpread = 0.45;
constexpr double kPublicSpread = 0.6;
// A horse nobody entered for this long has left training.
constexpr chr::days kIdleLimit{7 * 40};

struct SeasonHorse {
  std::string name, sex;
  int birth_year = 0;      // four digits; age in a year is the year minus this
  double ability = 0;
  int class_rank = 0;      // 0 maiden … 4 open
  int base_weight = 0;     // tenths of a kilogram
  int starts = 0;
  RecordCounts counts{};
  std::vector<PastRun> recent;  // most recent first, at most five
  chr::sys_days available_from{};
  bool retired = false;
  // The past runs it brought into the season, for the race tables of the day it is first entered.
  std::vector<PastRun> before_season;
};

constexpr std::size_t kNameBytes = 18;

int year_of(chr::sys_days day) { return static_cast<int>(chr::year_month_day{day}.year()); }

int age_on(const SeasonHorse& horse, chr::sys_days day) { return year_of(day) - horse.birth_year; }

bool fits_age(Age age, int years) {
  switch (age) {
    case Age::three: return years == 3;
    case Age::four_and_up: return years >= 4;
    default: return years >= 5;
  }
}

// A maiden that is no longer three runs with the 500万下 horses, as there are no older maiden races.
int racing_class(const SeasonHorse& horse, int years) { return horse.class_rank == 0 && years >= 4 ? 1 : horse.class_rank; }

void add_run(SeasonHorse& horse, PastRun run) {
  int place = record_place(run.finished, run.position);
  const bool turf = surface_of(static_cast<float>(run.track)) == Surface::turf;
  ++horse.counts[static_cast<std::size_t>(record_group(turf, run.going))][static_cast<std::size_t>(place)];
  ++horse.starts;
  horse.recent.insert(horse.recent.begin(), std::move(run));
  if (horse.recent.size() > 5) horse.recent.pop_back();
}

}  // namespace

struct Season::State {
  explicit State(const SampleOptions& o) : options(o), digits(course_digits(o)), random(mix(mix(o.seed) ^ 0x5EA50Dull)) {
    for (char digit : digits)
      if (!racecourse_by_digit(digit)) throw std::invalid_argument("not a racecourse digit: " + digits);
  }

  SampleOptions options;
  std::string digits;
  Random random;
  std::set<std::string> used_names;
  std::vector<SeasonHorse> horses;
  int next_index = 0;
  chr::sys_days current_date{};

  double entering_ability(int class_rank) {
    return options.form ? random.normal(kClassAbility[static_cast<std::size_t>(class_rank)], kAbilitySpread) : 0.0;
  }

  // Where a horse stands against the others of its class: the part of its ability that makes it finish
  // in front there.
  double relative_ability(const SeasonHorse& horse) const {
    return options.form ? horse.ability - kClassAbility[static_cast<std::size_t>(horse.class_rank)] : 0.0;
  }

  // The starts a horse made before the season shows it: its most recent ones as past runs, dated back
  // from two weeks before today, and all of them in its record counts.
  void make_history(SeasonHorse& horse, const RacePlan& plan, int today_course, chr::sys_days today) {
    const int total = horse.starts;
    const int blocks = std::min(total, 5);
    horse.starts = 0;
    chr::sys_days date = today;
    std::vector<PastRun> runs;
    for (int b = 0; b < blocks; ++b) {
      int weeks = b == 0 ? random.between(2, 8) : random.between(2, 9);
      date -= chr::days{7 * weeks + random.between(0, 1)};
      PastRun run;
      run.date = date_fields(date);
      int course = random.chance(0.45) ? today_course : random.between(1, 10);
      Surface surface = random.chance(0.75) ? plan.surface : (plan.surface == Surface::turf ? Surface::dirt : Surface::turf);
      run.course_number = course;
      run.distance = distance_near(surface, course, plan.distance / 100, random);
      run.track = track_code(surface, course, random);
      run.going = going_code(random);
      int runners_a = random.between(8, 18), runners_b = random.between(8, 18);
      run.runners = std::max(runners_a, runners_b);
      run.race_number = random.between(1, 12);
      run.race_name = std::string(cut_whole_chars(plan.condition_text, past_race::kRaceName.width));
      run.horse_number = random.between(1, run.runners);
      double form = random.normal(0.0, kRunSpread);
      double seen = random.normal(0.0, 0.9);
      run.popularity = std::clamp(1 + static_cast<int>(logistic(-1.8 * relative_ability(horse) + seen) * run.runners), 1,
                                  run.runners);
      double luck = random.normal(0.0, 0.5);
      run.position = std::clamp(
          1 + static_cast<int>(logistic(-2.2 * (relative_ability(horse) + form) + luck) * run.runners), 1, run.runners);
      if (horse.class_rank == 0) run.position = std::max(run.position, 2);
      run.weight = clamp_weight(horse.base_weight + 5 * random.between(-2, 2));
      run.time_field = finishing_time_field(
          finishing_seconds_of(surface, course, run.distance, run.going, run.weight, horse.ability + form));
      runs.push_back(std::move(run));
    }
    // Starts older than the runs kept count in the record only.
    for (int s = blocks; s < total; ++s) {
      double q = logistic(-1.5 * relative_ability(horse) + random.normal(0.0, 1.0));
      int place = q < 0.1 ? 0 : q < 0.2 ? 1 : q < 0.3 ? 2 : 3;
      if (horse.class_rank == 0 && place == 0) place = 1;
      bool turf = random.chance(0.6);
      int going = random.chance(0.25) ? 3 : 1;
      ++horse.counts[static_cast<std::size_t>(record_group(turf, going))][static_cast<std::size_t>(place)];
      ++horse.starts;
    }
    // Oldest first, so that the most recent ends up in front.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) add_run(horse, std::move(*run));
  }

  // A name no horse of the season bore before: one or two words, drawn again while the name is taken.
  // When many draws give only taken names, the same with a numeral (Ⅱ to Ⅹ), as horses named after one
  // before them are: ten years of every racecourse bring more horses than the words alone can name.
  std::string season_horse_name() {
    static const std::vector<std::string> numerals = [] {
      std::vector<std::string> all;
      for (std::string_view numeral : {"Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ", "Ⅹ"}) all.push_back(sjis(numeral));
      return all;
    }();
    constexpr int kPlainAttempts = 100;
    static const std::string full_width_blank = sjis("　");
    const std::vector<std::string>& words = season_horse_name_words();
    for (int attempt = 0; attempt < 100000; ++attempt) {
      std::string name = random.pick(words);
      if (random.chance(0.8)) name += random.pick(words);
      if (name.size() > kNameBytes) continue;
      const std::string base = name;
      for (std::size_t n = 0; attempt >= kPlainAttempts && used_names.contains(name) && n <= numerals.size(); ++n)
        name = n < numerals.size() && base.size() + numerals[n].size() <= kNameBytes ? base + numerals[n] : base;
      if (used_names.contains(name)) continue;
      used_names.insert(name);
      while (name.size() + full_width_blank.size() <= kNameBytes) name += full_width_blank;
      return name;
    }
    throw std::runtime_error("the name words give no unused horse name");
  }

  // A horse new to the season, entering in a race of the plan's condition with `starts` starts made
  // before (or, when below 0, as many as horses of that condition usually have, and at least `fewest`),
  // each of them a past race in its record.
  std::size_t new_horse(const RacePlan& plan, int today_course, chr::sys_days today, int starts, int fewest = 0) {
    static const std::string colt = sjis("牡"), filly = sjis("牝"), gelding = sjis("セ");
    const Condition& c = plan.condition;
    SeasonHorse horse;
    horse.name = season_horse_name();
    int age = c.age == Age::three ? 3 : c.age == Age::four_and_up ? random.between(4, 6) : random.between(5, 7);
    horse.birth_year = year_of(today) - age;
    double sex = random.uniform();
    horse.sex = sex < 0.58 ? colt : (sex < 0.88 || age == 3) ? filly : gelding;
    horse.base_weight = (age == 3 ? 550 : 570) - (horse.sex == filly ? 20 : 0);
    horse.class_rank = c.race_class.rank;
    horse.ability = entering_ability(horse.class_rank);
    if (starts < 0) {
      if (c.race_class.code == kDebut.code) starts = 0;
      else if (age == 3) starts = c.race_class.code == kMaiden.code ? random.between(1, 9) : random.between(2, 10);
      else {
        int a = random.between(4, 30), b = random.between(4, 30);
        starts = std::max(a, b) - random.between(0, 3);
      }
      starts = std::max(starts, fewest);
    }
    horse.starts = starts;
    make_history(horse, plan, today_course, today);
    horse.before_season = horse.recent;
    horse.available_from = today;
    horses.push_back(std::move(horse));
    return horses.size() - 1;
  }

  // A maiden race takes three-year-old maidens. Another race of three-year-olds takes any of them that
  // has won, as there are few such races; an older horse runs in its class or in the class above.
  bool eligible(const SeasonHorse& horse, const RacePlan& plan, chr::sys_days today) const {
    if (horse.retired || horse.available_from > today || horse.starts == 0) return false;
    int years = age_on(horse, today);
    if (!fits_age(plan.condition.age, years)) return false;
    const int rank = plan.condition.race_class.rank;
    if (plan.condition.race_class.code == kMaiden.code) return horse.class_rank == 0 && years == 3;
    if (plan.condition.age == Age::three) return horse.class_rank >= 1;
    const int horse_class = racing_class(horse, years);
    return horse_class == rank || horse_class + 1 == rank;
  }

  // The runners of a race, as indexes into `horses`: the horses of its age and class that have been
  // ready to run the longest, topped up with horses new to the season. Ordinary races keep fewer than
  // 30 % runners with a single start; the race meant to be rejected for them gets more.
  std::vector<std::size_t> enter_runners(const RacePlan& plan, int today_course, chr::sys_days today) {
    int n = plan.runners;
    std::vector<std::size_t> field;
    if (plan.condition.race_class.code == kDebut.code) {
      for (int i = 0; i < n; ++i) field.push_back(new_horse(plan, today_course, today, 0));
      return field;
    }
    // The horses in training that may run, before any new one joins.
    std::vector<std::size_t> candidates;
    for (std::size_t h = 0; h < horses.size(); ++h)
      if (eligible(horses[h], plan, today)) candidates.push_back(h);

    bool many_singles = plan.rejection == Rejection::single_start_runners;
    int singles = 0;
    if (many_singles)
      while (10 * singles <= 3 * n) {
        field.push_back(new_horse(plan, today_course, today, 1));
        ++singles;
      }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return horses[a].available_from < horses[b].available_from; });
    for (std::size_t k = 0; k < candidates.size() && static_cast<int>(field.size()) < n; ++k) {
      const SeasonHorse& horse = horses[candidates[k]];
      if (horse.starts == 1) {
        if (!many_singles && 10 * (singles + 1) >= 3 * n) continue;
        ++singles;
      }
      field.push_back(candidates[k]);
    }
    while (static_cast<int>(field.size()) < n) {
      bool single_allowed = many_singles || 10 * (singles + 1) < 3 * n;
      std::size_t h = new_horse(plan, today_course, today, -1, single_allowed ? 0 : 2);
      if (horses[h].starts == 1) ++singles;
      field.push_back(h);
    }
    // Line order is the horse number order, not the order of entry.
    for (std::size_t k = field.size(); k > 1; --k)
      std::swap(field[k - 1], field[static_cast<std::size_t>(random.between(0, static_cast<int>(k) - 1))]);
    return field;
  }

  // Horses that retired, or that nobody entered for a long time, leave before a new date.
  void leave_training(chr::sys_days today) {
    std::erase_if(horses, [&](const SeasonHorse& horse) {
      return horse.retired || horse.available_from + kIdleLimit < today;
    });
  }

  chr::days rest_after_run() {
    double r = random.uniform();
    int weeks = r < 0.82 ? random.between(2, 6) : r < 0.96 ? random.between(7, 14) : random.between(15, 30);
    return chr::days{7 * weeks - 1};
  }

  // Runs one race: the lines are written from the runners' records before it, then each starter's
  // performance (ability and the day's form) decides the finishing order, and the race joins their
  // records. Returns the finishing positions in line order.
  std::vector<int> run_race(const RacePlan& plan, const Racecourse& course, chr::sys_days today,
                            std::string& horse_records, std::vector<SampledRunner>& table_runners) {
    const int course_number = course.course_number;
    std::vector<std::size_t> field = enter_runners(plan, course_number, today);
    const int n = static_cast<int>(field.size());
    int excluded = plan.rejection == Rejection::excluded_runner ? random.between(0, n - 1) : -1;
    int out_of_range = plan.rejection == Rejection::course_out_of_range ? random.between(0, n - 1) : -1;
    int going = going_code(random);

    std::vector<int> weights(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const SeasonHorse& horse = horses[field[static_cast<std::size_t>(i)]];
      HorseLine line;
      line.race_number = plan.number;
      line.horse_number = i + 1;
      line.name = horse.name;
      line.sex = horse.sex;
      line.age = age_on(horse, today);
      int weight = horse.base_weight + (plan.condition.feature ? 5 * random.between(-6, 4) : 0);
      weights[static_cast<std::size_t>(i)] = clamp_weight(weight);
      line.weight = weights[static_cast<std::size_t>(i)];
      line.jockey = random.pick(jockey_names());
      line.exclusion = i == excluded ? random.between(1, 2) : 0;
      line.counts = horse.counts;
      line.past = horse.recent;
      if (i == out_of_range)
        for (PastRun& run : line.past)
          if (run.finished) {
            run.course_number = random.chance(0.5) ? 0 : random.between(11, 30);
            break;
          }
      horse_records += horse_record_line(line) + "\r\n";
      SampledRunner told;
      told.name = horse.name;
      told.weight = line.weight;
      told.excluded = i == excluded;
      told.before_season = std::move(horses[field[static_cast<std::size_t>(i)]].before_season);
      horses[field[static_cast<std::size_t>(i)]].before_season.clear();
      table_runners.push_back(std::move(told));
    }

    // The starters: every runner but an excluded one. A horse rarely fails to finish, and only when its
    // last race was finished, so that its record always keeps a usable race.
    struct Starter {
      int line;
      double performance, public_view;
      bool finished;
    };
    std::vector<Starter> starters;
    for (int i = 0; i < n; ++i) {
      if (i == excluded) continue;
      const SeasonHorse& horse = horses[field[static_cast<std::size_t>(i)]];
      Starter s{i, horse.ability + random.normal(0.0, kRunSpread), horse.ability + random.normal(0.0, kPublicSpread), true};
      s.finished = !(horse.starts >= 2 && horse.recent.front().finished && random.chance(0.01));
      starters.push_back(s);
    }
    const int m = static_cast<int>(starters.size());
    std::vector<int> by_performance(static_cast<std::size_t>(m)), by_view(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) by_performance[static_cast<std::size_t>(k)] = by_view[static_cast<std::size_t>(k)] = k;
    auto at = [&](int k) -> const Starter& { return starters[static_cast<std::size_t>(k)]; };
    std::stable_sort(by_performance.begin(), by_performance.end(), [&](int a, int b) {
      if (at(a).finished != at(b).finished) return at(a).finished;
      return at(a).performance > at(b).performance;
    });
    std::stable_sort(by_view.begin(), by_view.end(), [&](int a, int b) { return at(a).public_view > at(b).public_view; });
    std::vector<int> position(static_cast<std::size_t>(m)), popularity(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
      position[static_cast<std::size_t>(by_performance[static_cast<std::size_t>(k)])] = k + 1;
      popularity[static_cast<std::size_t>(by_view[static_cast<std::size_t>(k)])] = k + 1;
    }

    std::vector<int> positions(static_cast<std::size_t>(n), 0);
    const DateFields when = date_fields(today);
    for (int k = 0; k < m; ++k) {
      const Starter& s = at(k);
      SeasonHorse& horse = horses[field[static_cast<std::size_t>(s.line)]];
      PastRun run;
      run.course_number = course_number;
      run.date = when;
      run.race_number = plan.number;
      run.distance = plan.distance / 100;
      run.track = plan.track;
      run.going = going;
      run.runners = m;
      run.race_name = std::string(cut_whole_chars(plan.condition_text, past_race::kRaceName.width));
      run.horse_number = s.line + 1;
      run.finished = s.finished;
      run.weight = weights[static_cast<std::size_t>(s.line)];
      run.popularity = popularity[static_cast<std::size_t>(k)];
      if (s.finished) {
        run.position = position[static_cast<std::size_t>(k)];
        run.time_field = finishing_time_field(
            finishing_seconds_of(plan.surface, course_number, run.distance, going, run.weight, s.performance));
        positions[static_cast<std::size_t>(s.line)] = run.position;
      }
      table_runners[static_cast<std::size_t>(s.line)].run = run;
      bool won = s.finished && run.position == 1;
      add_run(horse, std::move(run));
      if (won) horse.class_rank = std::min(4, std::max(horse.class_rank, plan.condition.race_class.rank) + 1);
      horse.available_from = today + rest_after_run();
      int years = age_on(horse, today);
      horse.retired = random.chance(0.01) || years >= 9 || (horse.class_rank == 0 && years >= 4 && horse.starts >= 20);
    }
    // An excluded horse did not run and may be entered again from next week.
    if (excluded >= 0) horses[field[static_cast<std::size_t>(excluded)]].available_from = today + chr::days{6};
    return positions;
  }
};

Season::Season(const SampleOptions& options) : state_(std::make_unique<State>(options)) {}
Season::~Season() = default;

MeetingDayFiles Season::next_day() {
  State& s = *state_;
  const int index = s.next_index++;
  const int course_count = static_cast<int>(s.digits.size());
  const Racecourse& course = *racecourse_by_digit(s.digits[static_cast<std::size_t>(index % course_count)]);
  const chr::sys_days today = weekend_day(s.options.first_date, index / course_count);
  if (today != s.current_date) {
    s.leave_training(today);
    s.current_date = today;
  }
  const DateFields when = date_fields(today);

  MeetingDayFiles day;
  char code[8];
  std::snprintf(code, sizeof code, "%02d%02d%02d%c", when.year2, when.month, when.day, course.digit);
  day.meeting_code = code;
  for (int number = 1; number <= kRacesPerDay; ++number) {
    RacePlan plan = plan_race(number, course.course_number, s.options, s.random);
    day.rejections.push_back(plan.rejection);
    day.race_cards += race_card_line(plan, course.course_number, when, s.random) + "\r\n";
    day.runners.emplace_back();
    day.finishing_positions.push_back(s.run_race(plan, course, today, day.horse_records, day.runners.back()));
  }
  return day;
}

}  // namespace pavu::sample
