// The random draws of the sample writer, built on the raw output of mt19937_64 alone, whose sequence the
// language fixes, so that a seed gives the same days with every standard library.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace pavu::sample {

// A 64-bit mixing step (splitmix64), to derive independent seeds from a seed and an index.
inline std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  int between(int low, int high) {
    return std::min(high, low + static_cast<int>(uniform() * static_cast<double>(high - low + 1)));
  }
  bool chance(double p) { return uniform() < p; }
  double normal(double mean, double spread) {
    double u1 = 1.0 - uniform(), u2 = uniform();
    return mean + spread * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

inline double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

}  // namespace pavu::sample
