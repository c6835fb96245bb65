#include "predictor/scoring/number_pictures.h"

#include <cstring>

namespace pavu {

namespace {

// The decimal digits of a non-negative value, with leading zeros up to min_digits.
char* put_digits(char* at, unsigned long long value, std::size_t min_digits) {
  // Filled from the back, since division yields the last digit first. 24 bytes hold the 20 digits
  // of a 64-bit value, and min_digits must not exceed them either.
  char digits[24];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (static_cast<std::size_t>(digits + sizeof digits - first) < min_digits) *--first = '0';
  const std::size_t length = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(at, first, length);
  return at + length;
}

}  // namespace

namespace pictures {

char* put_wide_two_digits(char* at, int value) { return put_digits(at, static_cast<unsigned long long>(value), 2); }

char* put_wide_one_decimal(char* at, long long whole_tenths) {
  const bool negative = whole_tenths < 0;
  const unsigned long long magnitude = static_cast<unsigned long long>(negative ? -whole_tenths : whole_tenths);
  // The sign stands in for the leading zero of a positive value.
  if (negative) *at++ = '-';
  // -32 tenths give "-", then 3 with no leading zero, then ".2"; 1000 tenths give "100" and ".0".
  at = put_digits(at, magnitude / 10, negative ? 1 : 2);
  at[0] = '.';
  at[1] = static_cast<char>('0' + magnitude % 10);
  return at + 2;
}

}  // namespace pictures

char* put_race_number(char* at, int value) {
  // One blank where a negative number's sign would stand.
  *at++ = value < 0 ? '-' : ' ';
  // Widened before the sign change, since the smallest int has no positive counterpart in int.
  const unsigned long long magnitude =
      value < 0 ? static_cast<unsigned long long>(-static_cast<long long>(value)) : static_cast<unsigned long long>(value);
  return put_digits(at, magnitude, 1);
}

}  // namespace pavu
