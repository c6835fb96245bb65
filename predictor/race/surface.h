// Turf or dirt. A past-race block names its surface by track code: 22 or less is turf, anything above
// dirt (a steeplechase code counts as dirt there).
#pragma once

namespace pavu {

enum class Surface { turf, dirt };

inline Surface surface_of(float track_code) { return track_code <= 22 ? Surface::turf : Surface::dirt; }

}  // namespace pavu
