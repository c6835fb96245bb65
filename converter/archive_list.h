// The race-data archives of the working directory: files named like ???????.lzh.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo {

// Whether a file name matches ???????.lzh: one to seven characters before ".lzh", letter case
// ignored. Characters are counted as the old directory search counted them, in Shift-JIS bytes, and
// the part before the extension holds no point.
bool matches_archive_pattern(std::string_view file_name);

// The names of the regular files in dir that match, in date order (pavu::in_meeting_order), so that the
// list keeps its order from pass to pass (the system's own directory order is arbitrary). Throws
// pavu::FileError when the directory cannot be read.
std::vector<std::string> find_archives(const std::filesystem::path& dir);

}  // namespace kalvo
