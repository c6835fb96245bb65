// The overall score of every runner of a race: a weighted combination of its ratings chosen by the
// racecourse of the day and today's surface, lowered for weak averages or bests at some courses and for
// a long rest; with the months since the runner's last race and its rest mark.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "predictor/race/race_data.h"
#include "predictor/scoring/ratings.h"

namespace pavu {

struct RunnerScores {
  int runner_count = 0;
  std::array<float, kMaxRunners> overall{};
  std::array<float, kMaxRunners> months_since_last_race{};
  std::array<std::string, kMaxRunners> rest_marks;  // Shift-JIS, one double-byte character
};

// One weighted rating of a course formula.
struct ScoreTerm {
  float weight;
  Rating rating;
};

// sum of the terms, left to right, ÷ divisor; then × 0.6 for each listed rating that is 40 or less.
struct ScoreFormula {
  std::array<ScoreTerm, 4> terms{};
  int term_count = 0;
  float divisor = 1.0f;
  std::array<Rating, 2> low_rating_tests{};
  int low_rating_test_count = 0;
};

struct CourseScoring {
  std::string_view name;   // UTF-8
  ScoreFormula turf, dirt;
  float long_rest_limit;   // months of rest from which the score is lowered by a fifth
};

// The ten racecourses in racecourse-table order.
const std::array<CourseScoring, 10>& course_scoring_table();

// The score of one runner by a formula, before the long-rest penalty.
float formula_score(const ScoreFormula& formula, const RatingTable& ratings, int runner_index);

// Whole months from a past race (two-digit year, month) to today's race; days are not used.
float months_between(float last_year, float last_month, float today_year, float today_month);

// "▽" from 3 months, "▼" from 6, "×" from 9, otherwise "‥" (Shift-JIS).
const std::string& rest_mark(float months);

// Scores the runners of a race; empty when today's track text is neither turf nor dirt, in which case
// the race is not predicted. A course name outside the racecourse table leaves every score at 0.
std::optional<RunnerScores> score_runners(const LoadedRace& race, const RatingTable& ratings);

}  // namespace pavu
