#include "predictor/scoring/number_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pavu {

namespace {

// "00" to "99", so that the two digits of most pictures are one two-byte copy.
constexpr struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} kDigitPairs;

char* put_pair(char* at, unsigned value) {
  std::memcpy(at, kDigitPairs.text + 2 * value, 2);
  return at + 2;
}

// The decimal digits of a non-negative value, with leading zeros up to min_digits.
char* put_digits(char* at, unsigned long long value, std::size_t min_digits) {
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

// A float times ten or a hundred, rounded to a whole number with halves away from zero, as std::round
// does but without its call. The product of a float and 10 or 100 is exact in double precision and has
// at most 29 significant bits, so adding one half is exact too (or, below 2^-25, cannot reach 1) and the
// truncation toward zero then gives the rounded value.
long long round_scaled(double scaled) {
  return scaled < 0 ? -static_cast<long long>(0.5 - scaled) : static_cast<long long>(scaled + 0.5);
}

template <std::size_t Room, char* (*Put)(char*, float)>
void append_picture(std::string& line, float value) {
  const std::size_t size = line.size();
  line.resize(size + Room);
  line.resize(static_cast<std::size_t>(Put(line.data() + size, value) - line.data()));
}

}  // namespace

char* put_two_digits(char* at, int value) {
  if (value < 100) return put_pair(at, static_cast<unsigned>(std::max(value, 0)));
  return put_digits(at, static_cast<unsigned long long>(value), 2);
}

char* put_one_decimal(char* at, float value) {
  if (std::isnan(value)) return static_cast<char*>(std::memcpy(at, "00.0", 4)) + 4;
  // A float times ten is exact in double precision, so this rounds the stored value itself.
  const long long whole_tenths = round_scaled(std::clamp(static_cast<double>(value), -99.9, 9999.9) * 10.0);
  if (whole_tenths >= 0 && whole_tenths < 1000) {
    // 00.0 to 99.9, the values of nearly every column: a value that rounds to zero prints "00.0".
    const unsigned t = static_cast<unsigned>(whole_tenths);
    at = put_pair(at, t / 10);
    at[0] = '.';
    at[1] = static_cast<char>('0' + t % 10);
    return at + 2;
  }
  const bool negative = whole_tenths < 0;
  const unsigned long long magnitude = static_cast<unsigned long long>(negative ? -whole_tenths : whole_tenths);
  // The sign stands in for the leading zero of a positive value.
  if (negative) *at++ = '-';
  at = put_digits(at, magnitude / 10, negative ? 1 : 2);
  at[0] = '.';
  at[1] = static_cast<char>('0' + magnitude % 10);
  return at + 2;
}

char* put_percentage(char* at, float rate) {
  unsigned whole = 0;
  if (!std::isnan(rate))
    whole = static_cast<unsigned>(round_scaled(std::clamp(static_cast<double>(rate), 0.0, 1.0) * 100.0));
  if (whole >= 100) {
    std::memcpy(at, "100%", 4);
  } else {
    at[0] = '0';
    put_pair(at + 1, whole);
    at[3] = '%';
  }
  return at + 4;
}

char* put_race_number(char* at, int value) {
  // One blank where a negative number's sign would stand.
  *at++ = value < 0 ? '-' : ' ';
  const unsigned long long magnitude =
      value < 0 ? static_cast<unsigned long long>(-static_cast<long long>(value)) : static_cast<unsigned long long>(value);
  return put_digits(at, magnitude, 1);
}

void append_two_digits(std::string& line, int value) {
  const std::size_t size = line.size();
  line.resize(size + kTwoDigitsRoom);
  line.resize(static_cast<std::size_t>(put_two_digits(line.data() + size, value) - line.data()));
}

void append_one_decimal(std::string& line, float value) { append_picture<kOneDecimalRoom, put_one_decimal>(line, value); }
void append_percentage(std::string& line, float rate) { append_picture<kPercentageRoom, put_percentage>(line, rate); }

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

std::string race_number_text(int value) {
  char text[kRaceNumberRoom];
  return std::string(text, put_race_number(text, value));
}

}  // namespace pavu
