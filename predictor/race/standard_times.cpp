#include "predictor/race/standard_times.h"

#include <cstddef>

namespace pavu {

namespace {

struct StandardTime {
  int course_number;
  int distance;   // hundreds of metres
  float seconds;
};

// clang-format off
constexpr StandardTime kTurf[] = {
    {1, 10, 59.33f}, {1, 12, 70.89f}, {1, 15, 90.7f}, {1, 18, 110.11f}, {1, 20, 122.71f}, {1, 26, 164.82f},
    {2, 10, 59.76f}, {2, 12, 70.98f}, {2, 17, 105.7f}, {2, 18, 109.82f}, {2, 20, 122.38f}, {2, 25, 157.1f},
    {3, 10, 58.99f}, {3, 12, 71.3f}, {3, 17, 105.2f}, {3, 18, 110.5f}, {3, 20, 123.1f}, {3, 26, 163.79f},
    {4, 10, 58.92f}, {4, 12, 70.84f}, {4, 14, 83.57f}, {4, 15, 90.1f}, {4, 16, 96.07f}, {4, 18, 109.57f},
    {4, 20, 123.9f}, {4, 22, 136.06f},
    {5, 14, 83.62f}, {5, 16, 96.07f}, {5, 18, 109.39f}, {5, 20, 122.15f}, {5, 22, 136.6f}, {5, 23, 143.2f},
    {5, 24, 149.3f}, {5, 25, 154.1f}, {5, 32, 201.7f},
    {6, 12, 70.76f}, {6, 16, 96.42f}, {6, 18, 110.6f}, {6, 20, 123.5f}, {6, 22, 136.0f}, {6, 25, 155.1f},
    {6, 26, 162.7f}, {6, 32, 203.4f}, {6, 36, 227.2f},
    {7, 10, 58.92f}, {7, 12, 71.13f}, {7, 17, 104.4f}, {7, 18, 110.6f}, {7, 20, 122.8f}, {7, 24, 149.4f},
    {7, 25, 156.5f}, {7, 30, 189.5f},
    {8, 12, 71.27f}, {8, 14, 85.05f}, {8, 16, 97.51f}, {8, 18, 109.8f}, {8, 20, 123.9f}, {8, 22, 136.6f},
    {8, 24, 149.9f}, {8, 30, 189.1f}, {8, 32, 201.8f},
    {9, 12, 72.44f}, {9, 14, 85.2f}, {9, 16, 98.67f}, {9, 20, 126.1f}, {9, 22, 139.0f}, {9, 25, 159.6f},
    {10, 10, 59.28f}, {10, 12, 71.16f}, {10, 17, 104.2f}, {10, 18, 111.0f}, {10, 20, 123.8f}, {10, 26, 164.8f},
};

constexpr StandardTime kDirt[] = {
    {1, 10, 61.11f}, {1, 17, 107.1f},
    {2, 10, 62.67f}, {2, 17, 108.6f},
    {3, 10, 61.36f}, {3, 17, 108.5f},
    {4, 10, 61.63f}, {4, 12, 75.3f}, {4, 17, 109.4f},
    {5, 12, 73.89f}, {5, 14, 87.04f}, {5, 16, 99.56f}, {5, 17, 106.8f}, {5, 21, 133.4f},
    {6, 12, 73.54f}, {6, 18, 115.2f}, {6, 24, 155.5f},
    {7, 10, 61.93f}, {7, 16, 103.5f}, {7, 17, 108.99f}, {7, 22, 143.3f}, {7, 23, 149.8f},
    {8, 12, 73.74f}, {8, 14, 86.57f}, {8, 17, 109.03f}, {8, 18, 114.09f},
    {9, 12, 75.13f}, {9, 14, 88.34f}, {9, 17, 111.15f}, {9, 18, 116.3f},
    {10, 10, 62.6f}, {10, 17, 110.95f},
};
// clang-format on

// The tables above laid out by course number and distance, so that a look-up is one index: built once,
// at compile time, from the lists, which stay the one statement of the standard times.
constexpr int kCourses = 10;
constexpr int kLongestDistance = [] {
  int longest = 0;
  for (const StandardTime& entry : kTurf) longest = entry.distance > longest ? entry.distance : longest;
  for (const StandardTime& entry : kDirt) longest = entry.distance > longest ? entry.distance : longest;
  return longest;
}();

struct StandardTimeGrid {
  bool listed[kCourses + 1][kLongestDistance + 1] = {};
  float seconds[kCourses + 1][kLongestDistance + 1] = {};
};

template <std::size_t N>
constexpr StandardTimeGrid grid_of(const StandardTime (&table)[N]) {
  StandardTimeGrid grid;
  for (const StandardTime& entry : table) {
    if (grid.listed[entry.course_number][entry.distance]) continue;  // the first entry counts
    grid.listed[entry.course_number][entry.distance] = true;
    grid.seconds[entry.course_number][entry.distance] = entry.seconds;
  }
  return grid;
}

constexpr StandardTimeGrid kTurfGrid = grid_of(kTurf), kDirtGrid = grid_of(kDirt);

}  // namespace

std::optional<float> standard_time(Surface surface, int course_number, float distance) {
  // Distances are compared for equality with the whole numbers of the tables: a fraction, a negative
  // number or one beyond the longest distance is listed nowhere.
  if (course_number < 1 || course_number > kCourses) return std::nullopt;
  if (!(distance >= 0 && distance <= static_cast<float>(kLongestDistance))) return std::nullopt;
  const int whole = static_cast<int>(distance);
  if (static_cast<float>(whole) != distance) return std::nullopt;
  const StandardTimeGrid& grid = surface == Surface::turf ? kTurfGrid : kDirtGrid;
  if (!grid.listed[course_number][whole]) return std::nullopt;
  return grid.seconds[course_number][whole];
}

}  // namespace pavu
