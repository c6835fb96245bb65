// The chance model: coefficients for each racecourse and surface that had enough races to fit them,
// and pooled coefficients for all others, with what the model was fitted on and how well it did there.
// The chances to win go through a second, shaping step: a runner's chance L (as a logarithm) from the
// first step becomes e^(a L + b L² / 10), shared out over the race again. The first step's score is
// straight in the features, which gives clear favourites more than they win; the bend b lets the
// fitted chances follow how often favourites of each strength actually won.
#pragma once

#include <optional>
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

// The shaping step of the chances to win; a = 1, b = 0 leaves them as the first step gives them.
struct WinShape {
  double log_chance = 1.0;          // a
  double log_chance_squared = 0.0;  // b
};

struct ChanceModel {
  std::string fitted_until;                // YYYY-MM-DD: the last date of the fitting window
  std::vector<std::string> meeting_codes;  // the days fitted on, in date order
  int races = 0, runners = 0;              // races with a known winner fitted on, and their runners
  GroupCoefficients pooled;
  std::vector<GroupCoefficients> groups;   // racecourses in table order, turf before dirt
  WinShape win_shape;                      // one for all groups
  ScoreTriple in_sample_win, in_sample_top_three;
};

// The coefficients that serve a race at the course (its digit) on the surface.
const GroupCoefficients& coefficients_for(const ChanceModel& model, char course_digit, Surface surface);

// The features of the shaping step: L and L² / 10 of each runner's first-step chance to win.
RaceFeatures shape_features(const RaceChances& first_step, int runner_count);
Coefficients shape_coefficients(const WinShape& shape);

// The model's chances for the runners of a race.
RaceChances model_chances(const ChanceModel& model, char course_digit, Surface surface, const RaceFeatures& features,
                          int runner_count);

// A date written YYYY-MM-DD as the number YYYYMMDD; empty when the text is not a date of that form.
std::optional<int> date_number(std::string_view text);
// The text YYYY-MM-DD of a date number YYYYMMDD.
std::string date_text(int date);

}  // namespace pavu::model
