// The fixed number pictures of the report and the betting file. Every printed number goes through one of
// these, so a value can never show as nan or inf and the field widths stay as the layouts count them.
#pragma once

#include <cstddef>
#include <string>

namespace pavu {

// At least two digits with a leading zero (runner numbers, ranks, race numbers in the betting line):
// 3 → "03", 12 → "12", 105 → "105". A negative value prints as "00".
std::string two_digits(int value);

// One decimal with at least two integer digits: 52.34 → "52.3", 7 → "07.0", 100 → "100.0". The exact
// value of the float is rounded to tenths, halves away from zero (52.25 → "52.3"). A negative value keeps
// the four-byte width where it can, the sign standing in for the leading zero (-3.2 → "-3.2"); a value
// that rounds to zero prints "00.0". Values beyond -99.9 … 9999.9 print as those limits, nan as "00.0".
std::string one_decimal(float value);

// A rate as a whole percentage of at least three digits and "%": 0.25 → "025%", 1 → "100%", 0 → "000%".
// The rate × 100 is rounded to a whole number, halves away from zero; values outside 0 … 1 print as
// those limits, nan as "000%".
std::string percentage(float rate);

// The same pictures written at the end of a line being built, so that a line is made in one buffer.
void append_two_digits(std::string& line, int value);
void append_one_decimal(std::string& line, float value);
void append_percentage(std::string& line, float rate);

// The race number of the report header as the general number-to-text conversion writes it: one blank
// where the sign of a negative number would stand, then the decimal digits (5 → " 5", 11 → " 11").
std::string race_number_text(int value);

// The same pictures written straight into a text being built: each writes its picture at `at` and returns
// where it ends. The room each may take, at most:
constexpr std::size_t kTwoDigitsRoom = 10;   // the digits of the largest int
constexpr std::size_t kOneDecimalRoom = 6;   // "9999.9"
constexpr std::size_t kPercentageRoom = 4;   // "100%"
constexpr std::size_t kRaceNumberRoom = 11;  // " 2147483647" or "-2147483648"
char* put_two_digits(char* at, int value);
char* put_one_decimal(char* at, float value);
char* put_percentage(char* at, float rate);
char* put_race_number(char* at, int value);

}  // namespace pavu
