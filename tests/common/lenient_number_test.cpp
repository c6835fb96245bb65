#include "common/lenient_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "common/rounding.h"

namespace pavu {
namespace {

TEST(LenientNumber, ReadsTheLeadingDecimalNumber) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"", 0},      {"   ", 0},    {"abc", 0},    {"12", 12},     {" 7", 7},        {"0550", 550},
      {"1 2", 12},  {"-3", -3},    {"+4", 4},     {"2.5", 2.5},   {".5", 0.5},      {"5.", 5},
      {"1.2.3", 1.2}, {"12ab", 12}, {"1-2", 1},   {"--1", 0},     {"- 1", -1},      {"*", 0},
      {"\x82\x50", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(read_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(LenientNumber, ValuesAreTheCorrectlyRoundedDoublesOfTheirDigits) {
  // Exact comparisons: a field's value must be the double strtod gives, down to the last bit.
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"0.1", 0.1},
      {"123.456", 123.456},
      {"-70.89", -70.89},
      {"9007199254740991", 9007199254740991.0},  // 2^53 - 1, the longest whole number held exactly
      {"9007199254740993", 9007199254740992.0},  // one more digit's worth: rounds to even
      {"12345678901234567890", 12345678901234567890.0},
      {".0000000000000000000001", 1e-22},
      {"1.00000000000000000000000001", 1.0},
      {"0000000000000000000042", 42.0},
  };
  for (const Case& c : cases) EXPECT_EQ(read_number(c.text), c.value) << c.text;
  EXPECT_TRUE(std::signbit(read_number("-0"))) << "-0 keeps its sign, as strtod gives it";

  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    int digits = static_cast<int>(random() % 19) + 1;
    int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;  // -1: no point
    if (random() % 4 == 0) text += '-';
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    ASSERT_EQ(read_number(text), std::strtod(text.c_str(), nullptr)) << text;
  }
}

TEST(LeadingNumber, ABlankAfterTheNumberStartsEndsIt) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"", 0},       {"   ", 0},   {"abc", 0},   {"12", 12},      {"  7", 7},     {"3\r\n", 3},
      {"1 2", 1},    {"-3", -3},   {"+4", 4},    {"2.5", 2.5},    {" .5 9", 0.5}, {"5. 1", 5},
      {"- 1", 0},    {"12ab", 12}, {"1-2", 1},   {"\t\t9 9", 9}, {"1.2.3", 1.2}, {"\x82\x50", 0},
      {"+.5x", 0.5}, {".", 0},     {"1e300", 1}, {"3 kalvo14", 3},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(read_leading_number(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(read_leading_number(std::string(400, '9')), 0);  // beyond any number
}

// The readings as their rules state them: blanks dropped (before the number only, for the leading
// reading), then the longest leading run that strtod reads as a decimal number (sign, digits, point,
// digits; no exponent, no hexadecimal), 0 without a digit.
double reference_reading(std::string_view text, bool blank_ends = false) {
  std::string number;
  bool seen_sign = false, seen_point = false, seen_digit = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (blank_ends && !number.empty()) break;
      continue;
    }
    bool sign = (c == '+' || c == '-') && !seen_sign && !seen_digit && !seen_point;
    bool point = c == '.' && !seen_point;
    bool digit = c >= '0' && c <= '9';
    if (!sign && !point && !digit) break;
    seen_sign |= sign;
    seen_point |= point;
    seen_digit |= digit;
    number += c;
  }
  return seen_digit ? std::strtod(number.c_str(), nullptr) : 0.0;
}

TEST(LenientNumber, FieldsOfAnyShortTextReadAsTheRuleSays) {
  // Fixed-width fields of digits and blanks (wherever the blanks stand) take a quicker path than fields
  // with signs, points or other characters; both must give the same double, bit for bit, including the
  // sign of zero, and the same float.
  const std::string alphabet = "  0123456789  0123456789+-.\tE\x82";
  std::mt19937 random(11);
  for (int i = 0; i < 50000; ++i) {
    std::string text(random() % 18, ' ');
    bool plain = random() % 2 == 0;  // half of the texts only digits and blanks
    for (char& c : text) c = alphabet[random() % (plain ? 24 : alphabet.size())];
    double value = read_number(text), expected = reference_reading(text);
    ASSERT_EQ(value, expected) << '"' << text << '"';
    ASSERT_EQ(std::signbit(value), std::signbit(expected)) << '"' << text << '"';
    const float single = read_number_f(text);  // plain digits go to single precision without the double
    ASSERT_EQ(single, static_cast<float>(expected)) << '"' << text << '"';
    ASSERT_EQ(std::signbit(single), std::signbit(expected)) << '"' << text << '"';
    double leading = read_leading_number(text), expected_leading = reference_reading(text, true);
    ASSERT_EQ(leading, expected_leading) << '"' << text << '"';
    ASSERT_EQ(std::signbit(leading), std::signbit(expected_leading)) << '"' << text << '"';
  }
}

TEST(LenientNumber, NeverGivesInfinity) {
  EXPECT_EQ(read_number(std::string(400, '9')), 0.0);
  EXPECT_EQ(read_number_f(std::string(53, '9')), 0.0f);  // finite in double, beyond single precision
  EXPECT_EQ(read_number_f("-" + std::string(39, '9')), 0.0f);
  EXPECT_EQ(read_number_f(std::string(38, '9')), static_cast<float>(read_number(std::string(38, '9'))));
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(round_half_even(2.5), 2);
  EXPECT_EQ(round_half_even(3.5), 4);
  EXPECT_EQ(round_half_even(-2.5), -2);
  EXPECT_EQ(round_half_even(2.4999), 2);
  EXPECT_EQ(round_half_even(2.6), 3);
  EXPECT_EQ(round_half_even(1e300), std::numeric_limits<long long>::max());
}

}  // namespace
}  // namespace pavu
