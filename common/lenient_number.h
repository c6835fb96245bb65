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

// Most fields hold plain digits and blanks (before, between or after them): as blanks are ignored, their
// value is the whole number of the digits, exactly as the walk gives it. Read here, where the callers of
// the data files' many small fields can take it without a call; anything else goes to the walk.
inline constexpr std::size_t kMostPlainDigits = 15;  // below 2^53, so the number is exact

// The whole number of a text of digits and blanks only, or false for any other text.
inline bool read_plain_digits(std::string_view text, unsigned long long& digits) {
  digits = 0;
  std::size_t count = 0;
  for (char c : text) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
    if (digit <= 9) {
      digits = digits * 10 + digit;
      if (++count > kMostPlainDigits) return false;
    } else if (!is_number_blank(c)) {
      return false;
    }
  }
  return true;
}

inline double read_number(std::string_view text) {
  unsigned long long digits;
  return read_plain_digits(text, digits) ? static_cast<double>(digits) : read_number_walk(text);
}

// The field reading held in single precision, as the prediction run keeps its numbers. A number beyond
// the single-precision range reads as 0, as one beyond double precision does, so inf never comes of it.
// Plain digits go to single precision at once: held exactly in a double, they round the same either way.
inline float read_number_f(std::string_view text) {
  unsigned long long digits;
  if (read_plain_digits(text, digits)) return static_cast<float>(digits);
  const double value = read_number_walk(text);
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

}  // namespace pavu
