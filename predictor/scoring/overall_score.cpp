/*
 * Scores the runners of a race as weighted averages of their ratings. score_runners settles
 * today's surface first and returns empty without one, then looks up the course's row in the
 * table. For each runner it applies the turf or dirt formula, works out the months of rest, lowers
 * the score after a long rest and stores the rest mark. Between calls only the constant table and
 * the mark strings remain.
 */
#include "predictor/scoring/overall_score.h"

#include <algorithm>
#include <initializer_list>

#include "common/lenient_number.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/scoring/summary_fields.h"
#include "predictor/scoring/track_surface.h"

namespace pavu {

namespace {

constexpr Rating TA = Rating::turf_average, TB = Rating::turf_best, DA = Rating::dirt_average,
                 DB = Rating::dirt_best, SR = Rating::surface, P = Rating::popularity, S = Rating::stability,
                 R = Rating::record;

// Evaluated at compile time for the table, so a list longer than the arrays of ScoreFormula (four
// terms, two tests) fails to compile instead of writing past them.
constexpr ScoreFormula formula(std::initializer_list<ScoreTerm> terms, float divisor = 1.0f,
                               std::initializer_list<Rating> low_rating_tests = {}) {
  ScoreFormula f;
  for (const ScoreTerm& term : terms) f.terms[f.term_count++] = term;
  f.divisor = divisor;
  for (Rating rating : low_rating_tests) f.low_rating_tests[f.low_rating_test_count++] = rating;
  return f;
}

constexpr float kLowRating = 40.0f;
constexpr float kLowRatingFactor = 0.6f;
constexpr float kLongRestFactor = 0.8f;
// Applies when the course is not in the table; the scores are 0 then, so the long-rest factor
// changes nothing.
constexpr float kNoLongRestLimit = 100.0f;

}  // namespace

// Rows are picked by position, course_number - 1, and not by name, so their order must stay. In
// each formula the divisor equals the sum of the weights (0.4 + 0.8 + 0.2 + 0.2 = 1.6), which
// keeps scores on the scale of the ratings: a runner with 50 throughout scores about 50.
const std::array<CourseScoring, 10>& course_scoring_table() {
  static constexpr std::array<CourseScoring, 10> table = {{
      {"札幌", formula({{0.8f, TA}, {0.2f, TB}}), formula({{1.0f, DA}}), 3.0f},
      {"函館", formula({{0.8f, TA}, {0.2f, TB}}), formula({{0.6f, DA}, {0.3f, S}, {0.1f, DB}}), 6.0f},
      {"福島", formula({{0.8f, SR}, {0.2f, TB}}),
       formula({{0.4f, DA}, {0.8f, SR}, {0.2f, P}, {0.2f, R}}, 1.6f), 3.0f},
      {"新潟", formula({{0.9f, TB}, {0.1f, S}}), formula({{1.0f, R}, {0.8f, DA}, {0.2f, S}}, 2.0f), 100.0f},
      {"東京", formula({{0.3f, TA}, {0.7f, P}}), formula({{0.8f, DA}, {0.2f, DB}}), 4.0f},
      {"中山", formula({{1.0f, TA}, {0.8f, R}, {0.2f, P}}, 2.0f, {TA, TB}),
       formula({{1.0f, DA}, {0.8f, R}, {0.2f, P}}, 2.0f, {DA, DB}), 100.0f},
      {"中京", formula({{0.8f, TB}, {0.2f, S}}), formula({{0.6f, DA}, {0.4f, SR}, {0.2f, R}}, 1.2f, {DA}), 100.0f},
      {"京都", formula({{0.3f, TA}, {0.3f, TB}, {0.3f, SR}, {0.1f, R}}),
       formula({{0.3f, DA}, {0.2f, DB}, {0.3f, S}, {0.2f, SR}}), 6.0f},
      {"阪神", formula({{0.6f, TA}, {0.4f, SR}, {0.5f, P}}, 1.5f, {TA}),
       formula({{0.6f, DA}, {0.4f, SR}, {0.5f, P}}, 1.5f, {DA}), 3.0f},
      {"小倉", formula({{1.0f, TB}}), formula({{1.0f, SR}, {1.5f, DA}, {1.2f, DB}}, 3.7f), 100.0f},
  }};
  return table;
}

float formula_score(const ScoreFormula& formula, const RatingTable& ratings, int runner_index) {
  // A weight of 1 and a divisor of 1 leave the value unchanged, so every course evaluates alike.
  float score = 0.0f;
  for (int k = 0; k < formula.term_count; ++k) {
    float term = formula.terms[k].weight * ratings[formula.terms[k].rating][runner_index];
    score = k == 0 ? term : score + term;
  }
  // With weights 0.6, 0.4 and 0.5, ratings 40, 60 and 40 and divisor 1.5, the sum 24 + 24 + 20 =
  // 68 becomes about 45.3; a low-rating test on the first rating then lowers it to about 27.2.
  score = score / formula.divisor;
  for (int k = 0; k < formula.low_rating_test_count; ++k) {
    // A rating of exactly 40 counts as low, and two low ratings multiply the score by 0.6 twice,
    // by 0.36 in all.
    if (ratings[formula.low_rating_tests[k]][runner_index] <= kLowRating) score = score * kLowRatingFactor;
  }
  return score;
}

float months_between(float last_year, float last_month, float today_year, float today_month) {
  constexpr float kMonthsPerYear = 12.0f;
  // From month 11 of year 23 to month 2 of year 24: 12 + 2 - 11 = 3.
  if (today_year - last_year > 0.0f) return (today_year - last_year) * kMonthsPerYear + today_month - last_month;
  return today_month - last_month;
}

const std::string& rest_mark(float months) {
  // Converted once and kept for the whole program, so the returned reference stays valid.
  static const std::string short_rest = sjis("▽"), rest = sjis("▼"), long_rest = sjis("×"), none = sjis("‥");
  // Tested from the longest rest down, because 9 months would also pass the lower limits.
  if (months >= 9.0f) return long_rest;
  if (months >= 6.0f) return rest;
  if (months >= 3.0f) return short_rest;
  return none;
}

std::optional<RunnerScores> score_runners(const LoadedRace& race, const RatingTable& ratings) {
  std::optional<Surface> surface = surface_of_track_text(summary::track_text(race.summary));
  if (!surface) return std::nullopt;

  const CourseScoring* course = nullptr;
  // An unknown course leaves the pointer null; the runners still get their months and rest marks.
  if (const Racecourse* racecourse = racecourse_by_name(summary::course_name(race.summary)))
    course = &course_scoring_table()[racecourse->course_number - 1];
  const float long_rest_limit = course ? course->long_rest_limit : kNoLongRestLimit;

  const float today_year = read_number_f(summary::year(race.summary));
  const float today_month = read_number_f(summary::month(race.summary));
  RunnerScores scores;
  // The clamp keeps the loop inside the kMaxRunners entries of the result arrays, and a negative
  // count scores no one.
  scores.runner_count = std::clamp(race.runner_count, 0, kMaxRunners);
  for (int i = 0; i < scores.runner_count; ++i) {
    float score = 0.0f;
    if (course) score = formula_score(surface == Surface::turf ? course->turf : course->dirt, ratings, i);
    const PastRace& last = race.runners[i].past[0];
    float months = months_between(read_number_f(last.year), read_number_f(cut_bytes(last.month_day, 1, 2)),
                                  today_year, today_month);
    // The limit itself counts as a long rest: with a limit of 3, a score of 50 falls to 40 at 3
    // months and stays 50 at 2.
    if (months >= long_rest_limit) score = score * kLongRestFactor;
    scores.overall[i] = score;
    scores.months_since_last_race[i] = months;
    scores.rest_marks[i] = rest_mark(months);
  }
  return scores;
}

}  // namespace pavu
