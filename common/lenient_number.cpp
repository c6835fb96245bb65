#include "common/lenient_number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace pavu {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The characters of the number in text, blanks dropped wherever they stand, up to the first character
// that cannot continue a decimal number.
std::string gather_number(std::string_view text, bool& seen_digit) {
  std::string number;
  bool seen_sign = false, seen_point = false;
  seen_digit = false;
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
  return number;
}

double read_by_strtod(std::string_view text) {
  bool seen_digit = false;
  std::string number = gather_number(text, seen_digit);
  if (!seen_digit) return 0.0;
  double value = std::strtod(number.c_str(), nullptr);
  // Hundreds of digits overflow to infinity; no field is meant to hold such a number, so it reads as 0
  // rather than letting inf reach the formulas.
  return std::isfinite(value) ? value : 0.0;
}

// Most fields of the data files are a few digits, perhaps with blanks before or among them: their value
// is the whole number of their digits, exact in a double up to 15 digits. Empty when the text holds
// anything else (a sign, a point, another character) or is too long to be sure of that.
std::optional<double> plain_whole_number(std::string_view text) {
  constexpr std::size_t kExactDigits = 15;
  if (text.size() > kExactDigits) return std::nullopt;
  std::uint64_t whole = 0;
  for (char c : text) {
    if (is_digit(c)) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (!is_blank(c)) {
      return std::nullopt;
    }
  }
  return static_cast<double>(whole);
}

}  // namespace

double read_number(std::string_view text) {
  if (std::optional<double> whole = plain_whole_number(text)) return *whole;
  // Otherwise the value is the whole number of the digits divided by a power of ten, both exact in a
  // double, and one division rounds as strtod does. Longer numbers take strtod itself.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  std::uint64_t digits = 0;
  int decimals = 0;
  bool negative = false, seen_sign = false, seen_point = false, seen_digit = false;
  for (char c : text) {
    if (is_blank(c)) continue;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit && !seen_point) {
      seen_sign = true;
      negative = c == '-';
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (is_digit(c)) {
      seen_digit = true;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (seen_point) ++decimals;
      if (digits >= kExactLimit || decimals > 22) return read_by_strtod(text);
    } else {
      break;
    }
  }
  if (!seen_digit) return 0.0;
  double value = static_cast<double>(digits) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

}  // namespace pavu
