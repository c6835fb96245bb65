#include "common/lenient_number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace pavu {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class Blanks { ignored, end_the_number };

// Walks the decimal number at the start of text (sign, digits, point, digits), handing every one of its
// characters to take in turn. Returns whether it held a digit.
template <class Take>
bool scan_number(std::string_view text, Blanks blanks, Take take) {
  bool seen_sign = false, seen_point = false, seen_digit = false;
  for (char c : text) {
    if (is_number_blank(c)) {
      if (blanks == Blanks::end_the_number && (seen_sign || seen_point || seen_digit)) break;
      continue;
    }
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit && !seen_point) {
      seen_sign = true;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (is_digit(c)) {
      seen_digit = true;
    } else {
      break;
    }
    take(c);
  }
  return seen_digit;
}

double read_with(std::string_view text, Blanks blanks) {
  // The value is the whole number of the digits divided by a power of ten, both exact in a double, and
  // one division rounds as strtod does. Longer numbers take strtod itself.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kMostDecimals = 22;
  std::uint64_t digits = 0;
  int decimals = 0;
  bool negative = false, after_point = false, exact = true;
  const bool seen_digit = scan_number(text, blanks, [&](char c) {
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      after_point = true;
    } else if (is_digit(c) && exact) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (after_point) ++decimals;
      exact = digits < kExactLimit && decimals <= kMostDecimals;
    }
  });
  if (!seen_digit) return 0.0;
  if (exact) {
    const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
    return negative ? -value : value;
  }
  std::string number;
  scan_number(text, blanks, [&](char c) { number += c; });
  const double value = std::strtod(number.c_str(), nullptr);
  // Hundreds of digits overflow to infinity; no field is meant to hold such a number, so it reads as 0
  // rather than letting inf reach the formulas.
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

double read_number_walk(std::string_view text) { return read_with(text, Blanks::ignored); }

double read_leading_number(std::string_view text) { return read_with(text, Blanks::end_the_number); }

}  // namespace pavu
