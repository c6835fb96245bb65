/*
 * Turns a race's features into chances in two steps: the coefficients chosen for its course and
 * surface give first chances, and the logarithms of the chances to win are then scored again with
 * the win shape. Chances for the top three keep their first-step values. Separate helpers convert
 * dates between text and YYYYMMDD numbers.
 */
#include "tools/model/chance_model.h"

#include <algorithm>
#include <cstdio>

#include "tools/model/reproducible_math.h"

namespace pavu::model {

std::optional<int> date_number(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // 1996-12-15 has become 19961215 here: 199612 % 100 gives month 12, and the last two digits give
  // day 15.
  const int month = value / 100 % 100, day = value % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return value;
}

std::string date_text(int date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000 % 10000, date / 100 % 100, date % 100);
  return text;
}

RaceFeatures shape_features(const RaceChances& first_step, int runner_count) {
  RaceFeatures features{};
  for (int i = 0; i < std::clamp(runner_count, 0, kMaxRunners); ++i) {
    // A chance that rounded to 0 counts as the least a double holds, so that L stays finite.
    const double log_chance = log_of(std::max(first_step.win[i], 1e-300));
    features[i][0] = log_chance;
    // A chance of 0.5 gives L = -0.693 and 0.048 here; rows past the runner count stay 0.
    features[i][1] = log_chance * log_chance / 10.0;
  }
  return features;
}

Coefficients shape_coefficients(const WinShape& shape) {
  Coefficients b{};
  b[0] = shape.log_chance;
  b[1] = shape.log_chance_squared;
  return b;
}

// The first matching group wins. The reference points into the model, so it must not outlive it.
const GroupCoefficients& coefficients_for(const ChanceModel& model, char course_digit, Surface surface) {
  for (const GroupCoefficients& group : model.groups)
    if (group.course_digit == course_digit && group.surface == surface) return group;
  return model.pooled;
}

RaceChances model_chances(const ChanceModel& model, char course_digit, Surface surface, const RaceFeatures& features,
                          int runner_count) {
  const GroupCoefficients& c = coefficients_for(model, course_digit, surface);
  RaceChances chances = race_chances(c.win, c.top_three, features, runner_count);
  const Coefficients shape = shape_coefficients(model.win_shape);
  // The shape fills both coefficient arguments because only the win part of this second result is
  // kept. The first-step chances are read before the assignment replaces them.
  chances.win = race_chances(shape, shape, shape_features(chances, runner_count), runner_count).win;
  return chances;
}

}  // namespace pavu::model
