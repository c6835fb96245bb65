// The fixed number pictures of the report and the betting file. Every printed number goes through one of
// these, so a value can never show as nan or inf and the field widths stay as the layouts count them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace pavu {

// Each picture is written straight into a text being built: it is written at `at`, and the end is
// returned. The room each may take, at most:
constexpr std::size_t kTwoDigitsRoom = 10;   // the digits of the largest int
constexpr std::size_t kOneDecimalRoom = 6;   // "9999.9"
constexpr std::size_t kPercentageRoom = 4;   // "100%"
constexpr std::size_t kRaceNumberRoom = 11;  // " 2147483647" or "-2147483648"

// The race number of the report header as the general number-to-text conversion writes it: one blank
// where the sign of a negative number would stand, then the decimal digits (5 → " 5", 11 → " 11").
char* put_race_number(char* at, int value);

// The pictures' common cases are written here, where the lines are built; what is wider is written in
// number_pictures.cpp.
namespace pictures {

// "00" to "99", so that the two digits of most pictures are one two-byte copy.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs{};

inline char* put_pair(char* at, unsigned value) {
  std::memcpy(at, kDigitPairs.text + 2 * value, 2);
  return at + 2;
}

// A float times ten or a hundred, rounded to a whole number with halves away from zero, as std::round
// does but without its call. The product of a float and 10 or 100 is exact in double precision and has
// at most 29 significant bits, so adding one half is exact too (or, below 2^-25, cannot reach 1) and the
// truncation toward zero then gives the rounded value.
inline long long round_scaled(double scaled) {
  return scaled < 0 ? -static_cast<long long>(0.5 - scaled) : static_cast<long long>(scaled + 0.5);
}

char* put_wide_two_digits(char* at, int value);               // 100 or more
char* put_wide_one_decimal(char* at, long long whole_tenths);  // below 0 or from 100.0 on

}  // namespace pictures

// At least two digits with a leading zero (runner numbers, ranks, race numbers in the betting line):
// 3 → "03", 12 → "12", 105 → "105". A negative value prints as "00".
inline char* put_two_digits(char* at, int value) {
  if (value >= 100) return pictures::put_wide_two_digits(at, value);
  return pictures::put_pair(at, static_cast<unsigned>(value < 0 ? 0 : value));
}

// One decimal with at least two integer digits: 52.34 → "52.3", 7 → "07.0", 100 → "100.0". The exact
// value of the float is rounded to tenths, halves away from zero (52.25 → "52.3"). A negative value keeps
// the four-byte width where it can, the sign standing in for the leading zero (-3.2 → "-3.2"); a value
// that rounds to zero prints "00.0". Values beyond -99.9 … 9999.9 print as those limits, nan as "00.0".
inline char* put_one_decimal(char* at, float value) {
  if (std::isnan(value)) {
    std::memcpy(at, "00.0", 4);
    return at + 4;
  }
  // A float times ten is exact in double precision, so this rounds the stored value itself.
  const long long whole_tenths =
      pictures::round_scaled(std::clamp(static_cast<double>(value), -99.9, 9999.9) * 10.0);
  if (whole_tenths < 0 || whole_tenths >= 1000) return pictures::put_wide_one_decimal(at, whole_tenths);
  // 00.0 to 99.9, the values of nearly every column: a value that rounds to zero prints "00.0".
  const unsigned t = static_cast<unsigned>(whole_tenths);
  at = pictures::put_pair(at, t / 10);
  at[0] = '.';
  at[1] = static_cast<char>('0' + t % 10);
  return at + 2;
}

// A rate as a whole percentage of at least three digits and "%": 0.25 → "025%", 1 → "100%", 0 → "000%".
// The rate × 100 is rounded to a whole number, halves away from zero; values outside 0 … 1 print as
// those limits, nan as "000%".
inline char* put_percentage(char* at, float rate) {
  unsigned whole = 0;
  if (!std::isnan(rate))
    whole = static_cast<unsigned>(pictures::round_scaled(std::clamp(static_cast<double>(rate), 0.0, 1.0) * 100.0));
  if (whole >= 100) {
    std::memcpy(at, "100%", 4);
  } else {
    at[0] = '0';
    pictures::put_pair(at + 1, whole);
    at[3] = '%';
  }
  return at + 4;
}

}  // namespace pavu
