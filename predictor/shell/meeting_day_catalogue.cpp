/*
 * Turns a data folder prefix into a sorted list of filed meeting days by reading file names alone.
 * The listing and the folder check derive the directory from the prefix in the same way, so both
 * look at the same place. They differ on failure: the check throws, while the listing returns what
 * it has gathered so far.
 */
#include "predictor/shell/meeting_day_catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"

namespace pavu {

namespace {

// The folder that the prefix searches: up to its last "/", or the working directory.
std::string searched_folder(std::string_view data_folder) {
  std::size_t slash = data_folder.rfind('/');
  return slash == std::string_view::npos ? std::string(".") : std::string(data_folder.substr(0, slash + 1));
}

}  // namespace

void require_data_folder(std::string_view data_folder) {
  const std::string directory = searched_folder(data_folder);
  std::error_code error;
  // The error_code overload reports an unopenable folder through error instead of throwing, so the
  // reason can be put into a FileError.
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
  // Names on disk are compared as UTF-8, so the prefix length must count UTF-8 bytes, which can
  // differ from the Shift-JIS count.
  std::string utf8_prefix = sjis_to_utf8(prefix);

  // The name the run opens, the letters R and .JRA as they are written.
  auto same_letters = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  std::vector<FiledMeetingDay> days;
  std::set<std::string> codes;
  std::error_code error;
  std::filesystem::directory_iterator it(os_path(directory), error), end;
  for (; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error)) continue;
    std::string name = it->path().filename().string();
    // The length test comes first and keeps the fixed offsets below in range. The prefix's last
    // character, the R, is left out here because its case is judged separately: "data/x" gives
    // "xR", so only "x" must match exactly.
    if (name.size() != utf8_prefix.size() + kDataFileNameLength - 1 ||
        name.compare(0, utf8_prefix.size() - 1, utf8_prefix, 0, utf8_prefix.size() - 1) != 0)
      continue;
    const std::string_view letter = std::string_view(name).substr(utf8_prefix.size() - 1, 1);
    const std::string_view extension = std::string_view(name).substr(name.size() - kDataFileExtension.size());
    std::string code = name.substr(utf8_prefix.size(), 7);
    if (!same_letters(letter, std::string(1, kRaceCardLetter)) || !same_letters(extension, kDataFileExtension) ||
        !is_filed_day_code(code) || codes.count(code) > 0)
      continue;
    // Device and inode together identify a file. If r9612155.jra and R9612155.JRA are two separate
    // files, the first is skipped here before its code is recorded, so the second can still be
    // listed.
    if (letter[0] != kRaceCardLetter || extension != kDataFileExtension) {
      struct stat found {}, opened {};
      const std::string run_opens = os_name(std::string(data_folder) + race_card_file_name(code));
      if (::stat(it->path().c_str(), &found) != 0 || ::stat(run_opens.c_str(), &opened) != 0 ||
          found.st_dev != opened.st_dev || found.st_ino != opened.st_ino)
        continue;
    }
    codes.insert(code);
    days.push_back({race_card_file_name(code), meeting_day_text(code)});
  }
  // Directory iteration has no specified order. substr(1) drops the leading R so that codes are
  // compared.
  std::sort(days.begin(), days.end(), [](const FiledMeetingDay& a, const FiledMeetingDay& b) {
    return in_meeting_order(std::string_view(a.file_name).substr(1), std::string_view(b.file_name).substr(1));
  });
  return days;
}

}  // namespace pavu
