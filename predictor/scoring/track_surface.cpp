/*
 * Finds the surface by comparing the whole text with the shared track texts, so a padded or
 * shortened text gives nullopt.
 */
#include "predictor/scoring/track_surface.h"

#include "predictor/race/race_summary.h"

namespace pavu {

std::optional<Surface> surface_of_track_text(std::string_view track_text) {
  const TrackTexts& texts = track_texts();
  if (track_text == texts.turf_left || track_text == texts.turf_right) return Surface::turf;
  if (track_text == texts.dirt_left || track_text == texts.dirt_right) return Surface::dirt;
  return std::nullopt;
}

}  // namespace pavu
