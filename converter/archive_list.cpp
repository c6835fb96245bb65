/*
 * Finds archives by testing each directory entry's name first and its file type second, then sorts
 * the matches once the whole directory has been read.
 */
#include "converter/archive_list.h"

#include <algorithm>
#include <system_error>

#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"

namespace kalvo {

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool matches_archive_pattern(std::string_view file_name) {
  constexpr std::string_view extension = ".lzh";
  // Refuses a bare ".lzh" and keeps the size subtraction below from wrapping round.
  if (file_name.size() <= extension.size()) return false;
  std::string_view ending = file_name.substr(file_name.size() - extension.size());
  for (std::size_t i = 0; i < extension.size(); ++i)
    if (lower(ending[i]) != extension[i]) return false;
  std::string_view stem = file_name.substr(0, file_name.size() - extension.size());
  if (stem.find('.') != std::string_view::npos) return false;
  // Three kanji take 6 bytes in Shift-JIS and pass, four take 8 and fail; in UTF-8 three would
  // already count 9.
  return pavu::utf8_to_sjis(stem).size() <= 7;
}

std::vector<std::string> find_archives(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::directory_iterator it(dir, error);
  if (error) throw pavu::FileError(pavu::utf8_to_sjis(dir.string()), error.message());
  std::vector<std::string> names;
  while (it != std::filesystem::directory_iterator()) {
    std::string name = it->path().filename().string();
    std::error_code status_error;
    // An entry whose status cannot be read counts as not regular and is left out without an error.
    if (matches_archive_pattern(name) && it->is_regular_file(status_error)) names.push_back(std::move(name));
    it.increment(error);
    // A failed increment leaves the end iterator, so without this check a partial list would pass
    // as complete.
    if (error) throw pavu::FileError(pavu::utf8_to_sjis(dir.string()), error.message());
  }
  std::sort(names.begin(), names.end(), pavu::in_meeting_order);
  return names;
}

}  // namespace kalvo
