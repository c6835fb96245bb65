#include "common/lenient_number.h"

#include <cmath>
#include <string>

namespace pavu {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double read_number(std::string_view text) {
  // Gather the number's characters, dropping blanks wherever they stand, and stop at the first
  // character that cannot continue a decimal number.
  std::string number;
  bool seen_sign = false, seen_point = false, seen_digit = false;
  for (char c : text) {
    if (is_blank(c)) continue;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit && !seen_point) {
      seen_sign = true;
      number += c;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      number += c;
    } else if (is_digit(c)) {
      seen_digit = true;
      number += c;
    } else {
      break;
    }
  }
  if (!seen_digit) return 0.0;
  double value = std::strtod(number.c_str(), nullptr);
  // Hundreds of digits overflow to infinity; no field is meant to hold such a number, so it reads as 0
  // rather than letting inf reach the formulas.
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace pavu
