// The lenient number reading used for every numeric field of the data files, the done-log and the
// typed answers: blanks are ignored, the value is the longest leading run that forms a decimal number
// (optional sign, digits, optional decimal point and digits), anything after it is ignored, and a text
// without such a run reads as 0.
#pragma once

#include <cmath>
#include <limits>
#include <string_view>

namespace pavu {

double read_number(std::string_view text);

// The same reading held in single precision, as the prediction run keeps its numbers. A number beyond
// the single-precision range reads as 0, as one beyond double precision does, so inf never comes of it.
inline float read_number_f(std::string_view text) {
  double value = read_number(text);
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

}  // namespace pavu
