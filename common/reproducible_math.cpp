#include "common/reproducible_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pavu {

namespace {

// ln 2 split so that k × kLn2High is exact for every exponent k a double can have.
constexpr double kLn2High = 6.93147180369123816490e-01;  // 0x3fe62e42fee00000
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kInverseLn2 = 1.44269504088896338700e+00;
constexpr double kSqrt2 = 1.41421356237309504880;

// 2 to the power k for a normal exponent (-1022 … 1023), built from its bits.
double power_of_two(int k) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

}  // namespace

double exp_of(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.78) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0.0;
  // x = k ln 2 + r with |r| <= ln 2 / 2; e^r by its Taylor series to r^13 (the rest is below 1e-17).
  const double k_real = std::floor(x * kInverseLn2 + 0.5);
  const int k = static_cast<int>(k_real);
  const double r = (x - k_real * kLn2High) - k_real * kLn2Low;
  double sum = 1.0;
  for (int n = 13; n >= 1; --n) sum = 1.0 + sum * r / n;
  if (k > 1023) return sum * power_of_two(1023) * power_of_two(k - 1023);
  if (k < -1021) return sum * power_of_two(k + 1000) * power_of_two(-1000);
  return sum * power_of_two(k);
}

double log_of(double x) {
  if (std::isnan(x) || x < 0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  // x = m × 2^e with m in [√½, √2); log m = 2 atanh s with s = (m − 1) / (m + 1), |s| < 0.172, by its
  // series to s^21 (the rest is below 1e-17).
  int e = 0;
  if (x < std::numeric_limits<double>::min()) {  // subnormal: make it normal first
    x *= power_of_two(54);
    e = -54;
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  e += static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  if (m > kSqrt2) {
    m = m / 2.0;
    ++e;
  }
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double series = 1.0 / 21.0;
  for (int n = 19; n >= 1; n -= 2) series = 1.0 / n + series * s2;
  const double log_m = 2.0 * s * series;
  return e * kLn2High + (log_m + e * kLn2Low);
}

}  // namespace pavu
