#include "tools/sample/sample_generator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/standard_times.h"
#include "predictor/race/time_score.h"
#include "tools/sample/fixed_record.h"
#include "tools/sample/jra_layout.h"
#include "tools/sample/sample_names.h"

namespace pavu::sample {

namespace {

namespace chr = std::chrono;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Draws built on the raw output of mt19937_64 alone, whose sequence the language fixes, so that a seed
// gives the same days with every standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  int between(int low, int high) {
    return std::min(high, low + static_cast<int>(uniform() * static_cast<double>(high - low + 1)));
  }
  bool chance(double p) { return uniform() < p; }
  double normal(double mean, double spread) {
    double u1 = 1.0 - uniform(), u2 = uniform();
    return mean + spread * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// ---- Race conditions -------------------------------------------------------------------------------

enum class Age { three, four_and_up, five_and_up };

struct RaceClass {
  std::string_view code;     // class code of the race card
  std::string_view name;     // as the race name writes it
  double level;              // seconds the field typically runs faster than the standard time
};

constexpr RaceClass kDebut{"701", "新馬", -0.8};
constexpr RaceClass kMaiden{"703", "未勝利", -0.5};
constexpr RaceClass k500{"005", "５００万下", -0.1};
constexpr RaceClass k900{"009", "９００万下", 0.2};
constexpr RaceClass k1500{"015", "１５００万下", 0.5};
constexpr RaceClass kOpen{"999", "オープン", 0.8};

struct Condition {
  Age age;
  RaceClass race_class;
  bool feature;  // a named race
};

// What each race of a day usually is, by race number.
Condition condition_of_race(int race_number, Random& random) {
  switch (race_number) {
    case 1: case 2: case 3: case 4: return {Age::three, kMaiden, false};
    case 5: case 7: return {Age::four_and_up, k500, false};
    case 6: return {Age::three, k500, false};
    case 8: return {Age::four_and_up, k900, false};
    case 9: return {Age::three, random.chance(0.7) ? k500 : kOpen, true};
    case 10: return {Age::four_and_up, k900, true};
    case 11: return {Age::four_and_up, random.chance(0.5) ? kOpen : k1500, true};
    default: return random.chance(0.7) ? Condition{Age::four_and_up, k900, false}
                                       : Condition{Age::five_and_up, k500, false};
  }
}

std::string_view age_text(Age age) {
  switch (age) {
    case Age::three: return "３歳";
    case Age::four_and_up: return "４歳以上";
    default: return "５歳以上";
  }
}

int breed_and_age_code(Age age, bool arab_bred) {
  int code = age == Age::three ? 11 : age == Age::four_and_up ? 13 : 14;
  return arab_bred ? code + 10 : code;
}

// The four class codes: the one of the race's age group in its place (3-year-olds first, 4-year-olds
// and up second, 5-year-olds and up third), the others blank.
std::string class_codes(Age age, std::string_view code) {
  std::string codes(12, ' ');
  std::size_t slot = age == Age::three ? 0 : age == Age::four_and_up ? 1 : 2;
  codes.replace(slot * 3, 3, code);
  return codes;
}

// ---- Courses, distances, times ----------------------------------------------------------------------

bool is_left_handed(int course_number) { return course_number == 4 || course_number == 5 || course_number == 7; }

int track_code(Surface surface, int course_number, Random& random) {
  if (surface == Surface::dirt) return is_left_handed(course_number) ? 23 : 24;
  int inner_or_outer = random.between(0, 1);
  return (is_left_handed(course_number) ? 10 : 17) + inner_or_outer;
}

// Distances in hundreds of metres that the standard times list for a course and surface, found once.
const std::vector<int>& listed_distances(Surface surface, int course_number) {
  static const auto table = [] {
    std::array<std::array<std::vector<int>, 11>, 2> distances;
    for (Surface s : {Surface::turf, Surface::dirt})
      for (int course = 1; course <= 10; ++course)
        for (int distance = 8; distance <= 40; ++distance)
          if (standard_time(s, course, static_cast<float>(distance)))
            distances[s == Surface::turf ? 0 : 1][static_cast<std::size_t>(course)].push_back(distance);
    return distances;
  }();
  return table[surface == Surface::turf ? 0 : 1][static_cast<std::size_t>(course_number)];
}

// A distance near `around` (hundreds of metres) that the course lists, or any it lists.
int distance_near(Surface surface, int course_number, int around, Random& random) {
  const std::vector<int>& listed = listed_distances(surface, course_number);
  std::vector<int> near;
  for (int d : listed)
    if (std::abs(d - around) <= 4) near.push_back(d);
  return random.pick(near.empty() ? listed : near);
}

// Expected time in seconds of a race at the standard pace; for a distance the tables do not list, the
// nearest listed one scaled to it.
double standard_seconds(Surface surface, int course_number, int distance) {
  if (auto listed = standard_time(surface, course_number, static_cast<float>(distance))) return *listed;
  const std::vector<int>& listed = listed_distances(surface, course_number);
  int nearest = listed.front();
  for (int d : listed)
    if (std::abs(d - distance) < std::abs(nearest - distance)) nearest = d;
  return static_cast<double>(*standard_time(surface, course_number, static_cast<float>(nearest))) * distance / nearest;
}

int going_code(Random& random) {
  double x = random.uniform();
  return x < 0.65 ? 1 : x < 0.82 ? 2 : x < 0.94 ? 3 : 4;
}

// The finishing-time field: minutes × 1000 + tenths of a second.
int finishing_time_field(double seconds) {
  long tenths = std::lround(seconds * 10.0);
  return static_cast<int>(tenths / 600 * 1000 + tenths % 600);
}

// ---- Dates ------------------------------------------------------------------------------------------

chr::sys_days to_days(const CalendarDate& date) {
  return chr::sys_days{chr::year{date.year} / chr::month{static_cast<unsigned>(date.month)} /
                       chr::day{static_cast<unsigned>(date.day)}};
}

bool is_weekend(chr::sys_days day) {
  chr::weekday weekday{day};
  return weekday == chr::Saturday || weekday == chr::Sunday;
}

struct DateFields {
  int year2, month, day;
  int meeting_number, day_number;
};

DateFields date_fields(chr::sys_days days) {
  chr::year_month_day ymd{days};
  int year = static_cast<int>(ymd.year()), month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  int meeting = 1 + (month - 1) * 5 / 12;
  int day_number = std::clamp((day - 1) / 7 * 2 + (chr::weekday{days} == chr::Sunday ? 2 : 1), 1, 8);
  return {year % 100, month, day, meeting, day_number};
}

// ---- Runners ----------------------------------------------------------------------------------------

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
  std::string condition_text;  // age and class as a race name writes them (Shift-JIS)
};

struct Horse {
  double ability = 0;     // seconds better than its class
  std::string name, sex;
  int age = 0;
  int weight = 0;         // tenths of a kilogram, today
  int starts = 0;
  int exclusion = 0;
};

std::string horse_name(Random& random, std::set<std::string>& used) {
  const auto& words = horse_name_words();
  for (;;) {
    std::string name = random.pick(words);
    if (random.chance(0.8)) name += random.pick(words);
    if (name.size() > 18 || used.contains(name)) continue;
    used.insert(name);
    static const std::string full_width_blank = sjis("　");
    while (name.size() + 2 <= 18) name += full_width_blank;
    return name;
  }
}

int clamp_weight(int tenths) { return std::clamp(tenths, 480, 600); }

Horse make_horse(const RacePlan& plan, Random& random, std::set<std::string>& used_names) {
  static const std::string colt = sjis("牡"), filly = sjis("牝"), gelding = sjis("セ");
  Horse horse;
  horse.ability = random.normal(0.0, 0.7);
  horse.name = horse_name(random, used_names);
  const Condition& c = plan.condition;
  double sex = random.uniform();
  horse.sex = sex < 0.58 ? colt : (sex < 0.88 || c.age == Age::three) ? filly : gelding;
  horse.age = c.age == Age::three ? 3 : c.age == Age::four_and_up ? random.between(4, 7) : random.between(5, 8);
  int base = (c.age == Age::three ? 550 : 570) - (horse.sex == filly ? 20 : 0);
  if (c.feature) base += 5 * random.between(-6, 4);  // handicaps and weight-for-age allowances
  horse.weight = clamp_weight(base);
  if (c.race_class.code == kDebut.code) horse.starts = 0;
  else if (c.age == Age::three) horse.starts = c.race_class.code == kMaiden.code ? random.between(1, 9) : random.between(2, 10);
  else horse.starts = std::max(random.between(4, 30), random.between(4, 30)) - random.between(0, 3);
  return horse;
}

// Keeps the share of runners with one start below 30 %, or, for the race meant to be rejected for them,
// raises it above.
void adjust_single_starts(std::vector<Horse>& horses, bool reject, Random& random) {
  int n = static_cast<int>(horses.size());
  auto singles = [&] {
    return static_cast<int>(std::count_if(horses.begin(), horses.end(), [](const Horse& h) { return h.starts == 1; }));
  };
  if (reject) {
    while (10 * singles() <= 3 * n) horses[static_cast<std::size_t>(random.between(0, n - 1))].starts = 1;
  } else {
    while (10 * singles() >= 3 * n)
      for (Horse& horse : horses)
        if (horse.starts == 1) {
          horse.starts = 2;
          break;
        }
  }
}

std::string truncate_chars(const std::string& text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t len = is_sjis_lead_byte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + len > max_bytes) break;
    end += len;
  }
  return text.substr(0, end);
}

