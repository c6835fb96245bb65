#include "predictor/scoring/number_pictures.h"

#include <algorithm>
#include <cmath>

namespace pavu {

std::string two_digits(int value) {
  value = std::max(value, 0);
  std::string digits = std::to_string(value);
  return value < 10 ? "0" + digits : digits;
}

std::string one_decimal(float value) {
  if (std::isnan(value)) return "00.0";
  // A float times ten is exact in double precision, so this rounds the stored value itself.
  double tenths = std::round(std::clamp(static_cast<double>(value), -99.9, 9999.9) * 10.0);
  long long whole_tenths = static_cast<long long>(tenths);
  if (whole_tenths == 0) return "00.0";
  bool negative = whole_tenths < 0;
  long long magnitude = negative ? -whole_tenths : whole_tenths;
  std::string integer_part = std::to_string(magnitude / 10);
  std::string decimal = "." + std::to_string(magnitude % 10);
  if (negative) return "-" + integer_part + decimal;
  if (integer_part.size() < 2) integer_part.insert(0, 2 - integer_part.size(), '0');
  return integer_part + decimal;
}

std::string percentage(float rate) {
  if (std::isnan(rate)) return "000%";
  long long whole = static_cast<long long>(std::round(std::clamp(static_cast<double>(rate), 0.0, 1.0) * 100.0));
  std::string digits = std::to_string(whole);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits + "%";
}

std::string race_number_text(int value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace pavu
