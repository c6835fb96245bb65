#include "predictor/scoring/track_surface.h"

#include <string>

#include "common/sjis.h"

namespace pavu {

std::optional<Surface> surface_of_track_text(std::string_view track_text) {
  static const std::string turf_left = sjis("芝左"), turf_right = sjis("芝右");
  static const std::string dirt_left = sjis("ダ左"), dirt_right = sjis("ダ右");
  if (track_text == turf_left || track_text == turf_right) return Surface::turf;
  if (track_text == dirt_left || track_text == dirt_right) return Surface::dirt;
  return std::nullopt;
}

}  // namespace pavu