// One horse-record line: the horse, its counts and its most recent past races (at most five).
std::string horse_record_line(const RacePlan& plan, const Horse& horse, int horse_number, int today_course,
                              chr::sys_days today, bool out_of_range_course, Random& random) {
  namespace h = horse_record;
  namespace p = past_race;
  int blocks = std::min(horse.starts, 5);
  FixedRecord line(h::kFirstBlock - 1 + static_cast<std::size_t>(blocks) * h::kBlockLength);
  line.put(h::kRaceNumber, plan.number);
  line.put(h::kHorseNumber, horse_number);
  line.put(h::kHorseName, horse.name);
  line.put(h::kSex, horse.sex);
  line.put(h::kAge, horse.age);
  line.put(h::kWeightToday, horse.weight);
  line.put(h::kJockey, random.pick(jockey_names()));
  line.put(h::kExclusionCode, horse.exclusion);

  // The record split into four groups (turf on good going, turf on soft, dirt on good, dirt on soft),
  // each counting first, second and third places and the rest.
  int counts[4][4] = {};
  bool maiden = plan.condition.race_class.code == kMaiden.code;
  double level = plan.condition.race_class.level + (plan.condition.age == Age::three ? -0.2 : 0.0);

  // Blocks passed over by the predictor (a race the horse did not finish) never leave it without a
  // usable one: the last block is always a finished race.
  std::vector<bool> unfinished(static_cast<std::size_t>(blocks), false);
  for (int b = 0; b + 1 < blocks; ++b) unfinished[static_cast<std::size_t>(b)] = random.chance(0.06);
  int out_of_range_block = -1;
  if (out_of_range_course)
    for (int b = 0; b < blocks && out_of_range_block < 0; ++b)
      if (!unfinished[static_cast<std::size_t>(b)]) out_of_range_block = b;

  chr::sys_days date = today;
  for (int b = 0; b < blocks; ++b) {
    std::size_t offset = static_cast<std::size_t>(b) * h::kBlockLength;
    auto put = [&](const Field& field, auto value) { line.put(FixedRecord::shifted(field, offset), value); };

    int weeks = random.between(2, 9);
    if (b == 0) {
      double rest = random.uniform();
      weeks = rest < 0.72 ? random.between(2, 8) : rest < 0.92 ? random.between(9, 26) : random.between(27, 52);
    }
    date -= chr::days{7 * weeks + random.between(0, 1)};
    DateFields when = date_fields(date);

    int course = random.chance(0.45) ? today_course : random.between(1, 10);
    Surface surface = random.chance(0.75) ? plan.surface : (plan.surface == Surface::turf ? Surface::dirt : Surface::turf);
    int distance = distance_near(surface, course, plan.distance / 100, random);
    if (random.chance(0.03)) distance = random.between(10, 26);  // often one the tables do not list
    int going = going_code(random);
    int runners = std::max(random.between(8, 18), random.between(8, 18));
    double then_level = level - 0.1 * b;  // horses move up the classes
    double performance = then_level + horse.ability + random.normal(0.0, 0.45);
    int popularity = std::clamp(1 + static_cast<int>(logistic(-1.8 * horse.ability + random.normal(0.0, 0.9)) * runners), 1, runners);
    int position = std::clamp(1 + static_cast<int>(logistic(-2.2 * (performance - then_level) + random.normal(0.0, 0.5)) * runners), 1, runners);
    if (maiden) position = std::max(position, 2);
    int weight = clamp_weight(horse.weight + 5 * random.between(-2, 2));
    bool finished = !unfinished[static_cast<std::size_t>(b)];

    put(p::kCourseNumber, b == out_of_range_block ? (random.chance(0.5) ? 0 : random.between(11, 30)) : course);
    put(p::kYear, when.year2);
    put(p::kMeetingNumber, when.meeting_number);
    put(p::kDayNumber, when.day_number);
    put(p::kRaceNumber, random.between(1, 12));
    put(p::kMonthDay, when.month * 100 + when.day);
    put(p::kDistance, distance);
    put(p::kTrackCode, track_code(surface, course, random));
    put(p::kGoingCode, going);
    put(p::kRunners, runners);
    put(p::kRaceName, truncate_chars(plan.condition_text, p::kRaceName.width));
    put(p::kHorseNumber, random.between(1, runners));
    put(p::kStatus, finished ? 0 : 1);
    put(p::kWeightCarried, weight);
    put(p::kPopularityOrder, popularity);
    if (finished) {
      put(p::kFinishingPosition, position);
      double seconds = (standard_seconds(surface, course, distance) - performance) /
                           static_cast<double>(going_factor(surface, static_cast<float>(going))) -
                       (55.0 - weight / 10.0) * 0.172;
      put(p::kFinishingTime, finishing_time_field(seconds));
    }
    int group = (surface == Surface::dirt ? 2 : 0) + (going >= 3 ? 1 : 0);
    ++counts[group][finished ? std::min(position, 4) - 1 : 3];
  }
  // Starts older than the blocks kept.
  for (int s = blocks; s < horse.starts; ++s) {
    int group = (random.chance(0.7) == (plan.surface == Surface::turf) ? 0 : 2) + (random.chance(0.25) ? 1 : 0);
    double q = logistic(-1.5 * horse.ability + random.normal(0.0, 1.0));
    int place = q < 0.1 ? 0 : q < 0.2 ? 1 : q < 0.3 ? 2 : 3;
    if (maiden && place == 0) place = 1;
    ++counts[group][place];
  }
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < 4; ++k)
      line.put(FixedRecord::shifted(h::kCount, static_cast<std::size_t>(12 * g + 3 * k)), counts[g][k]);
  return line.bytes();
}

