// The race facts that scoring and the report take from a 113-byte race summary, cut by byte position.
#pragma once

#include <string_view>

#include "common/sjis.h"

namespace pavu::summary {

inline std::string_view course_name(std::string_view s) { return cut_bytes(s, 1, 4); }
inline std::string_view year(std::string_view s) { return cut_bytes(s, 5, 2); }
inline std::string_view meeting_number(std::string_view s) { return cut_bytes(s, 7, 1); }
inline std::string_view meeting_day(std::string_view s) { return cut_bytes(s, 8, 1); }
inline std::string_view month(std::string_view s) { return cut_bytes(s, 9, 2); }
inline std::string_view day(std::string_view s) { return cut_bytes(s, 11, 2); }
inline std::string_view start_time(std::string_view s) { return cut_bytes(s, 13, 5); }
inline std::string_view track_text(std::string_view s) { return cut_bytes(s, 18, 4); }
inline std::string_view distance(std::string_view s) { return cut_bytes(s, 50, 4); }

}  // namespace pavu::summary
