#include "common/lenient_number.h"

#include <gtest/gtest.h>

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