RacePlan plan_race(int number, int course, const SampleOptions& options, Random& random) {
  RacePlan plan;
  plan.number = number;
  plan.condition = condition_of_race(number, random);
  if (random.chance(options.reject_share))
    plan.rejection = static_cast<Rejection>(random.between(1, kRejectionKinds));
  plan.surface = random.chance(number <= 4 ? 0.4 : 0.55) ? Surface::turf : Surface::dirt;
  plan.distance = 100 * distance_near(plan.surface, course, plan.surface == Surface::turf ? 18 : 14, random);
  plan.track = track_code(plan.surface, course, random);
  plan.runners = options.runners > 0 ? options.runners : random.between(8, 16);
  switch (plan.rejection) {
    case Rejection::too_few_runners: plan.runners = 3; break;
    case Rejection::too_many_runners: plan.runners = 19; break;
    case Rejection::arab_bred: plan.arab_bred = true; break;
    case Rejection::steeplechase: {
      plan.steeplechase = true;
      plan.condition = {Age::four_and_up, random.chance(0.5) ? kOpen : kMaiden, false};
      static const std::vector<int> distances = {3000, 3100, 3200, 3300, 3350, 3900, 4100};
      plan.distance = random.pick(distances);
      plan.track = random.between(51, 54);
      break;
    }
    case Rejection::runner_without_starts: plan.condition = {Age::three, kDebut, false}; break;
    case Rejection::single_start_runners: plan.condition = {Age::three, kMaiden, false}; break;
    default: break;
  }
  plan.condition_text = sjis(std::string(plan.arab_bred ? "アラ系" : "") + std::string(plan.steeplechase ? "障害" : "") +
                             std::string(age_text(plan.condition.age)) + std::string(plan.condition.race_class.name));
  return plan;
}

