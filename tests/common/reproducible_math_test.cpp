// The exp and log whose bits are the same on every build and processor.
#include "common/reproducible_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pavu {
namespace {

TEST(ReproducibleMath, AgreesWithTheLibraryToAFewUlp) {
  for (double x : {-744.0, -700.5, -30.25, -1.0, -0.3465, -1e-12, 0.0, 1e-300, 0.5, 0.6931471805599453, 1.0, 2.5,
                   10.0, 88.7, 300.0, 709.7}) {
    const double want = std::exp(x);
    EXPECT_NEAR(exp_of(x), want, 4e-16 * want + 1e-320) << "exp " << x;
  }
  for (double x : {4.9e-324, 1e-310, 1e-200, 1e-9, 0.001, 0.5, 0.70710678, 0.99999, 1.0, 1.0000001, 1.41421356,
                   2.0, 3.0, 10.0, 1e10, 1e300, 1.7e308}) {
    const double want = std::log(x);
    EXPECT_NEAR(log_of(x), want, 4e-16 * std::fabs(want) + 1e-300) << "log " << x;
  }
}

TEST(ReproducibleMath, EdgesAndTheExactBitsOfAFewValues) {
  EXPECT_EQ(exp_of(0.0), 1.0);
  EXPECT_EQ(log_of(1.0), 0.0);
  EXPECT_EQ(exp_of(-1000.0), 0.0);
  EXPECT_EQ(exp_of(1000.0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(log_of(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(log_of(-1.0)));
  EXPECT_TRUE(std::isnan(exp_of(std::numeric_limits<double>::quiet_NaN())));
  // The bits every build must give (here those of the correctly rounded values): a build that contracts
  // the arithmetic or changes its order shows here.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(exp_of(0.5)), 0x3ffa61298e1e069cULL);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(exp_of(-2.75)), 0x3fb05d93892fa010ULL);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(log_of(0.3)), 0xbff34378fcbda721ULL);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(log_of(7.0)), 0x3fff2272ae325a57ULL);
}

}  // namespace
}  // namespace pavu
