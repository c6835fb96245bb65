// The race summary: one 113-byte Shift-JIS text per race-card line, with the track, breed-and-age and
// class codes already turned into their readable texts. Everything after the race cards are read takes
// race facts from the summary by byte position.
#pragma once

#include <string>
#include <string_view>

#include "common/sjis.h"
#include "predictor/race/record_layout.h"

namespace pavu {

// The number of runners of a summary, read leniently from its runner field.
float summary_runner_count(std::string_view summary);

// The five track texts of a summary (Shift-JIS, 4 bytes each).
struct TrackTexts {
  std::string turf_left = sjis("芝左"), turf_right = sjis("芝右"), dirt_left = sjis("ダ左"), dirt_right = sjis("ダ右"),
              steeplechase = sjis("障害");
};
const TrackTexts& track_texts();

// Track text (4 bytes) of the race-card track-code field: 芝左 芝右 ダ左 ダ右 障害, or the field's own
// bytes padded with blanks when the code names none of them.
std::string track_text(std::string_view track_code_field);

// Breed and age text (18 bytes) of the race-card breed-and-age code field, or the field's own bytes
// padded with blanks when the code is not in the table.
std::string breed_and_age_text(std::string_view breed_and_age_code_field);

// Class text (8 bytes): the breed-and-age code chooses one of the four class codes (the 12 bytes of the
// race card's class field), which is then translated; 8 blanks when the code chooses none.
std::string class_text(std::string_view breed_and_age_code_field, std::string_view class_codes);

// The summary of one race-card line. The course name of the day comes from the selected meeting day,
// never from the line. Every field is padded with blanks to its width, so a short line still gives a
// 113-byte summary whose fields stand at their positions.
std::string build_race_summary(std::string_view race_card_line, std::string_view course_name);

}  // namespace pavu
