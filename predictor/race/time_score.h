// The time score of a past race: how many seconds faster than the standard time of its racecourse,
// distance and surface the horse ran, once its finishing time is corrected for the weight it carried and
// for the going. All arithmetic is single precision, in the order the formulas are written.
#pragma once

#include "predictor/race/race_data.h"
#include "predictor/race/standard_times.h"

namespace pavu {

// The factor the going code multiplies the time by (1 for a code other than 1 to 4).
float going_factor(Surface surface, float going_code);

// Seconds of a finishing-time field (minutes × 1000 + tenths of a second): 1234 is 83.4.
float finishing_seconds(float finishing_time);

// Finishing time in seconds corrected for weight carried and going.
float adjusted_time(const PastRace& past);

// Whether a past race's course number names a racecourse: a whole number from 1 to 10.
bool is_course_number(float course_number);

// Fills adjusted time and time score of every runner's past races 1 to its past-race count, runners in
// order, past races in order. Returns false, and the race is not to be predicted, at the first past race
// whose course number names no racecourse.
bool compute_time_scores(LoadedRace& race);

}  // namespace pavu
