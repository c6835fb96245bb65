// Today's surface as the track text of a race summary (bytes 18-21) names it.
#pragma once

#include <optional>
#include <string_view>

#include "predictor/race/surface.h"

namespace pavu {

// "芝左" and "芝右" are turf, "ダ左" and "ダ右" dirt; any other text (a steeplechase, or a track code
// that matched no track text) is neither.
std::optional<Surface> surface_of_track_text(std::string_view track_text);

}  // namespace pavu
