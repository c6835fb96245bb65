#include "predictor/scoring/number_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace pavu {
namespace {

// The picture of a value written by the put form the lines are built with, into a room of exactly the
// picture's most bytes after a run of guard bytes that must be left alone.
template <std::size_t Room, typename Value>
std::string picture(char* (*put)(char*, Value), Value value) {
  char buffer[Room + 8];
  std::memset(buffer, '#', sizeof buffer);
  char* end = put(buffer + 4, value);
  EXPECT_LE(end, buffer + 4 + Room);
  EXPECT_EQ(std::string(buffer, 4), "####");
  return std::string(buffer + 4, end);
}

std::string two_digits(int value) { return picture<kTwoDigitsRoom, int>(put_two_digits, value); }
std::string one_decimal(float value) { return picture<kOneDecimalRoom, float>(put_one_decimal, value); }
std::string percentage(float rate) { return picture<kPercentageRoom, float>(put_percentage, rate); }
std::string race_number_text(int value) { return picture<kRaceNumberRoom, int>(put_race_number, value); }

TEST(NumberPictures, TwoDigitsWithLeadingZero) {
  EXPECT_EQ(two_digits(0), "00");
  EXPECT_EQ(two_digits(3), "03");
  EXPECT_EQ(two_digits(12), "12");
  EXPECT_EQ(two_digits(105), "105");
  EXPECT_EQ(two_digits(-4), "00");
  EXPECT_EQ(two_digits(2147483647), "2147483647");
}

TEST(NumberPictures, OneDecimalWithAtLeastTwoIntegerDigits) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {52.34f, "52.3"}, {7.0f, "07.0"}, {0.0f, "00.0"}, {99.94f, "99.9"}, {100.0f, "100.0"},
      // An exact half in binary goes away from zero; 9.95 and 99.95 are stored just below the half.
      {52.25f, "52.3"}, {0.25f, "00.3"}, {9.95f, "09.9"}, {99.95f, "99.9"}, {-52.25f, "-52.3"},
      // Negative values keep four bytes where they can; a value rounding to nothing has no sign.
      {-3.2f, "-3.2"}, {-0.04f, "00.0"}, {-0.05f, "-0.1"}, {0.05f, "00.1"}, {-12.34f, "-12.3"},
      // Nothing outside a bounded width, and never nan or inf.
      {1.0e30f, "9999.9"}, {inf, "9999.9"}, {-inf, "-99.9"}, {-1.0e30f, "-99.9"},
      {std::numeric_limits<float>::quiet_NaN(), "00.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(one_decimal(c.value), c.text) << c.value;
}

TEST(NumberPictures, PercentageOfThreeDigits) {
  struct Case {
    float rate;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "000%"},  {8.0f / 78.0f, "010%"}, {0.25f, "025%"}, {1.0f, "100%"}, {77.0f / 78.0f, "099%"},
      {0.125f, "013%"},      {2.0f, "100%"},  {-0.5f, "000%"},
      // 0.005 and 0.015 are stored just below the half, 0.995 just above it.
      {0.005f, "000%"}, {0.995f, "100%"}, {0.015f, "001%"},
      {std::numeric_limits<float>::quiet_NaN(), "000%"},
  };
  for (const Case& c : cases) EXPECT_EQ(percentage(c.rate), c.text) << c.rate;
}

TEST(NumberPictures, RaceNumberHasOneBlankForTheSign) {
  EXPECT_EQ(race_number_text(5), " 5");
  EXPECT_EQ(race_number_text(11), " 11");
  EXPECT_EQ(race_number_text(-2147483647 - 1), "-2147483648");
}

}  // namespace
}  // namespace pavu
