// The standard times of the racecourses: the time in seconds a race of a given distance is expected to
// take, one table for turf and one for dirt, by course number (1 to 10) and distance in hundreds of metres.
#pragma once

#include <optional>

#include "predictor/race/surface.h"

namespace pavu {

// The standard time for a course number 1..10 and a distance in hundreds of metres (compared for
// equality, no interpolation); nullopt when the table lists no time for them.
std::optional<float> standard_time(Surface surface, int course_number, float distance);

}  // namespace pavu