std::string race_card_line(const RacePlan& plan, int course, const DateFields& today, Random& random) {
  namespace r = race_card;
  const Condition& c = plan.condition;
  std::string name = c.feature ? random.pick(feature_race_names()) : plan.condition_text;
  int start = 10 * 60 + (plan.number - 1) * 30 + (plan.number >= 11 ? 5 : 0);
  FixedRecord line(r::kLength);
  line.put(r::kCourseCode, course);
  line.put(r::kYear, today.year2);
  line.put(r::kMeetingNumber, today.meeting_number);
  line.put(r::kDayNumber, today.day_number);
  line.put(r::kRaceNumber, plan.number);
  line.put(r::kMonthDay, today.month * 100 + today.day);
  line.put(r::kStartHour, start / 60);
  line.put(r::kStartMinute, start % 60);
  line.put(r::kRaceName, name);
  line.put(r::kBreedAndAge, plan.steeplechase ? (c.age == Age::four_and_up ? 18 : 19) : breed_and_age_code(c.age, plan.arab_bred));
  line.put(r::kClassCodes, class_codes(c.age, c.race_class.code));
  line.put(r::kDistance, plan.distance);
  line.put(r::kTrackCode, plan.track);
  line.put(r::kRunners, plan.runners);
  return line.bytes();
}

