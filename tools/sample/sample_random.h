// The random draws of the sample writer, built on the raw output of mt19937_64 alone, whose sequence the
// language fixes, and on arithmetic whose results IEEE fixes (additions, multiplications, divisions,
// square roots) with the exp and log of common/reproducible_math, so that a seed gives the same days
// with every standard library, compiler and processor.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/reproducible_math.h"
#include "common/splitmix64.h"

namespace pavu::sample {

// A seed derived from another and an index: SplitMix64's first number from x.
inline std::uint64_t mix(std::uint64_t x) { return SplitMix64(x)(); }

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  int between(int low, int high) {
    return std::min(high, low + static_cast<int>(uniform() * static_cast<double>(high - low + 1)));
  }
  bool chance(double p) { return uniform() < p; }
  // Marsaglia's polar method: a point drawn uniformly in the unit disc gives a normal number without a
  // sine or cosine (std::sqrt is correctly rounded, so the same everywhere).
  double normal(double mean, double spread) {
    while (true) {
      const double u = 2.0 * uniform() - 1.0, v = 2.0 * uniform() - 1.0;
      const double s = u * u + v * v;
      if (s > 0.0 && s < 1.0) return mean + spread * u * std::sqrt(-2.0 * log_of(s) / s);
    }
  }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

inline double logistic(double x) { return 1.0 / (1.0 + exp_of(-x)); }

}  // namespace pavu::sample
