#include "tools/model/chance_model.h"

namespace pavu::model {

std::optional<int> date_number(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  const int month = value / 100 % 100, day = value % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return value;
}

const GroupCoefficients& coefficients_for(const ChanceModel& model, char course_digit, Surface surface) {
  for (const GroupCoefficients& group : model.groups)
    if (group.course_digit == course_digit && group.surface == surface) return group;
  return model.pooled;
}

RaceChances model_chances(const ChanceModel& model, char course_digit, Surface surface, const RaceFeatures& features,
                          int runner_count) {
  const GroupCoefficients& c = coefficients_for(model, course_digit, surface);
  return race_chances(c.win, c.top_three, features, runner_count);
}

}  // namespace pavu::model