chr::sys_days meeting_date(const SampleOptions& options, int date_index) {
  chr::sys_days day = to_days(options.first_date);
  for (int i = 0; i < date_index; ++i) {
    do day += chr::days{1};
    while (!is_weekend(day));
  }
  return day;
}

std::string course_digits(const SampleOptions& options) {
  if (!options.course_digits.empty()) return options.course_digits;
  std::string all;
  for (const Racecourse& course : racecourses()) all += course.digit;
  return all;
}

}  // namespace

MeetingDayFiles generate_meeting_day(const SampleOptions& options, int index) {
  std::string digits = course_digits(options);
  int course_count = static_cast<int>(digits.size());
  const Racecourse* course = racecourse_by_digit(digits[static_cast<std::size_t>(index % course_count)]);
  if (!course) throw std::invalid_argument("not a racecourse digit: " + digits);
  chr::sys_days today = meeting_date(options, index / course_count);
  DateFields when = date_fields(today);

  Random random(mix(mix(options.seed) + static_cast<std::uint64_t>(index)));
  MeetingDayFiles day;
  char code[8];
  std::snprintf(code, sizeof code, "%02d%02d%02d%c", when.year2, when.month, when.day, course->digit);
  day.meeting_code = code;

  std::set<std::string> used_names;
  for (int number = 1; number <= kRacesPerDay; ++number) {
    RacePlan plan = plan_race(number, course->course_number, options, random);
    day.rejections.push_back(plan.rejection);
    day.race_cards += race_card_line(plan, course->course_number, when, random) + "\r\n";

    std::vector<Horse> horses;
    for (int i = 0; i < plan.runners; ++i) horses.push_back(make_horse(plan, random, used_names));
    adjust_single_starts(horses, plan.rejection == Rejection::single_start_runners, random);
    if (plan.rejection == Rejection::excluded_runner)
      horses[static_cast<std::size_t>(random.between(0, plan.runners - 1))].exclusion = random.between(1, 2);
    int out_of_range = plan.rejection == Rejection::course_out_of_range ? random.between(0, plan.runners - 1) : -1;
    for (int i = 0; i < plan.runners; ++i)
      day.horse_records += horse_record_line(plan, horses[static_cast<std::size_t>(i)], i + 1, course->course_number,
                                             today, i == out_of_range, random) +
                           "\r\n";
  }
  return day;
}

std::vector<std::string> write_meeting_days(const SampleOptions& options, const std::string& folder) {
  std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (!prefix.empty()) {
    std::error_code error;
    std::filesystem::create_directories(os_path(prefix), error);
    if (error) throw FileError(prefix, error.message());
  }
  std::vector<std::string> codes;
  for (int index = 0; index < options.days; ++index) {
    MeetingDayFiles day = generate_meeting_day(options, index);
    write_text_file(prefix + "R" + day.meeting_code + ".JRA", day.race_cards);
    write_text_file(prefix + "H" + day.meeting_code + ".JRA", day.horse_records);
    codes.push_back(day.meeting_code);
  }
  return codes;
}

}  // namespace pavu::sample
