/*
 * Checks that a chance model is usable and computes the chances of a race's runners from it. The
 * features go through the coefficients of the group, or the pooled ones, to first-step chances;
 * their logarithms become the features of a second choice step, and the top-three chances pass
 * through a calibration at the end. The limits that model_fault() enforces are what keep those
 * steps finite, and model_chances() still checks its results. The date functions turn text and
 * meeting codes into numbers YYYYMMDD, which compare in calendar order.
 */
#include "tools/model/chance_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/reproducible_math.h"

namespace pavu::model {

namespace {

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be within 1 to 12, since it indexes the table.
int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

bool within_bound(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestCoefficient; }

std::optional<std::string> coefficients_fault(const Coefficients& b, const std::string& name) {
  for (double value : b)
    if (!within_bound(value))
      return "\"" + name + "\" holds a coefficient that is not a number within ±" +
             std::to_string(static_cast<int>(kLargestCoefficient));
  return std::nullopt;
}

std::optional<std::string> shape_fault(const ChanceShape& shape, const std::string& name) {
  // The bounds come first, so a coefficient that is not finite is reported as such and not as a
  // shape that fails to rise.
  if (!within_bound(shape.log_chance) || !within_bound(shape.log_chance_squared))
    return "\"" + name + "\" holds a number that is not within ±" + std::to_string(static_cast<int>(kLargestCoefficient));
  if (!is_rising(shape))
    return "\"" + name + "\" does not keep a higher first-step chance higher (log_chance must be above 0, and "
           "log_chance_squared below log_chance / 138.2)";
  return std::nullopt;
}

}  // namespace

bool is_rising(const ChanceShape& shape) {
  // The shaped utility a L + b L² / 10 rises with L where its slope a + b L / 5 is above 0; the slope
  // is straight in L, so it is enough that it is above 0 at both ends, L = 0 and L = ln kSmallestChance.
  static const double lowest = log_of(kSmallestChance);
  // ln 1e-300 is about -690.8, so the second test is a - 138.2 b > 0. With a = 1, b = 0.007 passes
  // (about 0.033) and b = 0.008 fails (about -0.105); a negative b passes whenever a is above 0.
  return shape.log_chance > 0 && shape.log_chance + shape.log_chance_squared * lowest / 5.0 > 0;
}

// Returns the first fault found, so later checks may rely on earlier ones.
std::optional<std::string> model_fault(const ChanceModel& model) {
  // The inner quotes join those that coefficients_fault() puts around the name, so that the
  // message reads "pooled": "win".
  if (auto fault = coefficients_fault(model.pooled.win, "pooled\": \"win")) return fault;
  if (auto fault = coefficients_fault(model.pooled.top_three, "pooled\": \"top_three")) return fault;
  for (const GroupCoefficients& group : model.groups) {
    const std::string name = "groups\": \"" + std::string(1, group.course_digit) +
                             (group.surface == Surface::turf ? " turf" : " dirt");
    if (auto fault = coefficients_fault(group.win, name + " win")) return fault;
    if (auto fault = coefficients_fault(group.top_three, name + " top_three")) return fault;
  }
  // coefficients_for() takes the first match, so a second group of the same course and surface
  // would never be used.
  for (std::size_t g = 0; g < model.groups.size(); ++g)
    for (std::size_t h = 0; h < g; ++h)
      if (model.groups[g].course_digit == model.groups[h].course_digit && model.groups[g].surface == model.groups[h].surface)
        return std::string("\"groups\" holds the same racecourse and surface twice");
  if (auto fault = shape_fault(model.win_shape, "win_shape")) return fault;
  if (auto fault = shape_fault(model.top_three_shape, "top_three_shape")) return fault;
  const ChanceCalibration& calibration = model.top_three_calibration;
  if (!within_bound(calibration.offset) || !within_bound(calibration.slope) || !(calibration.slope > 0))
    return "\"top_three_calibration\" holds a number that is not within ±" +
           std::to_string(static_cast<int>(kLargestCoefficient)) + " or a slope that is not above 0";
  const std::optional<int> until = date_number(model.fitted_until);
  if (!until) return std::string("\"fitted_until\" is not a date written YYYY-MM-DD");
  for (std::size_t d = 0; d < model.meeting_codes.size(); ++d) {
    const std::string& code = model.meeting_codes[d];
    // The length is tested first because code[6] is read here, and meeting_code_date() below reads
    // the first six characters.
    if (code.size() != 7 || !is_accepted_meeting_code(code) || !racecourse_by_digit(code[6]))
      return "\"meeting_codes\" holds \"" + code + "\", which is no meeting code";
    // Comparing neighbours is enough to find a repeated or misplaced code, and the previous one
    // has passed the checks above by now.
    if (d > 0 && !in_meeting_order(model.meeting_codes[d - 1], code))
      return "\"meeting_codes\" holds \"" + code + "\" out of date order or twice";
    if (meeting_code_date(code) > *until)
      return "\"meeting_codes\" holds \"" + code + "\", a day after \"fitted_until\" " + model.fitted_until;
  }
  return std::nullopt;
}

std::optional<int> date_number(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Eight digits give at most 99999999, which fits an int. 1996-12-15 becomes 19961215 and is
  // split again into 1996, 12 and 15.
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  const int year = value / 10000, month = value / 100 % 100, day = value % 100;
  // The month is tested before days_in_month() uses it as an index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return value;
}

std::string date_text(int date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date / 10000 % 10000, date / 100 % 100, date % 100);
  return text;
}

