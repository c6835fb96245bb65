// The two number readings of the system. Both take the decimal number at the start of a text (an
// optional sign, digits, an optional decimal point and digits), ignore anything after it, and read a
// text without one as 0; they differ only in blanks:
// - read_number, for every numeric field of the data files: blanks are ignored wherever they stand, so
//   a field " 1 2" reads as 12;
// - read_leading_number, for the converter's typed answers and done-log lines: blanks before the number
//   are skipped and a blank after its start ends it, so "1 2" reads as 1.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

namespace pavu {

double read_leading_number(std::string_view text);

// The blanks of both readings.
inline bool is_number_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// read_number for every other text: signs, points, blanks after digits, long numbers.
double read_number_walk(std::string_view text);

// Most fields hold plain digits, perhaps after blanks: their value is the whole number of the digits,
// exactly as the walk gives it. Read here, where the callers of the data files' many small fields can
// take it without a call; anything else goes to the walk.
inline double read_number(std::string_view text) {
  constexpr std::size_t kMostDigits = 15;  // below 2^53, so the number is exact
  unsigned long long digits = 0;
  std::size_t count = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<unsigned long long>(c - '0');
      if (++count > kMostDigits) return read_number_walk(text);
    } else if (count > 0 || !is_number_blank(c)) {
      return read_number_walk(text);
    }
  }
  return static_cast<double>(digits);
}

// The field reading held in single precision, as the prediction run keeps its numbers. A number beyond
// the single-precision range reads as 0, as one beyond double precision does, so inf never comes of it.
inline float read_number_f(std::string_view text) {
  double value = read_number(text);
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

}  // namespace pavu
