#include "predictor/scoring/number_pictures.h"

#include <algorithm>
#include <cmath>

namespace pavu {

namespace {

// The decimal digits of a non-negative value, with leading zeros up to min_digits.
void append_digits(std::string& line, long long value, std::size_t min_digits) {
  char reversed[24];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count < min_digits) reversed[count++] = '0';
  while (count > 0) line += reversed[--count];
}

}  // namespace

void append_two_digits(std::string& line, int value) { append_digits(line, std::max(value, 0), 2); }

void append_one_decimal(std::string& line, float value) {
  if (std::isnan(value)) {
    line += "00.0";
    return;
  }
  // A float times ten is exact in double precision, so this rounds the stored value itself.
  double tenths = std::round(std::clamp(static_cast<double>(value), -99.9, 9999.9) * 10.0);
  long long whole_tenths = static_cast<long long>(tenths);
  if (whole_tenths == 0) {
    line += "00.0";
    return;
  }
  bool negative = whole_tenths < 0;
  long long magnitude = negative ? -whole_tenths : whole_tenths;
  // The sign stands in for the leading zero of a positive value.
  if (negative) line += '-';
  append_digits(line, magnitude / 10, negative ? 1 : 2);
  line += '.';
  append_digits(line, magnitude % 10, 1);
}

void append_percentage(std::string& line, float rate) {
  if (std::isnan(rate)) {
    line += "000%";
    return;
  }
  long long whole = static_cast<long long>(std::round(std::clamp(static_cast<double>(rate), 0.0, 1.0) * 100.0));
  append_digits(line, whole, 3);
  line += '%';
}

std::string two_digits(int value) {
  std::string text;
  append_two_digits(text, value);
  return text;
}

std::string one_decimal(float value) {
  std::string text;
  append_one_decimal(text, value);
  return text;
}

std::string percentage(float rate) {
  std::string text;
  append_percentage(text, rate);
  return text;
}

std::string race_number_text(int value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace pavu