int meeting_code_date(std::string_view code) {
  // Reads two digits without checking them, so the code must have been accepted before. For
  // 9612155 the pairs are 96, 12 and 15; the seventh character plays no part in the date.
  auto digits = [&](std::size_t at) { return (code[at] - '0') * 10 + (code[at + 1] - '0'); };
  return full_year(digits(0)) * 10000 + digits(2) * 100 + digits(4);
}

RaceFeatures shape_features(const std::array<double, kMaxRunners>& first_chances, int runner_count) {
  RaceFeatures features{};
  // Entries from runner_count on stay 0, as the initialisation left them.
  for (int i = 0; i < std::clamp(runner_count, 0, kMaxRunners); ++i) {
    // A chance that rounded to 0 counts as the least kept, so that L stays finite.
    const double log_chance = log_of(std::max(first_chances[i], kSmallestChance));
    features[i][0] = log_chance;
    // The divisor 10 is tied to the slope in is_rising(), where it appears as L / 5; the two must
    // change together. A chance of 0.5 gives L = -0.693 and a second feature of 0.048.
    features[i][1] = log_chance * log_chance / 10.0;
  }
  return features;
}

// The remaining coefficients stay 0, so just the two features that shape_features() fills have
// weight.
Coefficients shape_coefficients(const ChanceShape& shape) {
  Coefficients b{};
  b[0] = shape.log_chance;
  b[1] = shape.log_chance_squared;
  return b;
}

// The result refers into the model and must not outlive it.
const GroupCoefficients& coefficients_for(const ChanceModel& model, char course_digit, Surface surface) {
  for (const GroupCoefficients& group : model.groups)
    if (group.course_digit == course_digit && group.surface == surface) return group;
  return model.pooled;
}

double calibrated(const ChanceCalibration& calibration, double chance) {
  // The logit of 0 or 1 is infinite. A NaN also fails this test and is returned as it came, for
  // model_chances() to find.
  if (!(chance > 0 && chance < 1)) return chance;
  // With offset 0 and slope 0.5, a chance of 0.8 has logit ln 4 = 1.386, which is halved to 0.693
  // and gives 1 / (1 + 0.5) = 0.667.
  const double logit = log_of(chance) - log_of(1.0 - chance);
  return 1.0 / (1.0 + exp_of(-(calibration.offset + calibration.slope * logit)));
}

RaceChances model_chances(const ChanceModel& model, char course_digit, Surface surface, const RaceFeatures& features,
                          int runner_count) {
  const GroupCoefficients& c = coefficients_for(model, course_digit, surface);
  const int n = std::clamp(runner_count, 0, kMaxRunners);
  RaceChances chances;
  // Both first steps use win_chances(), with different coefficients; only the second step of the
  // other result asks for the first three places.
  chances.win = win_chances(shape_coefficients(model.win_shape), shape_features(win_chances(c.win, features, n), n), n);
  chances.top_three = top_three_chances(shape_coefficients(model.top_three_shape),
                                        shape_features(win_chances(c.top_three, features, n), n), n);
  for (int i = 0; i < n; ++i) chances.top_three[i] = calibrated(model.top_three_calibration, chances.top_three[i]);
  // Checked after the calibration, so a bad number from an earlier step is caught here too.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(chances.win[i]) || !std::isfinite(chances.top_three[i]))
      throw NonFiniteNumber("the chance model gives runner " + std::to_string(i + 1) +
                            " a chance that is not a finite number");
  return chances;
}

}  // namespace pavu::model
