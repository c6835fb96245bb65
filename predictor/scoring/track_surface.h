// Today's surface as the track text of a race summary (bytes 18-21) names it.
#pragma once

#include <string_view>

namespace pavu {

enum class Surface { turf, dirt, other };

// "芝左" and "芝右" are turf, "ダ左" and "ダ右" dirt; any other text (a steeplechase, or a track code
// that matched no track text) is neither.
Surface surface_of_track_text(std::string_view track_text);

// Past-race blocks carry the track code instead: 22 or less is turf, anything above dirt.
inline bool is_turf_track_code(float track_code) { return track_code <= 22.0f; }

}  // namespace pavu
