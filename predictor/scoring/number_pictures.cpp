#include "predictor/scoring/number_pictures.h"

#include <algorithm>
#include <cmath>

namespace pavu {

namespace {

// A picture built from its last character backwards, then appended to the line in one piece.
class Picture {
 public:
  void put(char c) { *--first_ = c; }
  // The decimal digits of a non-negative value, with leading zeros up to min_digits.
  void put_digits(long long value, std::size_t min_digits) {
    const char* const last = first_;
    do {
      put(static_cast<char>('0' + value % 10));
      value /= 10;
    } while (value > 0);
    while (static_cast<std::size_t>(last - first_) < min_digits) put('0');
  }
  void append_to(std::string& line) const { line.append(first_, static_cast<std::size_t>(text_ + kRoom - first_)); }

 private:
  static constexpr std::size_t kRoom = 24;
  char text_[kRoom];
  char* first_ = text_ + kRoom;
};

}  // namespace

void append_two_digits(std::string& line, int value) {
  Picture picture;
  picture.put_digits(std::max(value, 0), 2);
  picture.append_to(line);
}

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
  Picture picture;
  picture.put_digits(magnitude % 10, 1);
  picture.put('.');
  // The sign stands in for the leading zero of a positive value.
  picture.put_digits(magnitude / 10, negative ? 1 : 2);
  if (negative) picture.put('-');
  picture.append_to(line);
}

void append_percentage(std::string& line, float rate) {
  if (std::isnan(rate)) {
    line += "000%";
    return;
  }
  long long whole = static_cast<long long>(std::round(std::clamp(static_cast<double>(rate), 0.0, 1.0) * 100.0));
  Picture picture;
  picture.put('%');
  picture.put_digits(whole, 3);
  picture.append_to(line);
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

std::string race_number_text(int value) { return (value < 0 ? "" : " ") + std::to_string(value); }

}  // namespace pavu
