// The race facts that scoring and the report take from a 113-byte race summary, by name.
#pragma once

#include <string_view>

#include "predictor/race/record_layout.h"

namespace pavu::summary {

// Each accessor returns a view that owns no bytes, so the summary text must outlive the result.
inline std::string_view course_name(std::string_view s) { return cut_field(s, summary_field::kCourseName); }
inline std::string_view year(std::string_view s) { return cut_field(s, summary_field::kYear); }
inline std::string_view meeting_number(std::string_view s) { return cut_field(s, summary_field::kMeetingNumber); }
// Counts days within the meeting, while day below is the calendar date: in "5 回 8 日目 12月15日" this
// is the 8 and day is the 15.
inline std::string_view meeting_day(std::string_view s) { return cut_field(s, summary_field::kDayNumber); }
inline std::string_view month(std::string_view s) { return cut_field(s, summary_field::kMonth); }
inline std::string_view day(std::string_view s) { return cut_field(s, summary_field::kDay); }
inline std::string_view start_time(std::string_view s) { return cut_field(s, summary_field::kStartTime); }
// Pass this field on unaltered to surface_of_track_text, which compares the whole text.
inline std::string_view track_text(std::string_view s) { return cut_field(s, summary_field::kTrack); }
inline std::string_view distance(std::string_view s) { return cut_field(s, summary_field::kDistance); }

}  // namespace pavu::summary
