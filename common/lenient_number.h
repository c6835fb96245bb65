// The two number readings of the system. Both take the decimal number at the start of a text (an
// optional sign, digits, an optional decimal point and digits), ignore anything after it, and read a
// text without one as 0; they differ only in blanks:
// - read_number, for every numeric field of the data files: blanks are ignored wherever they stand, so
//   a field " 1 2" reads as 12;
// - read_leading_number, for the converter's typed answers and done-log lines: blanks before the number
//   are skipped and a blank after its start ends it, so "1 2" reads as 1.
#pragma once

#include <cmath>
#include <limits>
#include <string_view>

namespace pavu {

double read_number(std::string_view text);

double read_leading_number(std::string_view text);

// The field reading held in single precision, as the prediction run keeps its numbers. A number beyond
// the single-precision range reads as 0, as one beyond double precision does, so inf never comes of it.
inline float read_number_f(std::string_view text) {
  double value = read_number(text);
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

}  // namespace pavu
