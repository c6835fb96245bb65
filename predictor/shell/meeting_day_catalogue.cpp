/*
 * Turns the names of race-card files into a sorted list of meeting days, and offers a separate
 * check that the folder can be opened. Both functions find the folder through searched_folder, so
 * the check opens the same one the listing reads. The check throws on failure, while the listing
 * returns whatever it has gathered.
 */
#include "predictor/shell/meeting_day_catalogue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"

namespace pavu {

namespace {

// The folder that the prefix searches: up to its last "/", or the working directory.
std::string searched_folder(std::string_view data_folder) {
  // Searching bytes works on Shift-JIS text, since "/" is never the second byte of a double-byte
  // character. "./data" gives "./".
  std::size_t slash = data_folder.rfind('/');
  return slash == std::string_view::npos ? std::string(".") : std::string(data_folder.substr(0, slash + 1));
}

}  // namespace

void require_data_folder(std::string_view data_folder) {
  const std::string directory = searched_folder(data_folder);
  std::error_code error;
  std::filesystem::directory_iterator it(os_path(directory), error);
  if (!error) return;
  const std::string reason = error == std::errc::no_such_file_or_directory ? std::string(kFolderNotFound) : error.message();
  throw FileError(directory, reason);
}

std::vector<FiledMeetingDay> list_meeting_days(std::string_view data_folder) {
  // The folder text runs straight into the pattern, so a folder without a final separator searches its
  // parent for names that start with the folder's last part.
  std::string pattern_path = std::string(data_folder) + kRaceCardLetter;
  std::size_t slash = pattern_path.rfind('/');
  std::string directory = searched_folder(data_folder);
  std::string prefix = slash == std::string::npos ? pattern_path : pattern_path.substr(slash + 1);
  std::string utf8_prefix = sjis_to_utf8(prefix);

  std::vector<FiledMeetingDay> days;
  std::error_code error;
  std::filesystem::directory_iterator it(os_path(directory), error), end;
  // A failure to open or advance ends the loop without throwing, and days already found are kept.
  for (; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error)) continue;
    std::string name = it->path().filename().string();
    // The prefix already holds the letter, hence the - 1: with prefix "R", R9612155.JRA needs 1 +
    // 11 characters. Testing the size first also keeps the subtraction below from wrapping.
    if (name.size() != utf8_prefix.size() + kDataFileNameLength - 1 ||
        name.compare(0, utf8_prefix.size(), utf8_prefix) != 0 ||
        name.compare(name.size() - kDataFileExtension.size(), kDataFileExtension.size(), kDataFileExtension) != 0)
      continue;
    std::string code = name.substr(utf8_prefix.size(), 7);
    std::string day_text = meeting_day_text(code);
    if (day_text.empty()) continue;
    days.push_back({race_card_file_name(code), day_text});
  }
  std::sort(days.begin(), days.end(), [](const FiledMeetingDay& a, const FiledMeetingDay& b) {
    // Skips the leading letter so that the comparison starts at the meeting code.
    return in_meeting_order(std::string_view(a.file_name).substr(1), std::string_view(b.file_name).substr(1));
  });
  return days;
}

}  // namespace pavu
