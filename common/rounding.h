// Rounding to the nearest whole number with halves going to the even neighbour (2.5 → 2, 3.5 → 4),
// as the old number conversion did when a typed or logged number chose a list entry.
#pragma once

#include <cmath>
#include <limits>

namespace pavu {

inline long long round_half_even(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double limit = 9.0e18;
  if (value > limit) return std::numeric_limits<long long>::max();
  if (value < -limit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(std::nearbyint(value));  // default rounding mode: to nearest, ties to even
}

}  // namespace pavu
