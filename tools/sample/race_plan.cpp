/*
 * Plans a race and turns the plan into its race-card line, and supplies the track codes,
 * distances, times and names of generated runs. plan_race first draws an ordinary race, then lets
 * the rejection kind override parts of it; race_card_line formats the result. Random values come
 * from the caller's Random, so moving a draw shifts what later steps receive. Distances are in
 * hundreds of metres in the helpers but in metres in a RacePlan.
 */
#include "tools/sample/race_plan.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/race/time_score.h"
#include "tools/sample/fixed_record.h"
#include "tools/sample/jra_layout.h"
#include "tools/sample/sample_names.h"

namespace pavu::sample {

namespace {

// What each race of a day usually is, by race number.
Condition condition_of_race(int race_number, Random& random) {
  switch (race_number) {
    case 1: case 2: case 3: case 4: return {Age::three, kMaiden, false};
    case 5: case 7: return {Age::four_and_up, k500, false};
    case 6: return {Age::three, k500, false};
    case 8: return {Age::four_and_up, k900, false};
    // The drawn cases use one more random number than the fixed ones; race 12 falls to the
    // default.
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
  // Arab-bred races use the same codes 10 higher, so a three-year-old race is 11 or 21.
  int code = age == Age::three ? 11 : age == Age::four_and_up ? 13 : 14;
  return arab_bred ? code + 10 : code;
}

// The four class codes: the one of the race's age group in its place (3-year-olds first, 4-year-olds
// and up second, 5-year-olds and up third), the others blank.
std::string class_codes(Age age, std::string_view code) {
  std::string codes(12, ' ');
  // Each slot is three bytes, so an open race for four and up puts 999 at offsets 3 to 5. A code
  // of another length would shift the rest.
  std::size_t slot = age == Age::three ? 0 : age == Age::four_and_up ? 1 : 2;
  codes.replace(slot * 3, 3, code);
  return codes;
}

bool is_left_handed(int course_number) { return course_number == 4 || course_number == 5 || course_number == 7; }

// Distances in hundreds of metres that the standard times list for a course and surface, found once.
const std::vector<int>& listed_distances(Surface surface, int course_number) {
  // Built on the first call and kept. Courses index the inner array directly, so slot 0 stays
  // empty, and each list is in ascending order.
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

// Expected time in seconds of a race at the standard pace; for a distance the tables do not list, the
// nearest listed one scaled to it.
double standard_seconds(Surface surface, int course_number, int distance) {
  if (auto listed = standard_time(surface, course_number, static_cast<float>(distance))) return *listed;
  const std::vector<int>& listed = listed_distances(surface, course_number);
  // Needs at least one listed distance for the course and surface, as front() on an empty list is
  // undefined.
  int nearest = listed.front();
  // Only a strictly smaller gap replaces the choice, so a tie keeps the shorter distance.
  for (int d : listed)
    if (std::abs(d - distance) < std::abs(nearest - distance)) nearest = d;
  // The dereference relies on nearest coming from the list, which holds only distances that have a
  // standard time. If 16 is nearest to 17, its time is multiplied by 17/16.
  return static_cast<double>(*standard_time(surface, course_number, static_cast<float>(nearest))) * distance / nearest;
}

}  // namespace

int track_code(Surface surface, int course_number, Random& random) {
  if (surface == Surface::dirt) return is_left_handed(course_number) ? 23 : 24;
  int inner_or_outer = random.between(0, 1);
  // Turf gives 10 or 11 on left-handed courses and 17 or 18 on the others.
  return (is_left_handed(course_number) ? 10 : 17) + inner_or_outer;
}

int distance_near(Surface surface, int course_number, int around, Random& random) {
  const std::vector<int>& listed = listed_distances(surface, course_number);
  std::vector<int> near;
  // Accepts 400 metres either way, so around 18 means 14 to 22. With nothing in that window, the
  // pick is from the whole list.
  for (int d : listed)
    if (std::abs(d - around) <= 4) near.push_back(d);
  return random.pick(near.empty() ? listed : near);
}

int going_code(Random& random) {
  double x = random.uniform();
  // The limits are cumulative: with an even draw from 0 to 1, the codes come up in 65, 17, 12 and
  // 6 percent of cases.
  return x < 0.65 ? 1 : x < 0.82 ? 2 : x < 0.94 ? 3 : 4;
}

double finishing_seconds_of(Surface surface, int course_number, int distance, int going, int weight,
                            double performance) {
  // A better performance lowers the time before the going factor divides it. Weight counts from 55
  // kg at 0.172 seconds per kilogram: 570 (57 kg) adds 0.344 seconds, 530 takes as much off.
  return (standard_seconds(surface, course_number, distance) - performance) /
             static_cast<double>(going_factor(surface, static_cast<float>(going))) -
         (55.0 - weight / 10.0) * 0.172;
}

int finishing_time_field(double seconds) {
  // Rounding comes before the split into minutes, so 59.96 seconds becomes 600 tenths and is
  // written 1000, a full minute. 108.4 seconds gives 1084 tenths and is written 1484.
  long tenths = std::lround(seconds * 10.0);
  return static_cast<int>(tenths / 600 * 1000 + tenths % 600);
}

// Keeps weights within 48 to 60 kg.
int clamp_weight(int tenths) { return std::clamp(tenths, 480, 600); }

std::string horse_name(const std::vector<std::string>& words, Random& random, std::set<std::string>& used) {
  static const std::string full_width_blank = sjis("　");
  // The limit on attempts turns an exhausted word list into an exception instead of an endless
  // loop.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    std::string name = random.pick(words);
    if (random.chance(0.8)) name += random.pick(words);
    if (name.size() > 18 || used.contains(name)) continue;
    // The name is stored before padding, because the check above compares unpadded names. Padding
    // adds two bytes at a time, so a 12-byte name gets three blanks.
    used.insert(name);
    while (name.size() + 2 <= 18) name += full_width_blank;
    return name;
  }
  throw std::runtime_error("the name words give no unused horse name");
}

std::string course_digits(const SampleOptions& options) {
  if (!options.course_digits.empty()) return options.course_digits;
  std::string all;
  for (const Racecourse& course : racecourses()) all += course.digit;
  return all;
}

RacePlan plan_race(int number, int course, const SampleOptions& options, Random& random) {
  RacePlan plan;
  plan.number = number;
  plan.condition = condition_of_race(number, random);
  if (random.chance(options.reject_share))
    plan.rejection = static_cast<Rejection>(random.between(1, kRejectionKinds));
  plan.surface = random.chance(number <= 4 ? 0.4 : 0.55) ? Surface::turf : Surface::dirt;
  // distance_near works in hundreds of metres, so 18 becomes 1800 here.
  plan.distance = 100 * distance_near(plan.surface, course, plan.surface == Surface::turf ? 18 : 14, random);
  plan.track = track_code(plan.surface, course, random);
  plan.runners = options.runners > 0 ? options.runners : random.between(8, 16);
  // Runs after the ordinary draws so that its values replace theirs. Kinds without a case leave
  // the plan as drawn and are carried only in plan.rejection.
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
  // Has to follow the switch, which may still change the age, the class and both prefixes.
  plan.condition_text = sjis(std::string(plan.arab_bred ? "アラ系" : "") + std::string(plan.steeplechase ? "障害" : "") +
                             std::string(age_text(plan.condition.age)) + std::string(plan.condition.race_class.name));
  return plan;
}

std::string race_card_line(const RacePlan& plan, int course, const DateFields& today, Random& random) {
  namespace r = race_card;
  const Condition& c = plan.condition;
  std::string name = c.feature ? random.pick(feature_race_names()) : plan.condition_text;
  // Minutes after midnight, 30 per race from 10:00, with 5 more from race 11 on: race 11 starts at
  // 600 + 300 + 5 = 905, or 15:05.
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
  // A steeplechase takes 18 or 19 by age, bypassing the breed codes.
  line.put(r::kBreedAndAge, plan.steeplechase ? (c.age == Age::four_and_up ? 18 : 19) : breed_and_age_code(c.age, plan.arab_bred));
  line.put(r::kClassCodes, class_codes(c.age, c.race_class.code));
  line.put(r::kDistance, plan.distance);
  line.put(r::kTrackCode, plan.track);
  line.put(r::kRunners, plan.runners);
  return line.bytes();
}

}  // namespace pavu::sample
