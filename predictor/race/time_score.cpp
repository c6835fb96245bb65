/*
 * Each past race runs through one chain: the finishing time is decoded to seconds, corrected for
 * weight, multiplied by the going factor and subtracted from the standard time, so a positive
 * score means faster than standard. Results are written back into the race.
 */
#include "predictor/race/time_score.h"

#include <algorithm>
#include <cmath>

namespace pavu {

namespace {
constexpr float kStandardWeight = 55.0f;       // kg; lighter horses have time added
constexpr float kSecondsPerKilogram = 0.172f;
}  // namespace


float going_factor(Surface surface, float going_code) {
  constexpr float kTurf[] = {1.0f, 0.995f, 0.99f, 0.98f};
  constexpr float kDirt[] = {1.0f, 1.005f, 1.01f, 1.017f};
  for (int code = 1; code <= 4; ++code)
    if (going_code == static_cast<float>(code)) return surface == Surface::turf ? kTurf[code - 1] : kDirt[code - 1];
  return 1.0f;
}

float finishing_seconds(float finishing_time) {
  // For 1234 this gives 1 minute; the remaining 234 tenths are 23.4 seconds.
  float minutes = std::floor(finishing_time / 1000.0f);
  return minutes * 60.0f + (finishing_time - minutes * 1000.0f) / 10.0f;
}

float adjusted_time(const PastRace& past) {
  float t = finishing_seconds(past.finishing_time);
  // Weight is held in tenths of a kilogram: 530 is 2 kg under standard and adds 0.344 seconds,
  // while more than 55 kg takes time off.
  t = t + (kStandardWeight - past.weight_carried / 10.0f) * kSecondsPerKilogram;
  return t * going_factor(surface_of(past.track_code), past.going_code);
}

bool is_course_number(float course_number) {
  return course_number >= 1 && course_number <= 10 && course_number == std::floor(course_number);
}

bool compute_time_scores(LoadedRace& race) {
  for (int i = 1; i <= std::min(race.runner_count, kMaxRunners); ++i) {
    Runner& runner = race.runners[i - 1];
    for (int j = 1; j <= std::min(runner.past_race_count, kMaxPastRaces); ++j) {
      PastRace& past = runner.past[j - 1];
      past.adjusted_time = adjusted_time(past);
      // Tested before the cast to int below. A false return leaves the results written so far in
      // place.
      if (!is_course_number(past.course_number)) return false;
      std::optional<float> standard =
          standard_time(surface_of(past.track_code), static_cast<int>(past.course_number), past.distance);
      // An unlisted distance scores 0, the same as a run exactly at standard.
      past.time_score = standard ? *standard - past.adjusted_time : 0.0f;
    }
  }
  return true;
}

}  // namespace pavu
