// The chance model: coefficients for each racecourse and surface that had enough races to fit them,
// and pooled coefficients for all others, with what the model was fitted on and how well it did there.
// Both chances go through a second, shaping step: a runner's first-step chance L to come first (as a
// logarithm; under the coefficients to win, or under those of the first three places) becomes the
// utility a L + b L² / 10 of the same choices again: the winner alone, or the first three places in
// turn. The first step's score is straight in the features, which gives clear favourites more than
// they win; the bend b lets the fitted chances follow how often favourites of each strength actually
// won. Choosing the three places in turn still gives favourites more than they get (a favourite that
// did not win is less often second than the choices assume), so the chance t to finish in the first
// three then goes through a last, monotone step, one runner at a time: logit t' = c + d logit t.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "predictor/race/surface.h"
#include "tools/model/plackett_luce.h"
#include "tools/model/probability_score.h"

namespace pavu::model {

struct GroupCoefficients {
  char course_digit = 0;  // the racecourse's digit in meeting codes; 0 for the pooled coefficients
  Surface surface = Surface::turf;  // unused when pooled
  int races = 0;                    // races fitted on
  Coefficients win{};               // the winner as one choice among the runners
  Coefficients top_three{};         // the first three places as three choices in turn
};

// A shaping step; a = 1, b = 0 leaves the chances as the first step gives them.
struct ChanceShape {
  double log_chance = 1.0;          // a
  double log_chance_squared = 0.0;  // b
};

// The last step of the chances to finish in the first three; c = 0, d = 1 leaves them.
struct ChanceCalibration {
  double offset = 0.0;  // c
  double slope = 1.0;   // d
};

struct ChanceModel {
  std::string fitted_until;                // YYYY-MM-DD: the last date of the fitting window
  std::vector<std::string> meeting_codes;  // the days fitted on, in date order
  int races = 0, runners = 0;              // races with a known winner fitted on, and their runners
  GroupCoefficients pooled;
  std::vector<GroupCoefficients> groups;   // racecourses in table order, turf before dirt
  ChanceShape win_shape, top_three_shape;  // one each for all groups
  ChanceCalibration top_three_calibration;
  ScoreTriple in_sample_win, in_sample_top_three;
};

// What a model may hold, so that every chance it gives is a finite number: coefficients within
// ±kLargestCoefficient, shapes whose a lies in (0, kLargestCoefficient] and whose b keeps them rising
// over every first-step chance from kSmallestChance to 1, a calibration whose slope d lies in
// (0, kLargestCoefficient] and whose offset within ±kLargestCoefficient.
inline constexpr double kLargestCoefficient = 1000;
inline constexpr double kSmallestChance = 1e-300;
bool is_rising(const ChanceShape& shape);
// Why the model is not one this program can use (its numbers, dates, days and groups), naming the
// field; empty when it is sound.
std::optional<std::string> model_fault(const ChanceModel& model);

// A chance, coefficient or score that came out as no finite number; what() names where.
class NonFiniteNumber : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The coefficients that serve a race at the course (its digit) on the surface.
const GroupCoefficients& coefficients_for(const ChanceModel& model, char course_digit, Surface surface);

// The features of a shaping step: L and L² / 10 of each runner's first-step chance to come first.
RaceFeatures shape_features(const std::array<double, kMaxRunners>& first_chances, int runner_count);
Coefficients shape_coefficients(const ChanceShape& shape);

// A chance to finish in the first three through the calibration; 0 and 1 stay as they are.
double calibrated(const ChanceCalibration& calibration, double chance);

// The model's chances for the runners of a race. Throws NonFiniteNumber (naming the runner) when a
// chance is not a finite number, which a sound model gives only for features that are not.
RaceChances model_chances(const ChanceModel& model, char course_digit, Surface surface, const RaceFeatures& features,
                          int runner_count);

// A date written YYYY-MM-DD as the number YYYYMMDD; empty when the text is not a date of that form or
// names no day of the calendar (1998-02-31).
std::optional<int> date_number(std::string_view text);
// The text YYYY-MM-DD of a date number YYYYMMDD.
std::string date_text(int date);
// The date of an accepted meeting code as YYYYMMDD (9612155 → 19961215).
int meeting_code_date(std::string_view meeting_code);

}  // namespace pavu::model
